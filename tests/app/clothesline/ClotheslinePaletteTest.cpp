/*
 * Checks the clothesline themes, the colours they give to pegs and decorations, and the English
 * wording of the shelf's texts. Two small palettes, one light and one dark, stand for the system
 * appearance and are passed into the colour functions, so the expected values do not depend on the
 * desktop the tests run on. Fixed theme colours are compared with literal components, system
 * colours with what SystemColor returns for the same appearance. The tests share no state and can
 * run in any order.
 */
#include "settings/ClotheslineTheme.h"
#include "appearance/SystemColor.h"
#include "clothesline/ClotheslinePalette.h"
#include "settings/Localization.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace {
QPalette light()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

// Window and text swap their brightness compared with light(), which is enough for the colour
// functions to pick the dark variants.
QPalette dark()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

// QColor compares its stored components exactly, so expected colours are built with fromRgbF from
// components between 0 and 1 instead of being rounded to 8 bits first. The casts make the
// narrowing to float explicit.
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}
} // namespace

TEST(ClotheslinePaletteTest, ThemesAreNamedExactlyAndInOrder)
{
    const QList<ClotheslineTheme> themes = allCases<ClotheslineTheme>();
    // An assertion, not an expectation: first() and last() below must not be called on an empty
    // list.
    ASSERT_EQ(themes.size(), 8);
    EXPECT_EQ(themes.first(), ClotheslineTheme::minimal);
    EXPECT_EQ(themes.last(), ClotheslineTheme::morningGarden);
    EXPECT_EQ(fromRawValue<ClotheslineTheme>(QStringLiteral("neon")), ClotheslineTheme::neon);
    // Raw values match exactly. A capital letter or a leading space gives no theme at all; nothing
    // is trimmed or folded.
    EXPECT_EQ(fromRawValue<ClotheslineTheme>(QStringLiteral("Neon")), std::nullopt);
    EXPECT_EQ(fromRawValue<ClotheslineTheme>(QStringLiteral(" neon")), std::nullopt);
    EXPECT_EQ(title(ClotheslineTheme::minimal), QStringLiteral("默认 · 简约"));
    EXPECT_EQ(title(ClotheslineTheme::sunnySky), QStringLiteral("晴空晾晒"));
    // Going through all the cases also proves that the other six themes are not daylight.
    for (ClotheslineTheme theme : themes)
        EXPECT_EQ(isDaylight(theme), theme == ClotheslineTheme::sunnySky || theme == ClotheslineTheme::morningGarden);
}

TEST(ClotheslinePaletteTest, PegColoursByPosition)
{
    const QPalette palette = light();
    const auto system = [&](SystemColor::Name name) { return SystemColor::color(name, palette); };
    // Neon cycles through its six colours from the left.
    const QList<QColor> neon = {system(SystemColor::pink), system(SystemColor::purple), system(SystemColor::cyan),
                                system(SystemColor::blue), system(SystemColor::green), system(SystemColor::yellow),
                                system(SystemColor::pink), system(SystemColor::purple)};
    // The list is longer than the cycle on purpose: positions 6 and 7 wrap round to pink and
    // purple, since 6 % 6 = 0 and 7 % 6 = 1.
    for (int i = 0; i < neon.size(); ++i)
        EXPECT_EQ(ClotheslinePalette::clipColor(ClotheslineTheme::neon, i, palette), neon[i]) << i;
    // The garden alternates, green-grey first.
    EXPECT_EQ(ClotheslinePalette::clipColor(ClotheslineTheme::morningGarden, 0, palette), rgb(0.57, 0.69, 0.43));
    EXPECT_EQ(ClotheslinePalette::clipColor(ClotheslineTheme::morningGarden, 1, palette), rgb(0.83, 0.63, 0.47));
    // Position 2 has the colour of position 0 again, which shows an alternation and not a list
    // that ends after two.
    EXPECT_EQ(ClotheslinePalette::clipColor(ClotheslineTheme::morningGarden, 2, palette), rgb(0.57, 0.69, 0.43));
    EXPECT_EQ(ClotheslinePalette::clipColor(ClotheslineTheme::sunnySky, 5, palette), rgb(0.76, 0.55, 0.34));
    for (ClotheslineTheme warm : {ClotheslineTheme::christmas, ClotheslineTheme::springFestival,
                                  ClotheslineTheme::stars, ClotheslineTheme::botanical})
        EXPECT_EQ(ClotheslinePalette::clipColor(warm, 3, palette), rgb(1.0, 0.78, 0.39));
    // The plain rope's pegs are the secondary text colour, which follows the palette.
    EXPECT_EQ(ClotheslinePalette::clipColor(ClotheslineTheme::minimal, 0, light()), SystemColor::secondary(light()));
    EXPECT_EQ(ClotheslinePalette::clipColor(ClotheslineTheme::minimal, 0, dark()), SystemColor::secondary(dark()));
    // Without this the two checks above would also pass if the secondary colour ignored the
    // palette.
    EXPECT_NE(SystemColor::secondary(light()), SystemColor::secondary(dark()));
}

TEST(ClotheslinePaletteTest, DecorationPalettes)
{
    // The christmas colours below are requested with true as the second argument, so this palette
    // has to resolve to that same variant.
    const QPalette palette = dark();
    EXPECT_EQ(ClotheslinePalette::colors(ClotheslineTheme::stars, palette), QList<QColor>{rgb(1.0, 0.75, 0.28)});
    EXPECT_EQ(ClotheslinePalette::colors(ClotheslineTheme::minimal, palette).size(), 1);
    EXPECT_EQ(ClotheslinePalette::colors(ClotheslineTheme::neon, palette).size(), 6);
    EXPECT_EQ(ClotheslinePalette::colors(ClotheslineTheme::christmas, palette),
              (QList<QColor>{SystemColor::color(SystemColor::red, true), SystemColor::color(SystemColor::green, true),
                             SystemColor::color(SystemColor::yellow, true), SystemColor::color(SystemColor::orange, true)}));
    // The outer parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(ClotheslinePalette::colors(ClotheslineTheme::botanical, palette),
              (QList<QColor>{rgb(0.44, 0.62, 0.22), rgb(0.95, 0.72, 0.35)}));
}

TEST(ClotheslinePaletteTest, ShelfTextsHaveTheirEnglish)
{
    const QString en = QStringLiteral("en");
    EXPECT_EQ(Localization::text(QStringLiteral("晴空晾晒"), en), QStringLiteral("Sunny sky"));
    EXPECT_EQ(Localization::text(QStringLiteral("默认 · 简约"), en), QStringLiteral("Default · Minimal"));
    // A key spread over several lines keeps its line breaks.
    EXPECT_EQ(Localization::text(QStringLiteral("空格 预览全文\nCtrl+P 钉为便签\nCtrl+D 收藏\nDelete 删除"), en),
              QStringLiteral("Space  Preview full text\nCtrl+P  Pin as sticky note\nCtrl+D  Favorite\nDelete  Delete"));
    // The placeholder %@ comes back unfilled, and the translation moves the shortcut in front of
    // the place where it is used.
    EXPECT_EQ(Localization::text(QStringLiteral("复制 Markdown → %@ → 在 Word 中 Ctrl+V"), en),
              QStringLiteral("Copy Markdown → %@ → Ctrl+V in Word"));
}
