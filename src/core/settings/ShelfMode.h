/*
 * Pairs each shelf layout with an ASCII name and a Chinese title; a new layout needs its own row.
 */
#pragma once

#include "settings/EnumTitles.h"

// Layout of the shelf.
enum class ShelfMode { clothesline, grid, list };

template <>
struct EnumCases<ShelfMode> {
    static constexpr EnumCase<ShelfMode> cases[] = {
        {ShelfMode::clothesline, "clothesline", "晾衣架"},
        {ShelfMode::grid, "grid", "网格"},
        {ShelfMode::list, "list", "列表"},
    };
};
