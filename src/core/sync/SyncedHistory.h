#pragma once

#include "clips/ClipItem.h"
#include "clips/HistoryLimits.h"
#include "sync/Tombstones.h"

#include <QDateTime>
#include <QList>

// The history this computer takes from a sync pass: the merged shared history joined
// with this computer's clips (SyncMerge::join), the clips the tombstones cover removed,
// and then this computer's own rules: the history limits and retention (a group that
// does not exist here protects nothing) and the pin limits (pins beyond them show here
// unpinned without that being a decision, so the shared file keeps them and nothing
// travels back). Made on the pass's thread; the store adopts it on the main thread
// (ClipboardStore::adoptSynced) unless its history changed meanwhile.
class SyncedHistory {
public:
    // The history it was made from.
    QList<ClipItem> basis;
    QList<ClipItem> items;
    // The clips of this computer the limits removed.
    QList<ClipItem> departed;
    // Clips that arrived and stayed.
    int added = 0;
    bool changed = false;

    // `incoming` handed over (moved) becomes the history made, so that the clips are
    // held in one list, not two.
    static SyncedHistory make(const QList<ClipItem> &local, QList<ClipItem> incoming, const Tombstones &tombstones,
                              const HistoryLimits &limits, const QDateTime &now);
};
