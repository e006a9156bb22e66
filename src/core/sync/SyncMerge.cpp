#include "sync/SyncMerge.h"

#include "support/AppPaths.h"
#include "sync/ContentIndex.h"
#include "support/ReferenceDate.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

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
    return compareOptional(a.originalRTF(), b.originalRTF()) < 0;
}

QByteArray jsonText(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// Adds the keys of `other` that `held` lacks. A key both have keeps `held`'s value (the
// copy that stands for the content), unless the copies tie, when the smaller value
// wins, so that every computer keeps the same.
bool joinUnknown(QJsonObject &held, const QJsonObject &other, bool tie)
{
    bool changed = false;
    for (auto it = other.constBegin(); it != other.constEnd(); ++it) {
        const auto found = held.constFind(it.key());
        if (found == held.constEnd() || (tie && *found != *it && jsonText(*it) < jsonText(*found))) {
            held.insert(it.key(), it.value());
            changed = true;
        }
    }
    return changed;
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
                                   std::optional<SyncPayload> remote, const QDateTime &now,
                                   const Departed &departed)
{
    Result result;
    // Deletions from beyond this computer's horizon are dated at their arrival (the
    // local ones when they arrived earlier), here as when they are loaded.
    Tombstones all = localTombstones.clamped(now);
    if (remote) {
        for (const Deletion &deletion : remote->deletions)
            all.add(Tombstones::clamped(deletion, now, all));
    }
    result.tombstones = all.live(now);

    // The joined clips are made in the shared file's own list, settled, and put in order
    // there: a pass over tens of thousands of clips holds one list of them, not the
    // file's beside the merge's. The outcome is the one of taking this computer's clips
    // and then the shared ones in order, each joined into the first of its content.
    const bool shared = remote.has_value();
    QList<ClipItem> &entries = result.merged;
    if (remote)
        entries = std::move(remote->items);
    remote.reset();
    const qsizetype sharedCount = entries.size();
    const qsizetype localCount = local.size();
    // Whether the merge is still exactly the shared list: every shared clip kept as it
    // was, in its place, and nothing else.
    bool same = shared;

    // Shared copies count only when they hold what they claim (checked once: it hashes
    // their content).
    std::vector<bool> accepted(size_t(sharedCount), false);
    for (qsizetype i = 0; i < sharedCount; ++i) {
        accepted[size_t(i)] = acceptable(entries.at(i));
        if (!accepted[size_t(i)])
            ++result.refused;
    }
    // A tombstone written without its content learns it from any copy of its clip.
    if (!result.tombstones.isEmpty()) {
        for (const ClipItem &clip : local) {
            if (result.tombstones.contains(clip.id))
                result.tombstones.learnContent(clip.id, contentKey(clip));
        }
        for (qsizetype i = 0; i < sharedCount; ++i) {
            if (accepted[size_t(i)] && result.tombstones.contains(entries.at(i).id))
                result.tombstones.learnContent(entries.at(i).id, contentKey(entries.at(i)));
        }
    }

    // This computer's clips by content (the first of each), shared ones at localCount +
    // their place.
    ContentIndex positions([&local, &entries, localCount](qsizetype at) -> const ClipItem & {
        return at < localCount ? local.at(at) : entries.at(at - localCount);
    });
    positions.reserve(localCount + sharedCount);
    // The first local clip of a content that a later local clip joined (rare: a history
    // holds one clip per content).
    QHash<qsizetype, ClipItem> localJoined;
    for (qsizetype j = 0; j < localCount; ++j) {
        if (const std::optional<qsizetype> found = positions.find(local.at(j))) {
            auto held = localJoined.find(*found);
            if (held == localJoined.end())
                held = localJoined.insert(*found, local.at(*found));
            join(*held, local.at(j));
        } else {
            positions.insert(local.at(j), j);
        }
    }
    const auto localEntry = [&](qsizetype j) { return localJoined.contains(j) ? localJoined.value(j) : local.at(j); };
    // Where the entry of each first local clip is (-1: not met by a shared copy yet).
    std::vector<qsizetype> localAt(size_t(localCount), -1);
    std::vector<bool> dropped(size_t(sharedCount), false);
    // The file's clips that a clip of this computer replaced, where the two differed.
    QHash<qsizetype, ClipItem> fileCopies;
    for (qsizetype k = 0; k < sharedCount; ++k) {
        if (!accepted[size_t(k)]) {
            dropped[size_t(k)] = true;
            same = false;
            continue;
        }
        const std::optional<qsizetype> found = positions.find(entries.at(k));
        if (!found) {
            positions.insert(entries.at(k), localCount + k);
        } else if (*found >= localCount) {
            join(entries[*found - localCount], entries.at(k));
            dropped[size_t(k)] = true;
            same = false;
        } else if (const qsizetype at = localAt[size_t(*found)]; at >= 0) {
            join(entries[at], entries.at(k));
            dropped[size_t(k)] = true;
            same = false;
        } else {
            ClipItem entry = localEntry(*found);
            join(entry, entries.at(k));
            // Told at the end (the marks are settled yet), from the file's copy kept
            // only where it differs now: once computers agree, that is nowhere.
            if (same && !(entry == entries.at(k)))
                fileCopies.insert(k, entries.at(k));
            entries[k] = std::move(entry);
            localAt[size_t(*found)] = k;
        }
    }
    // This computer's clips that no shared copy met come after the shared ones: room is
    // made once (a list the file's reader handed over grows where it lies).
    std::vector<qsizetype> unmet;
    for (qsizetype j = 0; j < localCount; ++j) {
        if (localAt[size_t(j)] < 0 && positions.find(local.at(j)) == std::optional<qsizetype>(j))
            unmet.push_back(j);
    }
    entries.reserve(sharedCount + qsizetype(unmet.size()));
    for (qsizetype j : unmet) {
        localAt[size_t(j)] = entries.size();
        entries.append(localEntry(j));
        dropped.push_back(false);
    }
    for (auto it = departed.cbegin(); it != departed.cend(); ++it) {
        const std::optional<qsizetype> found = positions.find(it.key());
        if (!found)
            continue;
        const qsizetype at = *found >= localCount ? *found - localCount : localAt[size_t(*found)];
        if (ClipMarks::takeLater(entries[at], it.value()) && at < sharedCount && !fileCopies.contains(at))
            same = false;
    }
    positions.release();

    // Whether the merge is the shared list but for clips only this computer has.
    bool sameBeside = same;
    qsizetype kept = 0;
    qsizetype keptFromFile = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (dropped[size_t(i)])
            continue;
        // A clip of this computer's kept, or a shared one changed or gone, makes the
        // merge another list than the file's.
        const bool fromFile = i < sharedCount;
        const bool changed = ClipMarks::canonical(entries[i]);
        bool cleared = false;
        if (!settle(entries[i], result.tombstones, &cleared)) {
            if (fromFile)
                same = sameBeside = false;
            continue;
        }
        if (const auto copy = fileCopies.constFind(i); copy != fileCopies.cend()) {
            if (!(entries.at(i) == *copy))
                same = sameBeside = false;
        } else if (!fromFile) {
            same = false;
            if (sameBeside) // otherwise never asked for
                result.onlyHere.insert(entries.at(i).id);
        } else if (changed || cleared) {
            same = sameBeside = false;
        }
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
        if (fromFile)
            ++keptFromFile;
    }
    entries.resize(kept);
    // The file's clips come first, in the file's order: unsorted, the file was not as
    // the merge writes it.
    if (sameBeside && !std::is_sorted(entries.cbegin(), entries.cbegin() + keptFromFile, newer))
        sameBeside = false;
    if (!std::is_sorted(entries.cbegin(), entries.cend(), newer)) {
        std::sort(entries.begin(), entries.end(), newer);
        same = false;
    }
    result.sameAsShared = same;
    result.sameBesideOwn = sameBeside;
    if (!sameBeside)
        result.onlyHere.clear();
    return result;
}

bool SyncMerge::Result::sharedAfterCollection(qsizetype collected) const
{
    if (collected == 0)
        return sameAsShared;
    if (!sameBesideOwn || collected != onlyHere.size())
        return false;
    return std::none_of(merged.cbegin(), merged.cend(), [this](const ClipItem &clip) { return onlyHere.contains(clip.id); });
}

QDateTime SyncMerge::captureDate(const QList<ClipItem> &held, const QDateTime &deleted, const QDateTime &now)
{
    const QDateTime horizon = ClipMarks::horizon(now);
    std::optional<QDateTime> latest;
    const auto follow = [&latest, &horizon](const QDateTime &date) {
        if (date.isValid() && date <= horizon && (!latest || date > *latest))
            latest = date;
    };
    for (const ClipItem &clip : held)
        follow(clip.createdAt);
    follow(deleted);
    return ClipMarks::after(latest, now);
}

bool SyncMerge::join(ClipItem &entry, const ClipItem &copy)
{
    bool changed = false;
    if (represents(copy, entry)) {
        const ClipMarks marks = ClipMarks::of(entry);
        const QJsonObject unknown = entry.unknownFields();
        entry = copy;
        ClipMarks::takeLater(entry, marks);
        QJsonObject fields = entry.unknownFields();
        if (joinUnknown(fields, unknown, false))
            entry.setUnknownFields(std::move(fields));
        changed = true;
    } else {
        // Keys a newer version wrote on the other copy are kept, also when this copy
        // stands for the content (the same clip read by this version lacks them).
        QJsonObject fields = entry.unknownFields();
        changed = joinUnknown(fields, copy.unknownFields(), !represents(entry, copy));
        if (changed)
            entry.setUnknownFields(std::move(fields));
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
    ClipMarks marks = ClipMarks::of(entry);
    bool cleared = clearBefore(marks.pinned, false, marks.pinnedChangedAt, deleted);
    bool favourite = marks.favorite.value_or(false);
    if (clearBefore(favourite, false, marks.favoriteChangedAt, deleted)) {
        marks.favorite = favourite;
        cleared = true;
    }
    cleared = clearBefore(marks.groupID, std::optional<QUuid>(), marks.groupChangedAt, deleted) || cleared;
    if (cleared) {
        marks.applyTo(entry);
        ClipMarks::canonical(entry);
    }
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
    return clip.fingerprint.toString() + QLatin1Char('|') + ClipItem::kindRawValue(clip.kind);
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
        if (!clip.image())
            return false;
        content = *clip.image();
        break;
    case ClipItem::Kind::files: {
        if (!clip.filePaths() || clip.filePaths()->isEmpty())
            return false;
        for (const QString &path : *clip.filePaths()) {
            if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)) || !AppPaths::fitsPathLength(path))
                return false;
        }
        content = clip.filePaths()->join(QLatin1Char('\n')).toUtf8();
        break;
    }
    }
    return ClipItem::digest(content) == clip.fingerprint;
}
