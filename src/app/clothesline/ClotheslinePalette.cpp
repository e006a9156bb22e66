/*
 * Maps each theme to fixed or system colours. colors() gives the list for washes and lights,
 * clipColor() the one colour of a peg, which for neon is picked from that same list. Both look at
 * the palette afresh on each call and keep nothing.
 */
#include "clothesline/ClotheslinePalette.h"

#include "appearance/SystemColor.h"

namespace {
QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}
} // namespace

QList<QColor> ClotheslinePalette::colors(ClotheslineTheme theme, const QPalette &palette)
{
    const bool dark = SystemColor::isDark(palette);
    const auto system = [dark](SystemColor::Name name) { return SystemColor::color(name, dark); };
    switch (theme) {
    case ClotheslineTheme::minimal:
        return {SystemColor::secondary(palette)};
    case ClotheslineTheme::christmas:
        // The order matters: rows of lights take these from left to right and gradients spread
        // them in sequence.
        return {system(SystemColor::red), system(SystemColor::green), system(SystemColor::yellow),
                system(SystemColor::orange)};
    case ClotheslineTheme::springFestival:
        return {system(SystemColor::red), system(SystemColor::orange), system(SystemColor::yellow)};
    case ClotheslineTheme::stars:
        // Lists of one colour occur, so a caller that spaces colours by size - 1 must handle a
        // divisor of zero.
        return {rgb(1.0, 0.75, 0.28)};
    case ClotheslineTheme::neon:
        return {system(SystemColor::pink), system(SystemColor::purple), system(SystemColor::cyan),
                system(SystemColor::blue), system(SystemColor::green), system(SystemColor::yellow)};
    case ClotheslineTheme::botanical:
        return {rgb(0.44, 0.62, 0.22), rgb(0.95, 0.72, 0.35)};
    case ClotheslineTheme::sunnySky:
        return {rgb(0.42, 0.75, 0.96), rgb(1.0, 0.93, 0.73)};
    case ClotheslineTheme::morningGarden:
        return {rgb(0.66, 0.82, 0.55), rgb(1.0, 0.87, 0.79)};
    }
    // Reached for a value outside the enumerators; the plain theme's colour stands in.
    return {SystemColor::secondary(palette)};
}

QColor ClotheslinePalette::clipColor(ClotheslineTheme theme, int index, const QPalette &palette)
{
    // A negative index would give a negative remainder below and read outside the list.
    const int position = index < 0 ? 0 : index;
    switch (theme) {
    case ClotheslineTheme::minimal:
        return SystemColor::secondary(palette);
    case ClotheslineTheme::neon: {
        const QList<QColor> neon = colors(theme, palette);
        // The colours repeat along the line: with six of them, the card at index 7 gets number 1,
        // purple.
        return neon[position % neon.size()];
    }
    case ClotheslineTheme::sunnySky:
        return rgb(0.76, 0.55, 0.34);
    case ClotheslineTheme::morningGarden:
        return position % 2 == 0 ? rgb(0.57, 0.69, 0.43) : rgb(0.83, 0.63, 0.47);
    case ClotheslineTheme::christmas:
    case ClotheslineTheme::springFestival:
    case ClotheslineTheme::stars:
    case ClotheslineTheme::botanical:
        return rgb(1.0, 0.78, 0.39);
    }
    return SystemColor::secondary(palette);
}
