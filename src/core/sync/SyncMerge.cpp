#include "sync/SyncMerge.h"

#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The longest path a Linux file system call takes (PATH_MAX, with its NUL).
constexpr qsizetype longestPath = 4095;

QDateTime notAfter(const QDateTime &date, const QDateTime &now)
{
    return date > now ? now : date;
}

bool isFavorite(const ClipItem &clip)
{
    return clip.favorite.value_or(false);
}

// Newest first; clips of the same date keep their order.
void sortNewestFirst(QList<ClipItem> &clips)
{
    const auto newer = [](const ClipItem &a, const ClipItem &b) { return a.createdAt > b.createdAt; };
    if (!std::is_sorted(clips.cbegin(), clips.cend(), newer))
        std::stable_sort(clips.begin(), clips.end(), newer);
}

} // namespace

SyncMerge::Result SyncMerge::merge(const QList<ClipItem> &local, const Tombstones &localTombstones,
                                   const std::optional<SyncPayload> &remote, const QDateTime &now)
{
    Result result;
    Tombstones all = localTombstones;
    QList<ClipItem> incoming;
    if (remote) {
        for (const Deletion &deletion : remote->deletions) {
            const QDateTime at = notAfter(deletion.at, now);
            QDateTime &entry = all[deletion.id];
            if (!entry.isValid() || at > entry)
                entry = at;
        }
        incoming = remote->items;
        for (ClipItem &clip : incoming)
            clip.createdAt = notAfter(clip.createdAt, now);
        sortNewestFirst(incoming);
    }
    result.tombstones = live(all, now);

    QSet<QString> localKeys;
    QHash<QUuid, qsizetype> positions;
    localKeys.reserve(local.size());
    positions.reserve(local.size() + incoming.size());
    for (qsizetype i = 0; i < local.size(); ++i) {
        localKeys.insert(contentKey(local[i]));
        positions.insert(local[i].id, i);
    }

    QList<ClipItem> merged = local;
    merged.reserve(local.size() + incoming.size());
    for (const ClipItem &clip : std::as_const(incoming)) {
        if (const auto found = positions.constFind(clip.id); found != positions.cend()) {
            // Marks travel; nothing else of a clip this computer already has changes.
            ClipItem &here = merged[*found];
            if (clip.pinned && !here.pinned)
                here.pinned = true;
            if (isFavorite(clip) && !isFavorite(here))
                here.favorite = true;
            continue;
        }
        if (isDeleted(clip, result.tombstones) || localKeys.contains(contentKey(clip)))
            continue;
        if (!acceptable(clip)) {
            ++result.refused;
            continue;
        }
        positions.insert(clip.id, merged.size());
        merged.append(clip);
    }
    merged.removeIf([&result](const ClipItem &clip) { return isDeleted(clip, result.tombstones); });
    sortNewestFirst(merged);
    result.merged = std::move(merged);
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
            if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || path.toUtf8().size() > longestPath)
                return false;
        }
        content = clip.filePaths->join(QLatin1Char('\n')).toUtf8();
        break;
    }
    }
    return ClipItem::digest(content) == clip.fingerprint;
}
