#pragma once

#include "clips/ClipItem.h"
#include "clips/ClipMarks.h"
#include "sync/SyncPayload.h"
#include "sync/Tombstones.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The merge of one sync pass: this computer's clips and tombstones with the shared
// file's. Pure: the time is handed in, nothing is read or written, any thread.
//
// The shared history is a replicated set of contents, merged by state:
// - One clip per content (fingerprint and kind), whatever ids the computers gave it.
//   Its copies are joined field by field: the content, id, source, HTML and RTF are
//   those of the latest copy (latest `createdAt`, then the smallest id), so that copying
//   a clip again travels and two ids of one content end as one; pin, favourite and
//   group each come from the copy that decided them later (ClipMarks).
// - Tombstones are united (Tombstones): the later date per id wins; a tombstone covers
//   its id and its content. A clip whose last copy is not later than the deletion is
//   gone; one copied again after it stays, without the marks decided before it.
// - Only the live tombstones (30 days) are kept.
// - The list ends newest first, equal dates by id.
//
// So merging is commutative, associative and idempotent (apart from tombstones
// expiring): every computer that has met every other's state holds the same clips with
// the same fields, and merging that state again gives it back unchanged, so a pass that
// finds nothing new writes nothing. Dates are compared as they are, never taken as
// "now": a decision is dated after what it replaces (ClipMarks::after), so a clock
// running ahead cannot undo the others' decisions, and no clip escapes a deletion by
// its date.
class SyncMerge {
public:
    static constexpr qint64 tombstoneLifetimeSeconds = Tombstones::lifetimeSeconds;

    // Marks decided on clips this computer's limits removed since, by content.
    using Departed = QHash<QString, ClipMarks>;

    struct Result {
        QList<ClipItem> merged;
        // The live tombstones of both sides.
        Tombstones tombstones;
        // Shared clips left out because they did not hold what they claimed.
        int refused = 0;
        // Whether `merged` is the shared file's list exactly (as ClipItem compares
        // clips): told by the merge, which makes its list in the file's own.
        bool sameAsShared = false;
        // Whether it is the shared file's list with the clips `onlyHere` added: this
        // computer's clips that no shared copy met (told only when it is).
        bool sameBesideOwn = false;
        QSet<QUuid> onlyHere;

        // Whether `merged`, after the collection took `collected` clips out of it
        // (SyncComputer::collect), is the shared file's list exactly: it is when what
        // went was only clips this computer alone has. Then the file is left as it is:
        // a computer whose history holds a clip that its statement does not keep would
        // otherwise rewrite the file at every pass without it.
        bool sharedAfterCollection(qsizetype collected) const;
    };
    // `remote` is none when there is no shared file yet; handed over (moved), its list
    // becomes the merge's instead of being copied. `departed` holds the marks this
    // computer decided on clips its history limits have since removed: they still count
    // against the shared copies of those clips.
    static Result merge(const QList<ClipItem> &local, const Tombstones &localTombstones,
                        std::optional<SyncPayload> remote, const QDateTime &now,
                        const Departed &departed = {});

    // The date of a capture made at `now` on a computer holding `held` whose latest
    // deletion of the captured content is `deleted` (invalid: none): after all of them,
    // as a hybrid logical clock dates, so that no limit, retention or merge removes what
    // the user has just copied for another computer's clock being ahead. Dates beyond
    // ClipMarks::horizon() are no clock's and are not followed.
    static QDateTime captureDate(const QList<ClipItem> &held, const QDateTime &deleted, const QDateTime &now);

    // Joins another copy of the same content into `entry`; true when `entry` changed.
    static bool join(ClipItem &entry, const ClipItem &copy);
    // Applies the tombstones to a joined clip: false when it is deleted; otherwise the
    // marks decided before its content's deletion are cleared. `changed` tells whether
    // that cleared anything.
    static bool settle(ClipItem &entry, const Tombstones &tombstones, bool *changed = nullptr);
    // The order of the merged list: newest first, equal dates by id.
    static bool newer(const ClipItem &a, const ClipItem &b);
    // The de-duplication key: fingerprint, "|", the kind's raw name.
    static QString contentKey(const ClipItem &clip);
    // Whether a clip from another computer may be taken in: its fingerprint is that of
    // its content (so that it can never stand in for other content the user copies
    // later), its date is plausible, and its file paths are absolute paths.
    static bool acceptable(const ClipItem &clip);
};
