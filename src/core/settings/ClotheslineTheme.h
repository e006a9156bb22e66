#pragma once

#include "settings/EnumTitles.h"

// The artwork themes of the clothesline shelf layout.
enum class ClotheslineTheme { minimal, christmas, springFestival, stars, neon, botanical, sunnySky, morningGarden };

template <>
struct EnumCases<ClotheslineTheme> {
    static constexpr EnumCase<ClotheslineTheme> cases[] = {
        {ClotheslineTheme::minimal, "minimal"},
        {ClotheslineTheme::christmas, "christmas"},
        {ClotheslineTheme::springFestival, "springFestival"},
        {ClotheslineTheme::stars, "stars"},
        {ClotheslineTheme::neon, "neon"},
        {ClotheslineTheme::botanical, "botanical"},
        {ClotheslineTheme::sunnySky, "sunnySky"},
        {ClotheslineTheme::morningGarden, "morningGarden"},
    };
};
