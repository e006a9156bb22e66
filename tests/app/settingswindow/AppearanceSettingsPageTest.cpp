/*
 * Drives the appearance page in both directions: a click on a control must reach the preference,
 * and a preference set from outside must move the control. The theme row has to follow the shelf
 * mode whichever way the mode changes.
 */
#include "SettingsTestSupport.h"

#include "settingswindow/AppearanceSettingsPage.h"
#include "settingswindow/ShelfModePicker.h"
#include "views/PreferenceRow.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AppearanceSettingsPageTest, TheThemeRowIsThereOnlyForTheClotheslineAndEveryControlWritesItsPreference)
{
    SettingsFixture f;
    AppearanceSettingsPage page(f.preferences);
    page.resize(596, 700);
    page.show();
    // isVisible() is true only when every parent is shown too, so page.show() has to come before
    // it.
    EXPECT_TRUE(page.themeRow()->isVisible());

    QTest::mouseClick(page.modePicker()->button(ShelfMode::grid), Qt::LeftButton);
    EXPECT_EQ(f.preferences.shelfMode(), ShelfMode::grid);
    // Read from the stored defaults, this pins the key and the text written for the mode.
    EXPECT_EQ(f.defaults.string(QStringLiteral("shelfMode")), QStringLiteral("grid"));
    EXPECT_FALSE(page.themeRow()->isVisible());
    f.preferences.setShelfMode(ShelfMode::list);
    EXPECT_EQ(page.modePicker()->selection(), ShelfMode::list);
    EXPECT_FALSE(page.themeRow()->isVisible());
    f.preferences.setShelfMode(ShelfMode::clothesline);
    EXPECT_TRUE(page.themeRow()->isVisible());

    QCheckBox *tray = page.statusItemToggle();
    EXPECT_TRUE(tray->isChecked());
    tray->click();
    EXPECT_FALSE(f.preferences.showStatusItem());
    EXPECT_EQ(f.defaults.boolean(QStringLiteral("showStatusItem")), false);
    f.preferences.setShowStatusItem(true);
    EXPECT_TRUE(tray->isChecked());
}

} // namespace
