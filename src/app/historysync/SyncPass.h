#pragma once

#include "clips/ClipItem.h"
#include "clips/ClipMarks.h"
#include "clips/HistoryStorage.h"
#include "platform/SyncFolder.h"
#include "clips/HistoryLimits.h"
#include "sync/SyncedHistory.h"
#include "sync/SyncMerge.h"
#include "sync/Tombstones.h"
#include "sync/SyncError.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

// One sync pass, run on the thread pool on snapshots taken on the main thread: read the
// shared file, merge it with this computer's clips and tombstones (SyncMerge), and write
// the result back atomically. Only a missing file counts as empty; a file that cannot be
// read, does not decode, comes from a newer version or is too large ends the pass with
// that error and is never replaced. When another program replaced the file between our
// read and our write, the pass reads and merges again (at most three times), so that
// neither side's clips are lost. Touches nothing but its input.
class SyncPass {
public:
    static constexpr int maximumAttempts = 3;

    struct Input {
        QList<ClipItem> local;
        // Marks decided here on clips the history limits have removed since.
        SyncMerge::Departed departed;
        Tombstones tombstones;
        std::shared_ptr<SyncFolder::SharedFile> file;
        QDateTime now;
        // The version of the file that the last pass left, when nothing here changed
        // since: while the file is still that version there is nothing to merge, and the
        // pass ends without reading it.
        std::optional<SyncFolder::Stamp> unchangedSince;
        // Whether the folder "Vastel" may be made when it is missing: only on the first
        // pass into a folder the user has just chosen (see ICloudSyncService).
        bool createFolder = false;
        // The history file's limit: neither read nor written at this size.
        qint64 sizeLimit = HistoryStorage::readLimit;
        // This computer's limits: with them, the pass also makes the history this computer
        // takes (SyncedHistory), so that the main thread only adopts it, and states them
        // in the shared file for the collection (SyncComputer).
        std::optional<HistoryLimits> limits;
        // This computer in the shared file's statements; none states nothing.
        QUuid computer;
        // The clips captured here moments ago (ClipboardStore::freshClips): those the
        // shared file does not hold yet are dated after what arrives rather than pushed
        // out by it (SyncedHistory::dateFreshAfter).
        QSet<QUuid> fresh;
        // Runs after the first read, before the merge (end-to-end tests hold the pass
        // there to replace the file as a sync tool would).
        std::function<void()> afterFirstRead;
    };

    struct Outcome {
        enum class Kind { merged, unchanged, failed };
        Kind kind = Kind::failed;
        // The merge as the shared file holds it; without Input::limits only (with them,
        // the pass makes `local` in this list itself).
        QList<ClipItem> merged;
        // The live tombstones of both sides.
        Tombstones tombstones;
        // Whether they differ from the input's (told here: comparing a million of them
        // takes the main thread a while).
        bool tombstonesChanged = false;
        // The version of the file the pass wrote (or found unchanged, or already holding the merge).
        SyncFolder::Stamp stamp;
        std::optional<SyncError> error;
        // Reads made (more than one when the file changed under us).
        int attempts = 0;
        // Shared clips refused because they did not hold what they claimed.
        int refused = 0;
        // For `merged`, with Input::limits: the history this computer takes.
        std::optional<SyncedHistory> local;
        // Shared clips no computer keeps any more, left out of the file.
        qsizetype collected = 0;
    };

    static Outcome run(const Input &input);
};
