#include "sync/SyncedHistory.h"

#include "clips/ClipListRoom.h"
#include "sync/ContentIndex.h"
#include "sync/SyncMerge.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

QSet<QString> SyncedHistory::unshared(const QList<ClipItem> &local, const QSet<QUuid> &fresh,
                                      const QList<ClipItem> &shared)
{
    QHash<QUuid, QDateTime> dates;
    for (const ClipItem &clip : local) {
        if (fresh.contains(clip.id))
            dates.insert(clip.id, clip.createdAt);
    }
    if (dates.isEmpty())
        return {};
    for (const ClipItem &clip : shared) {
        if (const auto found = dates.constFind(clip.id); found != dates.cend() && clip.createdAt >= *found)
            dates.erase(found);
    }
    QSet<QString> contents;
    for (const ClipItem &clip : local) {
        if (dates.contains(clip.id))
            contents.insert(SyncMerge::contentKey(clip));
    }
    return contents;
}

bool SyncedHistory::dateFreshAfter(QList<ClipItem> &items, std::vector<qsizetype> &order, const QSet<QString> &unshared,
                                   const HistoryLimits &limits, const QDateTime &now)
{
    if (unshared.isEmpty())
        return false;
    const std::vector<bool> dropped = limits.dropped(items, order, now);
    bool pushedOut = false;
    std::vector<qsizetype> fresh; // newest first
    std::vector<qsizetype> others;
    others.reserve(order.size());
    for (qsizetype index : order) {
        if (unshared.contains(SyncMerge::contentKey(items.at(index)))) {
            fresh.push_back(index);
            pushedOut = pushedOut || dropped[size_t(index)];
        } else {
            others.push_back(index);
        }
    }
    if (!pushedOut)
        return false;
    QDateTime date = SyncMerge::captureDate(items, QDateTime(), now);
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
        items[*it].createdAt = date;
        date = ClipMarks::after(date, now);
    }
    order = std::move(fresh);
    order.insert(order.end(), others.cbegin(), others.cend());
    return true;
}

SyncedHistory SyncedHistory::make(const QList<ClipItem> &local, QList<ClipItem> incoming, const Tombstones &tombstones,
                                  const HistoryLimits &limits, const QDateTime &now, const QSet<QUuid> &fresh)
{
    SyncedHistory result;
    result.basis = local;
    const QSet<QString> unsharedHere = unshared(local, fresh, incoming);
    // One list of the clips, joined, ordered and trimmed in place: the incoming list
    // itself when the caller hands it over, so that a sync of tens of thousands of clips
    // holds it once besides the history there is. The outcome is the one of joining the
    // incoming clips, in their order, into the local ones followed by those that arrive.
    const qsizetype localCount = local.size();
    const qsizetype incomingCount = incoming.size();
    QList<ClipItem> items = std::move(incoming);
    // Local clips at their index, arriving ones at localCount + their place.
    ContentIndex positions([&local, &items, localCount](qsizetype at) -> const ClipItem & {
        return at < localCount ? local.at(at) : items.at(at - localCount);
    });
    positions.reserve(localCount + incomingCount);
    QSet<QUuid> pinnedHere;
    for (qsizetype i = 0; i < localCount; ++i) {
        positions.insert(local.at(i), i);
        if (local.at(i).pinned)
            pinnedHere.insert(local.at(i).id);
    }
    // Where each local clip's joined copy is held in `items` (-1: not met).
    std::vector<qsizetype> localAt(size_t(localCount), -1);
    // Per place: the place the clip had in the local-then-arriving list (-1: joined
    // into another place and dropped), so that equal dates keep that order.
    std::vector<qsizetype> rank(size_t(incomingCount), -1);
    qsizetype arrived = 0;
    for (qsizetype k = 0; k < incomingCount; ++k) {
        const std::optional<qsizetype> found = positions.find(items.at(k));
        if (!found) {
            positions.insert(items.at(k), localCount + k);
            rank[size_t(k)] = localCount + arrived++;
        } else if (*found >= localCount) {
            SyncMerge::join(items[*found - localCount], items.at(k));
        } else if (const qsizetype held = localAt[size_t(*found)]; held >= 0) {
            SyncMerge::join(items[held], items.at(k));
        } else {
            ClipItem joined = local.at(*found);
            SyncMerge::join(joined, items.at(k));
            items[k] = std::move(joined);
            localAt[size_t(*found)] = k;
            rank[size_t(k)] = *found;
        }
    }
    positions.release();
    const qsizetype unmet = std::count(localAt.cbegin(), localAt.cend(), qsizetype(-1));
    // With room before the first clip, as the store keeps it for the captures to come:
    // made here, on the pass's thread, where the list grows anyway (or along its own
    // buffer), instead of by the first capture after the history is taken, which moved
    // every clip on the main thread (10-40 ms for 40,000), also while a pass read them.
    ClipListRoom::make(items, ClipListRoom::forCount(incomingCount + unmet), unmet);
    for (qsizetype j = 0; j < localCount; ++j) {
        if (localAt[size_t(j)] < 0) {
            items.append(local.at(j));
            rank.push_back(j);
        }
    }
    std::vector<bool> here;
    here.reserve(size_t(items.size()));
    qsizetype live = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (rank[size_t(i)] < 0 || !SyncMerge::settle(items[i], tombstones))
            continue;
        here.push_back(rank[size_t(i)] < localCount);
        rank[size_t(live)] = rank[size_t(i)];
        if (live != i)
            items[live] = std::move(items[i]);
        ++live;
    }
    items.resize(live);

    // Newest first, equal dates as every computer orders them (and otherwise as the
    // local-then-arriving list had them).
    std::vector<qsizetype> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&items, &rank](qsizetype a, qsizetype b) {
        if (SyncMerge::newer(items.at(a), items.at(b)))
            return true;
        return !SyncMerge::newer(items.at(b), items.at(a)) && rank[size_t(a)] < rank[size_t(b)];
    });
    rank = {};

    // This computer's pin limits: the pins it held stay first, then the latest pinned.
    // Pins beyond the limits are shown unpinned here without becoming a decision (their
    // time stays), so the shared file keeps them and nothing travels back.
    std::vector<qsizetype> pins;
    for (qsizetype index : order) {
        if (items.at(index).pinned)
            pins.push_back(index);
    }
    std::stable_sort(pins.begin(), pins.end(), [&items, &pinnedHere](qsizetype a, qsizetype b) {
        const bool hereA = pinnedHere.contains(items.at(a).id);
        const bool hereB = pinnedHere.contains(items.at(b).id);
        if (hereA != hereB)
            return hereA;
        return items.at(a).pinnedChangedAt().value_or(QDateTime()) > items.at(b).pinnedChangedAt().value_or(QDateTime());
    });
    int pinCount = 0;
    qint64 pinBytes = 0;
    for (qsizetype index : pins) {
        const qint64 bytes = items.at(index).bytes();
        if (pinCount < HistoryLimits::maximumPinnedCount && pinBytes + bytes <= HistoryLimits::maximumPinnedBytes) {
            ++pinCount;
            pinBytes += bytes;
        } else {
            items[index].pinned = false;
        }
    }
    dateFreshAfter(items, order, unsharedHere, limits, now);

    // Into that order in place: position i takes the clip at order[i], cycle by cycle.
    std::vector<bool> fromHere(order.size());
    std::vector<bool> placed(order.size(), false);
    for (size_t i = 0; i < order.size(); ++i) {
        fromHere[i] = here[size_t(order[i])];
        if (placed[i])
            continue;
        ClipItem held = std::move(items[qsizetype(i)]);
        for (size_t at = i;;) {
            placed[at] = true;
            const size_t from = size_t(order[at]);
            if (from == i) {
                items[qsizetype(at)] = std::move(held);
                break;
            }
            items[qsizetype(at)] = std::move(items[qsizetype(from)]);
            at = from;
        }
    }

    // The history limits, as for every other clip: a clip they would drop at once is not
    // brought back (the shared file keeps it for the others) and not counted as received.
    std::iota(order.begin(), order.end(), qsizetype(0));
    const std::vector<bool> dropped = limits.dropped(items, order, now);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (dropped[size_t(i)]) {
            if (fromHere[size_t(i)])
                result.departed.append(items.at(i));
            continue;
        }
        if (!fromHere[size_t(i)])
            ++result.added;
        if (kept != i)
            items[kept] = std::move(items[i]);
        ++kept;
    }
    items.resize(kept);
    result.items = std::move(items);
    result.changed = result.items != local;
    if (result.changed)
        result.change = ClipListChange::between(local, result.items);
    return result;
}

