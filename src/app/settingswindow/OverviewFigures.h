#pragma once

#include "clips/CaptureType.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class ClipItem;

// The figures of the overview page, worked out from the clip list as it is now: how
// many clips, pinned, favourites, synced and ordinary ones, and how many of each
// capture type. Pure; the page redraws from it whenever the store changes.
struct OverviewFigures {
    int total = 0;
    int pinned = 0;
    int favorites = 0;
    // Every clip while sync is on (not a count of clips confirmed in the shared file).
    int synced = 0;
    // Clips that are not pinned.
    int ordinary = 0;
    // By capture type, in CaptureType's order.
    std::array<int, 7> byType{};

    int count(CaptureType type) const { return byType[std::size_t(CaptureType::Case(type))]; }

    static OverviewFigures of(const QList<ClipItem> &items, bool syncOn);
    // The bar of `count` clips in a track `width` wide: its share of all the clips
    // (an empty history gives empty bars).
    static int barWidth(int width, int count, int total);
    // The stored history's size as a file size is written ("0 KB", "512 字节", "12 KB",
    // "3.4 MB", "1.25 GB": decimal units), or "暂不可用" while the store has no figure.
    static QString storageText(const std::optional<qint64> &bytes);
};
