#include "shelf/ShelfModeGlyph.h"
#include "settingswindow/ShelfModePicker.h"

#include <QAbstractButton>
#include <QPainterPath>

#include <gtest/gtest.h>

TEST(ShelfModePickerTest, GlyphsScaleWithTheirFrameAndStayCentred)
{
    // 28 by 28: the 24-unit grid at 28/24 per unit.
    const QRectF square(0, 0, 28, 28);
    const QRectF grid = ShelfModeGlyph::path(ShelfMode::grid, square).boundingRect();
    const qreal unit = 28.0 / 24.0;
    EXPECT_NEAR(grid.left(), 3 * unit, 1e-9);
    EXPECT_NEAR(grid.right(), 21 * unit, 1e-9);
    // 40 by 20: the unit follows the shorter side and 10 stay free left and right.
    const QRectF wide(0, 0, 40, 20);
    const QRectF wideGrid = ShelfModeGlyph::path(ShelfMode::grid, wide).boundingRect();
    const qreal small = 20.0 / 24.0;
    EXPECT_NEAR(wideGrid.left(), 10 + 3 * small, 1e-9);
    EXPECT_NEAR(wideGrid.right(), 10 + 21 * small, 1e-9);
    // The list's three bullets and lines end at unit 21.
    EXPECT_NEAR(ShelfModeGlyph::path(ShelfMode::list, square).boundingRect().right(), 21 * unit, 1e-9);
}

TEST(ShelfModePickerTest, ClotheslineGlyphHangsTheMiddleCardLower)
{
    // At one unit per point: the cards reach down to 20, the middle one to 21.
    const QPainterPath path = ShelfModeGlyph::path(ShelfMode::clothesline, QRectF(0, 0, 24, 24));
    EXPECT_TRUE(path.intersects(QRectF(11, 20.5, 2, 0.2)));
    EXPECT_FALSE(path.intersects(QRectF(5, 20.5, 2, 0.2)));
    EXPECT_FALSE(path.intersects(QRectF(17, 20.5, 2, 0.2)));
    EXPECT_EQ(path.boundingRect().bottom(), 21);
    // The three pegs, 6.5 to 10 at x 6, 12 and 18, all at one height; nothing between.
    for (qreal x : {6.0, 12.0, 18.0}) {
        EXPECT_TRUE(path.intersects(QRectF(x - 0.2, 9.4, 0.4, 0.2))) << x;
        EXPECT_FALSE(path.intersects(QRectF(x + 2, 9.4, 0.4, 0.2))) << x;
    }
}

TEST(ShelfModePickerTest, ReportsEveryClickAndShowsTheSelection)
{
    ShelfModePicker picker(ShelfMode::clothesline);
    QList<ShelfMode> chosen;
    QObject::connect(&picker, &ShelfModePicker::chosen, &picker, [&](ShelfMode mode) { chosen << mode; });
    EXPECT_TRUE(picker.button(ShelfMode::clothesline)->isChecked());
    EXPECT_EQ(picker.button(ShelfMode::grid)->accessibleName(), QStringLiteral("网格模式"));
    EXPECT_EQ(picker.button(ShelfMode::grid)->accessibleDescription(), QStringLiteral("未选择"));
    EXPECT_EQ(picker.button(ShelfMode::list)->toolTip(), QStringLiteral("使用列表模式显示Vastel"));

    picker.button(ShelfMode::grid)->click();
    picker.button(ShelfMode::grid)->click(); // the selected one again: reported again
    EXPECT_EQ(chosen, (QList<ShelfMode>{ShelfMode::grid, ShelfMode::grid}));
    EXPECT_EQ(picker.selection(), ShelfMode::grid);
    EXPECT_FALSE(picker.button(ShelfMode::clothesline)->isChecked());

    // A change from outside redraws the marks without a report.
    picker.setSelection(ShelfMode::list);
    EXPECT_TRUE(picker.button(ShelfMode::list)->isChecked());
    EXPECT_EQ(picker.button(ShelfMode::list)->accessibleDescription(), QStringLiteral("已选择"));
    EXPECT_EQ(chosen.size(), 2);
}
