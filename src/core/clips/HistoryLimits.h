#pragma once

#include "clips/ClipItem.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

// What one computer's history keeps: its count limit, its retention and the groups that
// exist there (only those protect their clips). Protected clips (pinned, favourite, in
// such a group) always stay; the rest go when expired, beyond the count limit or beyond
// the size cap, oldest first by date and nothing else, so that every computer that knows
// these limits knows what this history keeps of a list (SyncComputer::collect). A copy
// just made is kept by its date: see SyncedHistory::dateFreshAfter.
// Plain value; any thread.
class HistoryLimits {
public:
    // The unprotected clips together never exceed this many bytes (with the pinned ones).
    static constexpr qint64 totalSizeCap = 52'428'800;
    // At most this many pinned clips, of at most this many bytes together.
    static constexpr int maximumPinnedCount = 20;
    static constexpr qint64 maximumPinnedBytes = 31'457'280;

    // None: no limit read from a stored value, which removes nothing.
    std::optional<qint64> count;
    // 0: for ever.
    qint64 retentionDays = 0;
    QSet<QUuid> groups;

    bool operator==(const HistoryLimits &other) const = default;

    // Which clips of `items` (taken in `order`, newest first) these limits drop at `now`,
    // by position in `items`.
    std::vector<bool> dropped(const QList<ClipItem> &items, const std::vector<qsizetype> &order,
                              const QDateTime &now) const;
};
