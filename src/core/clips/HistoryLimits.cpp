#include "clips/HistoryLimits.h"

#include <algorithm>
#include <limits>

std::vector<bool> HistoryLimits::dropped(const QList<ClipItem> &items, const std::vector<qsizetype> &order,
                                         const QDateTime &now) const
{
    // No clip is older than the epoch; a retention beyond it only means "keep all".
    constexpr qint64 longestRetentionDays = 1'000'000;
    const qint64 cutOff = retentionDays >= 1
        ? now.toMSecsSinceEpoch() - std::min(retentionDays, longestRetentionDays) * 86'400'000
        : std::numeric_limits<qint64>::min();

    qint64 counted = 0;
    qint64 total = 0;
    for (const ClipItem &clip : items) {
        if (clip.pinned)
            total += clip.bytes();
    }
    std::vector<bool> result(order.size(), false);
    for (qsizetype index : order) {
        const ClipItem &clip = items[index];
        if (clip.pinned || clip.favorite().value_or(false) || (clip.groupID() && groups.contains(*clip.groupID())))
            continue;
        bool keep = false;
        if (clip.createdAt.toMSecsSinceEpoch() >= cutOff) {
            // Once one clip is over a limit, every older unprotected clip is too.
            ++counted;
            total += clip.bytes();
            keep = (!this->count || counted <= *this->count) && total <= totalSizeCap;
        }
        result[size_t(index)] = !keep;
    }
    return result;
}
