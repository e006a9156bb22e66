#pragma once

#include "clips/ClipItem.h"

#include <QList>

// Room kept before the first clip of a history's list, so that a capture is put there
// without moving the clips after it, which readers may be lent meanwhile
// (ClipboardStore::lendItems), and the moves that make it: the clips' records are moved
// as the bytes they are (a clip holds nothing that points back into its record), never
// copied clip by clip, which would count one more holder of every clip's text.
class ClipListRoom {
public:
    // The room for a history of `count` clips: a few hundred captures, or a sixteenth of
    // the history more.
    static qsizetype forCount(qsizetype count);
    // How many clips fit before the first one of `list` without moving the others.
    static qsizetype before(const QList<ClipItem> &list);
    // Makes `list` keep `room` before its first clip and `spare` after its last: within
    // its own buffer when that has the space (its records moved along it, no memory
    // more), else in a new one, as growing the list would have made anyway.
    static void make(QList<ClipItem> &list, qsizetype room, qsizetype spare);
    // An empty list that keeps `room` before its first clip and takes `capacity` clips
    // after it, its memory mapped at once (MemoryAdvice::mapFresh): left to the list,
    // it was mapped a page at a time as it was written, in a virtual machine most of
    // the time spent filling it.
    static QList<ClipItem> emptyWithRoom(qsizetype room, qsizetype capacity);
    // Puts the clips of `from` after those of `to`, which has the capacity for them:
    // their records moved when `from` is held by no other list (it is left holding its
    // buffer without them, so that a reader still reading that buffer reads on), else
    // copied. True when they were moved.
    static bool moveAfter(QList<ClipItem> &from, QList<ClipItem> &to);
};
