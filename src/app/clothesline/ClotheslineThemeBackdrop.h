#pragma once

#include "settings/ClotheslineTheme.h"

#include <QPalette>
#include <QRectF>

class QPainter;

// The soft diagonal wash in a theme's colours behind the clothesline, strongest at the
// top and gone at the bottom edge. The plain rope has none. It takes no clicks.
class ClotheslineThemeBackdrop {
public:
    // Whether the theme has a wash at all.
    static bool shown(ClotheslineTheme theme) { return theme != ClotheslineTheme::minimal; }
    // Fills `rect`; the light or dark palette decides how strong the wash is.
    static void paint(QPainter &painter, const QRectF &rect, ClotheslineTheme theme, const QPalette &palette);
};
