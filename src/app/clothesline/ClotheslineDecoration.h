#pragma once

#include "settings/ClotheslineTheme.h"

#include <QPainterPath>
#include <QPalette>
#include <QPointF>

class QPainter;

// The clothesline itself, drawn across the top of the shelf's strip, 75 high: the rope,
// sagging in the middle, and the theme's ornaments (boughs, fairy lights, baubles,
// lanterns, stars, leaves; the daylight themes hand over to DaylightClotheslineArtwork).
// Deterministic: the same theme and width always give the same picture. It takes no
// clicks; the views that show it paint it beneath the cards. Main thread only.
class ClotheslineDecoration {
public:
    static constexpr qreal height = 75;

    // How far the rope sags at its middle: 1.8 % of the width, at most 28.
    static qreal sag(qreal width);
    // From (0, 3) one quadratic curve to (width, 3), lowest at the middle.
    static QPainterPath rope(qreal width);
    // The point of the rope at fraction t of the width.
    static QPointF ropePoint(qreal t, qreal width);
    // Two below the rope at fraction t: where strings, boughs and leaves hang from.
    static QPointF hangingPoint(qreal t, qreal width);
    // How many pieces a row of ornaments has: one per `spacing` of width, at least
    // `minimum`, so a narrow strip crowds them rather than dropping any.
    static int pieceCount(qreal width, int minimum, int spacing);

    // Draws the rope and the ornaments across `width`, from the painter's origin.
    static void paint(QPainter &painter, qreal width, ClotheslineTheme theme, const QPalette &palette);
};
