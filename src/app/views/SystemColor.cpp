/*
 * Hands out the colours the views paint with: fixed accent shades from a table and tints derived
 * from the palette. isDark() judges the window colour, and its answer decides which shade of an
 * accent is used and how strongly material() lifts the window colour.
 */
#include "views/SystemColor.h"

namespace {
struct Shades {
    QRgb light;
    QRgb dark;
};

// Indexed directly by SystemColor::Name, so the rows must stay in the order of that enum.
constexpr Shades shades[] = {
    {0xFF3B30, 0xFF453A}, // red
    {0xFF9500, 0xFF9F0A}, // orange
    {0xFFCC00, 0xFFD60A}, // yellow
    {0x34C759, 0x30D158}, // green
    {0x30B0C7, 0x40C8E0}, // teal
    {0x32ADE6, 0x64D2FF}, // cyan
    {0x007AFF, 0x0A84FF}, // blue
    {0xAF52DE, 0xBF5AF2}, // purple
    {0xFF2D55, 0xFF375F}, // pink
    {0xA2845E, 0xAC8E68}, // brown
    {0x8E8E93, 0x98989D}, // gray
    {0x5856D6, 0x5E5CE6}, // indigo
};
} // namespace

bool SystemColor::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor SystemColor::color(Name name, bool dark)
{
    const Shades &shade = shades[name];
    return QColor::fromRgb(dark ? shade.dark : shade.light);
}

QColor SystemColor::primary(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor SystemColor::secondary(const QPalette &palette)
{
    return faded(primary(palette), 0.55);
}

QColor SystemColor::faded(QColor colour, qreal opacity)
{
    // Multiplies instead of replacing: a colour already at 0.5 faded by 0.5 ends at 0.25.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor SystemColor::material(const QPalette &palette)
{
    QColor fill = palette.color(QPalette::Window);
    fill = isDark(palette) ? fill.lighter(125) : fill.lighter(104);
    fill.setAlphaF(0.92f);
    return fill;
}
