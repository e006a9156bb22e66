#include "sync/SyncMerge.h"

#include "clips/ClipMarks.h"

#include "support/AppPaths.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QDateTime notAfter(const QDateTime &date, const QDateTime &now)
{
    return date > now ? now : date;
}

// Positions of the clips, newest first by these dates; equal dates keep their order.
std::vector<qsizetype> newestFirst(const std::vector<qint64> &dates)
{
    std::vector<qsizetype> order(dates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&dates](qsizetype a, qsizetype b) { return dates[a] > dates[b]; });
    return order;
}

// The kinds of content a fingerprint stands for: the de-duplication key without
// building its text for every clip.
using ContentKeys = QHash<QString, unsigned>;

unsigned kindBit(ClipItem::Kind kind)
{
    return 1u << unsigned(kind);
}

} // namespace

SyncMerge::Result SyncMerge::merge(const QList<ClipItem> &local, const Tombstones &localTombstones,
                                   const std::optional<SyncPayload> &remote, const QDateTime &now,
                                   const QHash<QUuid, ClipMarks> &departed)
{
    Result result;
    Tombstones all = localTombstones;
    const QList<ClipItem> &incoming = remote ? remote->items : QList<ClipItem>();
    // The shared clips' dates as this computer takes them (none after `now`).
    std::vector<qint64> incomingDates;
    incomingDates.reserve(size_t(incoming.size()));
    if (remote) {
        for (const Deletion &deletion : remote->deletions) {
            const QDateTime at = notAfter(deletion.at, now);
            QDateTime &entry = all[deletion.id];
            if (!entry.isValid() || at > entry)
                entry = at;
        }
        const qint64 nowMs = now.toMSecsSinceEpoch();
        for (const ClipItem &clip : incoming)
            incomingDates.push_back(std::min(clip.createdAt.toMSecsSinceEpoch(), nowMs));
    }
    result.tombstones = live(all, now);

    ContentKeys localKeys;
    QHash<QUuid, qsizetype> positions;
    localKeys.reserve(local.size());
    positions.reserve(local.size() + incoming.size());
    std::vector<qint64> dates;
    dates.reserve(size_t(local.size() + incoming.size()));
    for (qsizetype i = 0; i < local.size(); ++i) {
        localKeys[local[i].fingerprint] |= kindBit(local[i].kind);
        positions.insert(local[i].id, i);
        dates.push_back(local[i].createdAt.toMSecsSinceEpoch());
    }

    QList<ClipItem> merged = local;
    merged.reserve(local.size() + incoming.size());
    for (qsizetype index : newestFirst(incomingDates)) {
        const ClipItem *shared = &incoming[index];
        std::optional<ClipItem> decidedHere;
        if (const auto marks = departed.constFind(shared->id); marks != departed.cend() && !positions.contains(shared->id)) {
            decidedHere = *shared;
            ClipMarks::takeLater(*decidedHere, *marks);
            shared = &*decidedHere;
        }
        const ClipItem &clip = *shared;
        if (const auto found = positions.constFind(clip.id); found != positions.cend()) {
            // Marks travel, the later decision about each winning; nothing else of a clip
            // this computer already has changes.
            ClipMarks::takeLater(merged[*found], clip);
            continue;
        }
        const QDateTime date = notAfter(clip.createdAt, now);
        const auto deleted = result.tombstones.constFind(clip.id);
        if (deleted != result.tombstones.cend() && *deleted >= date)
            continue;
        if (localKeys.value(clip.fingerprint) & kindBit(clip.kind))
            continue;
        if (!acceptable(clip)) {
            ++result.refused;
            continue;
        }
        positions.insert(clip.id, merged.size());
        merged.append(clip);
        merged.last().createdAt = date;
        dates.push_back(incomingDates[size_t(index)]);
    }

    // Deleted clips leave, local ones too; the rest ends newest first.
    const std::vector<qsizetype> order = newestFirst(dates);
    bool inOrder = true;
    for (size_t i = 0; i < order.size() && inOrder; ++i)
        inOrder = order[i] == qsizetype(i);
    if (inOrder && result.tombstones.isEmpty()) {
        result.merged = std::move(merged);
        return result;
    }
    result.merged.reserve(merged.size());
    for (qsizetype index : order) {
        if (!isDeleted(merged[index], result.tombstones))
            result.merged.append(std::move(merged[index]));
    }
    return result;
}

Tombstones SyncMerge::unite(Tombstones into, const Tombstones &other)
{
    for (auto it = other.cbegin(); it != other.cend(); ++it) {
        QDateTime &entry = into[it.key()];
        if (!entry.isValid() || it.value() > entry)
            entry = it.value();
    }
    return into;
}

bool SyncMerge::isLive(const QDateTime &at, const QDateTime &now)
{
    return at > now.addSecs(-tombstoneLifetimeSeconds);
}

Tombstones SyncMerge::live(const Tombstones &tombstones, const QDateTime &now)
{
    Tombstones kept;
    kept.reserve(tombstones.size());
    for (auto it = tombstones.cbegin(); it != tombstones.cend(); ++it) {
        if (isLive(it.value(), now))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

bool SyncMerge::isDeleted(const ClipItem &clip, const Tombstones &tombstones)
{
    const auto found = tombstones.constFind(clip.id);
    return found != tombstones.cend() && *found >= clip.createdAt;
}

QList<Deletion> SyncMerge::toDeletions(const Tombstones &tombstones)
{
    QList<Deletion> deletions;
    deletions.reserve(tombstones.size());
    for (auto it = tombstones.cbegin(); it != tombstones.cend(); ++it)
        deletions.append(Deletion{it.key(), it.value()});
    std::sort(deletions.begin(), deletions.end(),
              [](const Deletion &a, const Deletion &b) { return a.id.toRfc4122() < b.id.toRfc4122(); });
    return deletions;
}

Tombstones SyncMerge::fromDeletions(const QList<Deletion> &deletions)
{
    Tombstones tombstones;
    tombstones.reserve(deletions.size());
    for (const Deletion &deletion : deletions) {
        QDateTime &entry = tombstones[deletion.id];
        if (!entry.isValid() || deletion.at > entry)
            entry = deletion.at;
    }
    return tombstones;
}

QString SyncMerge::contentKey(const ClipItem &clip)
{
    return clip.fingerprint + QLatin1Char('|') + ClipItem::kindRawValue(clip.kind);
}

bool SyncMerge::acceptable(const ClipItem &clip)
{
    if (!ReferenceDate::isPlausible(clip.createdAt))
        return false;
    QByteArray content;
    switch (clip.kind) {
    case ClipItem::Kind::text:
        if (!clip.text)
            return false;
        content = clip.text->toUtf8();
        break;
    case ClipItem::Kind::image:
        if (!clip.image)
            return false;
        content = *clip.image;
        break;
    case ClipItem::Kind::files: {
        if (!clip.filePaths || clip.filePaths->isEmpty())
            return false;
        for (const QString &path : *clip.filePaths) {
            if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || !AppPaths::fitsPathLength(path))
                return false;
        }
        content = clip.filePaths->join(QLatin1Char('\n')).toUtf8();
        break;
    }
    }
    return ClipItem::digest(content) == clip.fingerprint;
}
