#pragma once

#include "settings/EnumTitles.h"

// The look of the clothesline shelf: a plain rope, or one of seven decorated themes.
// The shelf panel is 20 points taller for every theme but `minimal`, where the
// decoration hangs its ornaments.
enum class ClotheslineTheme { minimal, christmas, springFestival, stars, neon, botanical, sunnySky, morningGarden };

template <>
struct EnumCases<ClotheslineTheme> {
    static constexpr EnumCase<ClotheslineTheme> cases[] = {
        {ClotheslineTheme::minimal, "minimal", "默认 · 简约"},
        {ClotheslineTheme::christmas, "christmas", "圣诞风格"},
        {ClotheslineTheme::springFestival, "springFestival", "春节风格"},
        {ClotheslineTheme::stars, "stars", "星星灯串"},
        {ClotheslineTheme::neon, "neon", "多彩霓虹"},
        {ClotheslineTheme::botanical, "botanical", "花叶藤蔓"},
        {ClotheslineTheme::sunnySky, "sunnySky", "晴空晾晒"},
        {ClotheslineTheme::morningGarden, "morningGarden", "清晨花园"},
    };
};

// The two outdoor themes, drawn in a lighter style with their own artwork.
constexpr bool isDaylight(ClotheslineTheme theme)
{
    return theme == ClotheslineTheme::sunnySky || theme == ClotheslineTheme::morningGarden;
}
