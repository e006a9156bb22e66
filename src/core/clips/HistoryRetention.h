#pragma once

#include "settings/EnumTitles.h"

// How long clips stay in the history. The stored form is the number of days
// ("historyRetentionDays"), 0 meaning for ever; the raw string is that number in decimal.
enum class HistoryRetention { day, week, month, year, forever };

template <>
struct EnumCases<HistoryRetention> {
    static constexpr EnumCase<HistoryRetention> cases[] = {
        {HistoryRetention::day, "1", "天", "保留最近一天", 1},
        {HistoryRetention::week, "7", "周", "保留最近一周", 7},
        {HistoryRetention::month, "30", "个月", "保留最近一个月", 30},
        {HistoryRetention::year, "365", "年", "保留最近一年", 365},
        {HistoryRetention::forever, "0", "永久", "永久保留历史", 0},
    };
};

inline qint64 days(HistoryRetention retention)
{
    const EnumCase<HistoryRetention> *c = enumCase(retention);
    return c ? c->number : 0;
}

// Only the five stored day counts name a retention period.
inline std::optional<HistoryRetention> historyRetentionFromDays(qint64 count)
{
    for (const EnumCase<HistoryRetention> &c : EnumCases<HistoryRetention>::cases) {
        if (c.number == count)
            return c.value;
    }
    return std::nullopt;
}
