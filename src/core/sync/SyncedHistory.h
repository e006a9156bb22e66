#pragma once

#include "clips/ClipItem.h"
#include "clips/ClipListChange.h"
#include "clips/HistoryLimits.h"
#include "sync/Tombstones.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <vector>

// The history this computer takes from a sync pass: the merged shared history joined
// with this computer's clips (SyncMerge::join), the clips the tombstones cover removed,
// and then this computer's own rules: the history limits and retention (a group that
// does not exist here protects nothing) and the pin limits (pins beyond them show here
// unpinned without that being a decision, so the shared file keeps them and nothing
// travels back). A copy the user made here moments ago that the others have not seen yet
// is dated after what arrives when the limits would otherwise drop it (dateFreshAfter).
// Made on the pass's thread; the store adopts it on the main thread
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
    // What makes `items` of `basis`, clip by clip (empty when nothing changed): worked
    // out where the history is made, so that whoever adopts it on the main thread need
    // not look at every clip again.
    ClipListChange change;

    // `incoming` handed over (moved) becomes the history made, so that the clips are
    // held in one list, not two. `fresh`: the clips captured here moments ago.
    static SyncedHistory make(const QList<ClipItem> &local, QList<ClipItem> incoming, const Tombstones &tombstones,
                              const HistoryLimits &limits, const QDateTime &now, const QSet<QUuid> &fresh = {});

    // The contents of the clips of `local` captured here moments ago (`fresh`,
    // SyncMerge::contentKey) that `shared` does not hold as they are here (the same id,
    // at the same date or later): copies no other computer has seen yet.
    static QSet<QString> unshared(const QList<ClipItem> &local, const QSet<QUuid> &fresh, const QList<ClipItem> &shared);

    // A copy just made stays here and travels: when `limits` would drop a clip of
    // `items` (taken in `order`, newest first) of an `unshared` content at `now` because
    // clips another clock dated after it arrived, every clip of those contents there is
    // dated after all of `items` in its order, as a copy again is
    // (SyncMerge::captureDate), and `order` puts them first. Nobody else knew those
    // copies, so to every computer they are copies made now; once shared they are never
    // dated again, so this cannot go on. Dating them, rather than letting them take their
    // room first in this history alone, keeps every computer's trim a matter of dates and
    // limits, which the shared file's collection repeats (SyncComputer::collect). True
    // when it dated any.
    static bool dateFreshAfter(QList<ClipItem> &items, std::vector<qsizetype> &order, const QSet<QString> &unshared,
                               const HistoryLimits &limits, const QDateTime &now);
};
