/*
 * Counts the clip list in one pass for the overview page, then turns counts into bar lengths and a
 * byte count into text. None of the functions keeps state between calls.
 */
#include "settingswindow/OverviewFigures.h"

#include "clips/ClipItem.h"
#include "settings/Localization.h"

#include <algorithm>
#include <cmath>

OverviewFigures OverviewFigures::of(const QList<ClipItem> &items, bool syncOn)
{
    OverviewFigures figures;
    figures.total = int(items.size());
    for (const ClipItem &item : items) {
        if (item.pinned)
            ++figures.pinned;
        if (item.favorite().value_or(false))
            ++figures.favorites;
        // The type's Case value is the index, so those values must stay within byType's seven
        // slots.
        ++figures.byType[std::size_t(CaptureType::Case(item.captureType()))];
    }
    figures.synced = syncOn ? figures.total : 0;
    figures.ordinary = figures.total - figures.pinned;
    return figures;
}

int OverviewFigures::barWidth(int width, int count, int total)
{
    if (width <= 0 || count <= 0)
        return 0;
    // Width 200 with 3 of 8 clips gives 75. A total of 0 is taken as 1 to avoid dividing by zero.
    return int(std::lround(double(width) * std::min(count, std::max(total, 1)) / std::max(total, 1)));
}

QString OverviewFigures::storageText(const std::optional<qint64> &bytes)
{
    if (!bytes || *bytes < 0)
        return Localization::text("暂不可用");
    const qint64 n = *bytes;
    if (n == 0)
        return QStringLiteral("0 KB");
    if (n < 1000)
        return Localization::format("%@ 字节", n);
    // One decimal more for each larger unit, trailing zeros dropped, as file sizes read.
    auto number = [](double value, int decimals) {
        QString text = QString::number(value, 'f', decimals);
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        return text;
    };
    // The limits sit where rounding would give 1000: 999,499 bytes is "999 KB", while 999,500
    // becomes "1 MB".
    if (n < 999'500)
        return number(std::round(n / 1e3), 0) + QStringLiteral(" KB");
    if (n < 999'950'000)
        return number(n / 1e6, 1) + QStringLiteral(" MB");
    return number(n / 1e9, 2) + QStringLiteral(" GB");
}
