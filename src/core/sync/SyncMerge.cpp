#include "sync/SyncMerge.h"

#include "support/AppPaths.h"
#include "sync/ContentIndex.h"
#include "support/ReferenceDate.h"

#include <QHash>

#include <algorithm>

namespace {

// Compares two optional byte or text values: none first.
template <typename T>
int compareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value())
        return a.has_value() ? 1 : -1;
    if (!a || *a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}

// Whether copy `a` stands for the content rather than `b`: the later copy, then the
// smaller id, then (two copies of one id that differ, which only a damaged or foreign
// file brings) the smaller source, HTML and RTF, so that the choice is the same on
// every computer.
bool represents(const ClipItem &a, const ClipItem &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt > b.createdAt;
    if (a.id != b.id)
        return a.id < b.id;
    if (a.source != b.source)
        return a.source < b.source;
    if (const int html = compareOptional(a.originalHTML, b.originalHTML))
        return html < 0;
    return compareOptional(a.originalRTF, b.originalRTF) < 0;
}

// Clears a decision made at or before `deleted` (an undated one too).
template <typename T>
bool clearBefore(T &value, const T &cleared, std::optional<QDateTime> &at, const QDateTime &deleted)
{
    if (at && *at > deleted)
        return false;
    if (value == cleared && !at)
        return false;
    value = cleared;
    at.reset();
    return true;
}

} // namespace

SyncMerge::Result SyncMerge::merge(const QList<ClipItem> &local, const Tombstones &localTombstones,
                                   const std::optional<SyncPayload> &remote, const QDateTime &now,
                                   const Departed &departed)
{
    Result result;
    Tombstones all = localTombstones;
    if (remote) {
        for (const Deletion &deletion : remote->deletions)
            all.add(deletion);
    }
    result.tombstones = all.live(now);

    // Shared copies count only when they hold what they claim (checked once: it hashes
    // their content).
    const QList<ClipItem> noClips;
    const QList<ClipItem> &shared = remote ? remote->items : noClips;
    std::vector<bool> accepted(size_t(shared.size()), false);
    for (qsizetype i = 0; i < shared.size(); ++i) {
        accepted[size_t(i)] = acceptable(shared[i]);
        if (!accepted[size_t(i)])
            ++result.refused;
    }
    // A tombstone written without its content learns it from any copy of its clip.
    if (!result.tombstones.isEmpty()) {
        for (const ClipItem &clip : local) {
            if (result.tombstones.contains(clip.id))
                result.tombstones.learnContent(clip.id, contentKey(clip));
        }
        for (qsizetype i = 0; i < shared.size(); ++i) {
            if (accepted[size_t(i)] && result.tombstones.contains(shared[i].id))
                result.tombstones.learnContent(shared[i].id, contentKey(shared[i]));
        }
    }

    // The joined clips are made in the result list itself, settled, and put in order
    // there: a pass over tens of thousands of clips holds one list of them, not three.
    QList<ClipItem> &entries = result.merged;
    entries.reserve(local.size() + shared.size());
    ContentIndex positions;
    positions.reserve(local.size() + shared.size());
    const auto take = [&entries, &positions](const ClipItem &clip) {
        if (const std::optional<qsizetype> found = positions.find(clip)) {
            join(entries[*found], clip);
        } else {
            positions.insert(clip, entries.size());
            entries.append(clip);
        }
    };
    for (const ClipItem &clip : local)
        take(clip);
    for (qsizetype i = 0; i < shared.size(); ++i) {
        if (accepted[size_t(i)])
            take(shared[i]);
    }
    for (auto it = departed.cbegin(); it != departed.cend(); ++it) {
        if (const std::optional<qsizetype> found = positions.find(it.key()))
            ClipMarks::takeLater(entries[*found], it.value());
    }

    qsizetype kept = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        ClipMarks::canonical(entries[i]);
        if (!settle(entries[i], result.tombstones))
            continue;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    std::sort(entries.begin(), entries.end(), newer);
    return result;
}

bool SyncMerge::join(ClipItem &entry, const ClipItem &copy)
{
    bool changed = false;
    if (represents(copy, entry)) {
        const ClipMarks marks = ClipMarks::of(entry);
        entry = copy;
        ClipMarks::takeLater(entry, marks);
        changed = true;
    }
    return ClipMarks::takeLater(entry, copy) || changed;
}

bool SyncMerge::settle(ClipItem &entry, const Tombstones &tombstones, bool *changed)
{
    if (changed)
        *changed = false;
    if (tombstones.isEmpty())
        return true;
    const QDateTime deleted = tombstones.deletedAt(entry.id, contentKey(entry));
    if (!deleted.isValid())
        return true;
    if (deleted >= entry.createdAt)
        return false;
    // Copied again after its deletion: what was decided about the deleted clip is gone.
    bool cleared = clearBefore(entry.pinned, false, entry.pinnedChangedAt, deleted);
    bool favourite = entry.favorite.value_or(false);
    if (clearBefore(favourite, false, entry.favoriteChangedAt, deleted)) {
        entry.favorite = favourite;
        cleared = true;
    }
    cleared = clearBefore(entry.groupID, std::optional<QUuid>(), entry.groupChangedAt, deleted) || cleared;
    if (cleared)
        ClipMarks::canonical(entry);
    if (changed)
        *changed = cleared;
    return true;
}

bool SyncMerge::newer(const ClipItem &a, const ClipItem &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt > b.createdAt;
    return a.id < b.id;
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
