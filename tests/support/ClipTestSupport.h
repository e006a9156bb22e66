#pragma once

// Small helpers for tests of clip lists that need no store (core tests).

#include "clips/ClipItem.h"

#include <QList>
#include <QStringList>

namespace cliptest {

// The clips' texts in their order (an empty text for a clip without one).
inline QStringList clipTexts(const QList<ClipItem> &clips)
{
    QStringList texts;
    for (const ClipItem &clip : clips)
        texts.append(clip.text.value_or(QString()));
    return texts;
}

} // namespace cliptest
