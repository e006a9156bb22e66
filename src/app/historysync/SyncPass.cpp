#include "historysync/SyncPass.h"

#include "sync/SyncComputer.h"
#include "sync/SyncMerge.h"
#include "sync/SyncPayload.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <numeric>

Q_LOGGING_CATEGORY(lcSyncPass, "app.vastel.clipboard.sync")

namespace {

SyncPass::Outcome failure(SyncError::Case kind, const QString &file, const QString &reason = {})
{
    SyncPass::Outcome outcome;
    outcome.kind = SyncPass::Outcome::Kind::failed;
    outcome.error = SyncError{kind, file, reason};
    return outcome;
}

SyncPass::Outcome mergedOutcome(const SyncPass::Input &input, SyncMerge::Result merged, const SyncFolder::Stamp &stamp,
                                int attempts, qsizetype collected)
{
    SyncPass::Outcome outcome;
    outcome.kind = SyncPass::Outcome::Kind::merged;
    // The history this computer takes is made here, off the main thread, in the merged
    // list itself: the pass never holds both. Its clips are prepared for the search once
    // it is adopted, when the history it replaces is freed (afterReplacedFreed).
    if (input.limits)
        outcome.local = SyncedHistory::make(input.local, std::move(merged.merged), merged.tombstones, *input.limits,
                                            input.now);
    else
        outcome.merged = std::move(merged.merged);
    outcome.tombstonesChanged = !(merged.tombstones == input.tombstones);
    outcome.tombstones = std::move(merged.tombstones);
    outcome.stamp = stamp;
    outcome.attempts = attempts;
    outcome.refused = merged.refused;
    outcome.collected = collected;
    return outcome;
}

} // namespace

SyncPass::Outcome SyncPass::run(const Input &input)
{
    SyncFolder::SharedFile &file = *input.file;
    const QString name = file.displayName();
    if (input.unchangedSince && file.stamp() == *input.unchangedSince) {
        Outcome outcome;
        outcome.kind = Outcome::Kind::unchanged;
        outcome.stamp = *input.unchangedSince;
        return outcome;
    }

    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        SyncFolder::ReadResult read = file.read(input.sizeLimit);
        if (attempt == 1 && input.afterFirstRead)
            input.afterFirstRead();
        std::optional<SyncPayload> remote;
        switch (read.outcome) {
        case SyncFolder::ReadResult::Outcome::missing:
            break;
        case SyncFolder::ReadResult::Outcome::failed:
            qCWarning(lcSyncPass) << "shared file not read:" << read.error;
            return failure(read.tooLarge ? SyncError::Case::tooLarge : SyncError::Case::unreadable, name, read.error);
        case SyncFolder::ReadResult::Outcome::read: {
            SyncPayload::Decoding decoded = SyncPayload::decode(std::move(read.bytes));
            if (decoded.problem == SyncPayload::Problem::newerFormat) {
                qCWarning(lcSyncPass) << "shared file written by a newer version:" << decoded.detail;
                return failure(SyncError::Case::newerFormat, name);
            }
            if (!decoded.payload) {
                qCWarning(lcSyncPass) << "shared file damaged:" << decoded.detail;
                return failure(SyncError::Case::damaged, name);
            }
            if (!decoded.detail.isEmpty())
                qCWarning(lcSyncPass) << "shared file holds records this version cannot read (kept as they are):"
                                      << decoded.detail;
            remote = std::move(decoded.payload);
            break;
        }
        }

        // Read before the merge takes the file's clips over.
        const QSet<QString> unshared = input.limits
            ? SyncedHistory::unshared(input.local, input.fresh, remote ? remote->items : QList<ClipItem>())
            : QSet<QString>();
        // The merge takes the file's clips over; what else the file held is kept here.
        SyncPayload payload;
        const bool hadRemote = remote.has_value();
        const QList<Deletion> remoteDeletions = remote ? remote->deletions : QList<Deletion>();
        SyncComputer::Statements statements = remote ? SyncComputer::read(remote->unknownFields)
                                                     : SyncComputer::Statements();
        // A file written by a computer that states nothing (an older version) may hold
        // clips that computer keeps: nothing is collected from it.
        const bool writerStated = !remote || std::any_of(statements.computers.cbegin(), statements.computers.cend(),
                                                         [&remote](const SyncComputer &c) { return c.at == remote->savedAt; });
        // What a newer version keeps in the file stays there.
        if (remote) {
            payload.unknownFields = std::move(remote->unknownFields);
            payload.unreadableItems = std::move(remote->unreadableItems);
            payload.unreadableDeletions = std::move(remote->unreadableDeletions);
        }
        SyncMerge::Result merged = SyncMerge::merge(input.local, input.tombstones, std::move(remote), input.now,
                                                    input.departed);
        if (merged.refused > 0)
            qCWarning(lcSyncPass) << "left out" << merged.refused << "shared clips whose content does not match them";
        payload.deletions = merged.tombstones.toDeletions();
        if (!unshared.isEmpty()) {
            std::vector<qsizetype> order(size_t(merged.merged.size()));
            std::iota(order.begin(), order.end(), qsizetype(0));
            if (SyncedHistory::dateFreshAfter(merged.merged, order, unshared, *input.limits, input.now)) {
                qCInfo(lcSyncPass) << "dated" << unshared.size()
                                   << "clips copied here moments ago after the clips that arrived";
                QList<ClipItem> inOrder;
                inOrder.reserve(merged.merged.size());
                for (qsizetype index : order)
                    inOrder.append(std::move(merged.merged[index]));
                merged.merged = std::move(inOrder);
                merged.sameAsShared = merged.sameBesideOwn = false;
            }
        }
        // What this computer keeps is stated in the file, and the clips no computer keeps
        // leave it.
        const bool stating = input.limits && !input.computer.isNull();
        bool statementsChanged = false;
        qsizetype collected = 0;
        if (stating) {
            statementsChanged = SyncComputer::state(statements, SyncComputer{input.computer, *input.limits, input.now, {}},
                                                    input.now);
            if (writerStated)
                collected = SyncComputer::collect(merged.merged, statements, input.now);
            if (collected > 0)
                qCInfo(lcSyncPass) << "left" << collected << "clips no computer keeps out of the shared file";
        }
        // A file that already holds the merge is left as it is: rewritten, it would be a
        // new version to every other computer, whose passes would rewrite it in turn, and
        // the computers would keep each other writing (and the sync tool uploading) for ever.
        const bool alreadyShared = hadRemote && merged.sharedAfterCollection(collected)
            && remoteDeletions == payload.deletions && !statementsChanged;
        if (alreadyShared)
            return mergedOutcome(input, std::move(merged), read.stamp, attempt, 0);
        if (stating) {
            // The statement is dated with the file it is written in: a file whose date is
            // no computer's statement's was written by one that states nothing.
            for (SyncComputer &computer : statements.computers) {
                if (computer.id == input.computer)
                    computer.at = input.now;
            }
            SyncComputer::write(payload.unknownFields, statements);
        }
        payload.items = merged.merged;
        payload.savedAt = input.now;
        // Written as it is encoded: the merged file is never held whole beside the clips.
        // One that reaches the size limit is given up part of the way.
        qint64 size = 0;
        bool tooLarge = false;
        const SyncFolder::WriteResult written = file.write(
            [&](const ByteSink &sink) {
                return payload.write([&](QByteArrayView piece) {
                    size += piece.size();
                    tooLarge = size >= input.sizeLimit;
                    return !tooLarge && sink(piece);
                });
            },
            read.stamp, input.createFolder);
        payload = SyncPayload();
        if (tooLarge)
            return failure(SyncError::Case::mergedTooLarge, name);
        switch (written.outcome) {
        case SyncFolder::WriteResult::Outcome::written:
            return mergedOutcome(input, std::move(merged), written.stamp, attempt, collected);
        case SyncFolder::WriteResult::Outcome::failed:
            qCWarning(lcSyncPass) << "shared file not written:" << written.error;
            return failure(SyncError::Case::writeFailed, name, written.error);
        case SyncFolder::WriteResult::Outcome::folderMissing:
            qCWarning(lcSyncPass) << "the folder of the shared file is gone; not made again";
            return failure(SyncError::Case::folderMissing, QFileInfo(name).path());
        case SyncFolder::WriteResult::Outcome::changedMeanwhile:
            qCInfo(lcSyncPass) << "shared file replaced while merging; merging again";
            break;
        }
    }
    return failure(SyncError::Case::keptChanging, name);
}
