#pragma once

// For escapers that skip plain stretches several characters at a time: one character
// put at every position of plain texts of lengths around those steps.

#include <QString>

#include <gtest/gtest.h>

namespace escapetest {

// `escape` must turn the text into the plain characters around `escaped`.
template <typename Escape>
void expectAtEveryPosition(Escape escape, char16_t c, const QString &escaped)
{
    for (int length : {1, 7, 8, 9, 16, 17, 33}) {
        for (int at = 0; at < length; ++at) {
            QString text(length, QLatin1Char('x'));
            text[at] = QChar(c);
            const QString expected = QString(at, QLatin1Char('x')) + escaped + QString(length - at - 1, QLatin1Char('x'));
            ASSERT_EQ(escape(text), expected) << int(c) << " at " << at << " of " << length;
        }
    }
}

} // namespace escapetest
