#pragma once

#include "clips/ClipItem.h"
#include "clips/ClipMarks.h"
#include "sync/Deletion.h"
#include "sync/SyncPayload.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The merge of one sync pass: this computer's clips and tombstones with the shared
// file's. Pure: the time is handed in, nothing is read or written, any thread.
//
// - Tombstones are united, the later date winning for each id, and only the live ones
//   (younger than 30 days) are kept.
// - A clip is deleted when a live tombstone of its id is dated at or after the clip's
//   own date; a clip copied again after its deletion (so dated later) stays.
// - The merged list starts as the local list; a shared clip with a local id only brings
//   its pin and favourite marks, each taken from the side that decided it later
//   (ClipMarks), never the clip's content; a shared clip that is deleted, whose content
//   a local clip already holds, or that does not hold what it claims, is left out;
//   every other one is added. Deleted clips then leave the list, local ones included: a
//   deletion on one computer removes the clip on the others. The list ends newest
//   first, local clips ahead of added ones of the same date.
// - Clip and tombstone dates from the file later than `now` (another computer's clock
//   running ahead) are taken as `now`, so that no tombstone outlives its 30 days and no
//   clip escapes a deletion by its date. The times of marks are compared as they are:
//   taken as `now`, a mark's time would move with every pass and the computers would
//   never agree.
class SyncMerge {
public:
    static constexpr qint64 tombstoneLifetimeSeconds = 2'592'000;

    struct Result {
        QList<ClipItem> merged;
        // The live tombstones of both sides.
        Tombstones tombstones;
        // Shared clips left out because they did not hold what they claimed.
        int refused = 0;
    };
    // `remote` is none when there is no shared file yet. `departed` holds the marks this
    // computer decided on clips its history limits have since removed: they still count
    // against the shared copies of those clips.
    static Result merge(const QList<ClipItem> &local, const Tombstones &localTombstones,
                        const std::optional<SyncPayload> &remote, const QDateTime &now,
                        const QHash<QUuid, ClipMarks> &departed = {});

    // Both maps in one, the later date winning for each id.
    static Tombstones unite(Tombstones into, const Tombstones &other);
    // A tombstone lives while its date is strictly later than 30 days before `now`.
    static bool isLive(const QDateTime &at, const QDateTime &now);
    static Tombstones live(const Tombstones &tombstones, const QDateTime &now);
    static bool isDeleted(const ClipItem &clip, const Tombstones &tombstones);
    // As files hold them: sorted by id, so that an unchanged map writes the same bytes.
    static QList<Deletion> toDeletions(const Tombstones &tombstones);
    // An id listed twice keeps its later date.
    static Tombstones fromDeletions(const QList<Deletion> &deletions);
    // The de-duplication key: fingerprint, "|", the kind's raw name.
    static QString contentKey(const ClipItem &clip);
    // Whether a clip from another computer may be taken in: its fingerprint is that of
    // its content (so that it can never stand in for other content the user copies
    // later), its date is plausible, and its file paths are absolute paths.
    static bool acceptable(const ClipItem &clip);
};
