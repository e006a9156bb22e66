#pragma once

#include <QList>
#include <QStringView>

// Where a text may be broken across lines, by Unicode's line breaking rules (ICU):
// after a space, between two Chinese characters, after a hyphen, but not inside a number
// such as "1,234.56" or "-17.5", where Qt's own line breaker finds a break after the comma.
//
// Safe on any thread: each thread keeps an iterator of its own.
class LineBreaks {
public:
    // The positions after which `text` may be broken, in order, its end included; empty
    // for an empty text, or when ICU has no line rules.
    static QList<qsizetype> positions(QStringView text);
};
