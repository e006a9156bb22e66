#include "shelf/ShelfFrame.h"

#include <gtest/gtest.h>

TEST(ShelfFrameTest, PanelHeightFollowsModeAndTheme)
{
    struct Case { ShelfMode mode; ClotheslineTheme theme; int height; };
    const Case cases[] = {
        {ShelfMode::clothesline, ClotheslineTheme::minimal, 281},
        // Every decorated theme hangs its ornaments in 20 more.
        {ShelfMode::clothesline, ClotheslineTheme::neon, 301},
        {ShelfMode::clothesline, ClotheslineTheme::morningGarden, 301},
        // The grid and list do not depend on the theme.
        {ShelfMode::grid, ClotheslineTheme::minimal, 272},
        {ShelfMode::grid, ClotheslineTheme::christmas, 272},
        {ShelfMode::list, ClotheslineTheme::stars, 340},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShelfFrame::panelHeight(c.mode, c.theme), c.height) << int(c.mode) << " " << int(c.theme);
    EXPECT_EQ(ShelfFrame::clotheslineHeight(ClotheslineTheme::minimal), 223);
    EXPECT_EQ(ShelfFrame::clotheslineHeight(ClotheslineTheme::botanical), 243);
}

TEST(ShelfFrameTest, PanelHangsCentredFromTheTopOfTheUsableArea)
{
    struct Case { QRect visible; QRect frame; };
    const Case cases[] = {
        // A wide screen: at most 1220 wide, centred.
        {QRect(0, 0, 1920, 1080), QRect(350, 0, 1220, 281)},
        // A narrow one: 24 less than the area, 12 free on each side.
        {QRect(0, 0, 1024, 768), QRect(12, 0, 1000, 281)},
        // Exactly at the limit.
        {QRect(0, 0, 1244, 700), QRect(12, 0, 1220, 281)},
        // A top panel of 27 and a second screen to the right: the top edge under the
        // panel, centred on that screen.
        {QRect(1920, 27, 1280, 997), QRect(1920 + 30, 27, 1220, 281)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShelfFrame::panelFrame(c.visible, ShelfMode::clothesline, ClotheslineTheme::minimal), c.frame)
            << c.visible.width();
    EXPECT_EQ(ShelfFrame::panelFrame(QRect(0, 0, 1280, 800), ShelfMode::list, ClotheslineTheme::minimal),
              QRect(30, 0, 1220, 340));
}

TEST(ShelfFrameTest, PreviewHangsBelowTheShelfAndStaysOnScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QRect shelf = ShelfFrame::panelFrame(screen, ShelfMode::clothesline, ClotheslineTheme::minimal);
    // 720 wide at most, as high as the room below allows (at most 560), 12 below.
    EXPECT_EQ(ShelfFrame::previewFrame(screen, shelf), QRect(280, 293, 720, 479));

    // A short screen: at least 300 high, pushed up to stay inside the area.
    const QRect small(0, 0, 800, 600);
    const QRect smallShelf = ShelfFrame::panelFrame(small, ShelfMode::list, ClotheslineTheme::minimal);
    const QRect preview = ShelfFrame::previewFrame(small, smallShelf);
    EXPECT_EQ(preview.height(), 300);
    EXPECT_EQ(preview.width(), 720);
    EXPECT_EQ(preview.bottom(), small.bottom());
    EXPECT_LT(preview.top(), smallShelf.bottom() + 12);

    // A tall screen: the height stops at 560.
    const QRect tall(0, 0, 2560, 1600);
    EXPECT_EQ(ShelfFrame::previewFrame(tall, ShelfFrame::panelFrame(tall, ShelfMode::grid, ClotheslineTheme::minimal))
                  .size(),
              QSize(720, 560));
}
