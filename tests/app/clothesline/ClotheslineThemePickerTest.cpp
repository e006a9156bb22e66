/*
 * Checks the theme picker on its own and then as part of the appearance settings, next to an open
 * shelf. A click on a tile marks it and emits chosen; on the settings page the choice goes into
 * the preferences, and from there the shelf's panel and strip take it up. The same path works the
 * other way, since a preference changed elsewhere moves the picker's mark. Positions and images
 * are read from shown widgets, so showing and laying out come before measuring.
 */
#include "PlatformTestSupport.h"
#include "ShelfTestSupport.h"

#include "clothesline/ClotheslineThemePicker.h"
#include "clothesline/ClotheslineThemeTile.h"
#include "settingswindow/AppearanceSettingsPage.h"
#include "shelf/ShelfController.h"
#include "shelf/ShelfPanel.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelf/ShelfView.h"
#include "shelfcards/ClotheslineStrip.h"
#include "views/PreferenceRow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Collects every checked tile and does not stop at the first, so comparing with a list of one
// theme also fails when no tile or more than one is marked.
QList<ClotheslineTheme> checkedThemes(const ClotheslineThemePicker &picker)
{
    QList<ClotheslineTheme> themes;
    for (const auto &c : EnumCases<ClotheslineTheme>::cases)
        if (picker.tile(c.value)->isChecked())
            themes.append(c.value);
    return themes;
}

TEST(ClotheslineThemePickerTest, EightTilesInThreeColumnsOneMarkedAndEveryClickReported)
{
    ClotheslineThemePicker picker(ClotheslineTheme::minimal);
    picker.resize(480, 400);
    picker.show();
    // Lets the pending layout run, because the tile positions read below are only settled after
    // it.
    QCoreApplication::processEvents();
    // Declaration order, rows of 3, 3 and 2.
    const QAbstractButton *first = picker.tile(ClotheslineTheme::minimal);
    const QAbstractButton *fourth = picker.tile(ClotheslineTheme::stars);
    const QAbstractButton *last = picker.tile(ClotheslineTheme::morningGarden);
    // The fourth tile has index 3: row 3 / 3 = 1, column 3 % 3 = 0, so it sits straight below the
    // first.
    EXPECT_EQ(fourth->x(), first->x());
    EXPECT_GT(fourth->y(), first->y());
    // The last tile has index 7: row 7 / 3 = 2, column 7 % 3 = 1. It therefore shares its row with
    // sunnySky and its column with christmas.
    EXPECT_EQ(last->y(), picker.tile(ClotheslineTheme::sunnySky)->y());
    EXPECT_EQ(last->x(), picker.tile(ClotheslineTheme::christmas)->x());
    EXPECT_EQ(first->text(), QStringLiteral("默认 · 简约"));
    EXPECT_EQ(checkedThemes(picker), QList<ClotheslineTheme>{ClotheslineTheme::minimal});

    QSignalSpy chosen(&picker, &ClotheslineThemePicker::chosen);
    QTest::mouseClick(picker.tile(ClotheslineTheme::neon), Qt::LeftButton);
    // Clicking the selected tile reports it again.
    QTest::mouseClick(picker.tile(ClotheslineTheme::neon), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    // The first index picks the emission, the second its argument.
    EXPECT_EQ(chosen.at(0).at(0).value<ClotheslineTheme>(), ClotheslineTheme::neon);
    // The second click did not switch the tile off again.
    EXPECT_EQ(checkedThemes(picker), QList<ClotheslineTheme>{ClotheslineTheme::neon});

    // The tile's transparent corners are not its own.
    auto *tile = picker.tile(ClotheslineTheme::christmas);
    // A hit would raise the count to 3; the point one pixel in from the corner lies outside the
    // tile's drawn shape.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(chosen.size(), 2);

    // Selected and plain tiles are drawn differently (the accent border and mark).
    const QImage selected = picker.tile(ClotheslineTheme::neon)->grab().toImage();
    // Moves the mark away without a click, so the same tile can be grabbed again in its plain
    // state.
    picker.setSelection(ClotheslineTheme::minimal);
    EXPECT_NE(picker.tile(ClotheslineTheme::neon)->grab().toImage(), selected);
}

TEST(ClotheslineThemePickerTest, PickingAThemeInTheAppearanceSettingsSetsThePreferenceAndTheOpenShelfFollows)
{
    // Declared first and so destroyed last: the controller and the settings page below work on its
    // preferences.
    RouterFixture f;
    f.setHistory(numberedClips(3));
    // Fixes the starting theme, since the height and image taken below are the baseline for the
    // comparison after the change.
    f.preferences.setClotheslineTheme(ClotheslineTheme::minimal);
    ShelfController controller(f.router, f.shortcuts, f.workspace, f.floating, [](const std::optional<QUuid> &) {});
    controller.start();
    controller.show();
    waitUntil([&] { return controller.panel()->isVisible(); });
    const int plainHeight = controller.panel()->height();
    const QImage plain = controller.panel()->grab().toImage();
    // The shelf's toolbar no longer carries a theme button: the settings do.
    EXPECT_EQ(controller.view()->toolbar()->findChild<QWidget *>(QStringLiteral("theme button")), nullptr);

    AppearanceSettingsPage page(f.preferences);
    page.resize(596, 600);
    page.show();
    auto *picker = page.findChild<ClotheslineThemePicker *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(checkedThemes(*picker), QList<ClotheslineTheme>{ClotheslineTheme::minimal});

    QTest::mouseClick(picker->tile(ClotheslineTheme::christmas), Qt::LeftButton);
    EXPECT_EQ(f.preferences.clotheslineTheme(), ClotheslineTheme::christmas);
    // At once: the panel grows for the ornaments and the cards hang on the new rope.
    waitUntil([&] { return controller.panel()->height() == plainHeight + 20; });
    // The result of the wait is not looked at, so this line is what fails, with the actual height,
    // if the panel did not grow by 20 in time.
    EXPECT_EQ(controller.panel()->height(), plainHeight + 20);
    EXPECT_EQ(controller.view()->strip()->theme(), ClotheslineTheme::christmas);
    EXPECT_NE(controller.panel()->grab().toImage(), plain);

    // A change from elsewhere moves the picker's mark too.
    f.preferences.setClotheslineTheme(ClotheslineTheme::sunnySky);
    // The new theme is the only one marked: the christmas tile clicked before has lost its mark.
    EXPECT_EQ(checkedThemes(*picker), QList<ClotheslineTheme>{ClotheslineTheme::sunnySky});
    EXPECT_EQ(controller.view()->strip()->theme(), ClotheslineTheme::sunnySky);
    controller.stop();
}

} // namespace
