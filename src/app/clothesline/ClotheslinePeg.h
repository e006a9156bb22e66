#pragma once

#include "settings/ClotheslineTheme.h"

#include <QPalette>
#include <QRectF>

class QPainter;

// The clothes peg above each card on the line, in the colour the theme gives the card's
// position: a capsule with a soft sheen, and for the decorated themes three light marks
// and a coloured glow.
class ClotheslinePeg {
public:
    static constexpr qreal width = 12;
    // 47, or 27 for the plain rope.
    static qreal height(ClotheslineTheme theme);
    // Paints the peg into `rect` (width by height), turned by `rotation` degrees about its
    // top centre (a lifted card's peg swings).
    static void paint(QPainter &painter, const QRectF &rect, ClotheslineTheme theme, int index,
                      const QPalette &palette, qreal rotation = 0);
};
