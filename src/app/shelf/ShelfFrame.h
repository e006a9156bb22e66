#pragma once

#include "settings/ClotheslineTheme.h"
#include "settings/ShelfMode.h"

#include <QRect>

// Where the shelf and its text preview go on a screen: pure geometry in the screen's
// coordinates (origin top-left, y downwards), so that every size is tested without a
// display.
class ShelfFrame {
public:
    static constexpr int maximumWidth = 1220;
    // Kept free across the screen, half on each side.
    static constexpr int screenMargin = 24;
    // Height of the toolbar block above the content (3 above the capsule, the capsule
    // 44, the gap below).
    static constexpr int toolbarHeight = 52;
    static constexpr int previewMinimumWidth = 440;
    static constexpr int previewMinimumHeight = 300;

    // 281 for the clothesline (301 with a decorated theme), 272 for the grid, 340 for
    // the list.
    static int panelHeight(ShelfMode mode, ClotheslineTheme theme);
    // The clothesline's content area: 223 high, 243 with a decorated theme.
    static int clotheslineHeight(ClotheslineTheme theme);
    // The shelf on a screen whose usable area is `visible`: as wide as the area less the
    // margin but at most 1220, centred, its top edge on the area's top edge.
    static QRect panelFrame(const QRect &visible, ShelfMode mode, ClotheslineTheme theme);
    // The text preview hanging 12 below the shelf, centred, at most 720 by 560, at least
    // 300 high, pushed up when it would leave the bottom of `visible`.
    static QRect previewFrame(const QRect &visible, const QRect &shelf);
};
