/*
 * Pairs each appearance with a text name and a Chinese title, which title() uses as its
 * translation key.
 */
#pragma once

#include "settings/EnumTitles.h"

// Application appearance.
enum class AppTheme { system, light, dark };

template <>
struct EnumCases<AppTheme> {
    static constexpr EnumCase<AppTheme> cases[] = {
        {AppTheme::system, "system", "跟随系统"},
        {AppTheme::light, "light", "浅色"},
        {AppTheme::dark, "dark", "深色"},
    };
};
