#pragma once

// Clips for the shelf's tests.

#include "CommandTestSupport.h"

#include <QDateTime>

// "clip 1" ... "clip <count>", newest first a second apart, so that "clip 1" is the first
// on the shelf.
inline QList<ClipItem> numberedClips(int count)
{
    QList<ClipItem> items;
    for (int i = 1; i <= count; ++i) {
        ClipItem item = textClip(QStringLiteral("clip %1").arg(i));
        item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-i);
        items.append(item);
    }
    return items;
}
