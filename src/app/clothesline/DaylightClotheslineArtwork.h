#pragma once

#include "settings/ClotheslineTheme.h"

#include <QPainterPath>
#include <QPointF>

class QPainter;

// The two outdoor clothesline themes in their lighter style: a two-tone rope with a
// dashed highlight, and a sun with clouds (sunny sky) or green sprigs with pink blossoms
// and two butterflies (morning garden). Stateless drawing routines; ClotheslineDecoration
// hands a daylight theme's whole drawing over to `draw`.
class DaylightClotheslineArtwork {
public:
    // Everything the theme shows: the rope (as ClotheslineDecoration::rope built it for
    // `width`) and its motifs.
    static void draw(QPainter &painter, ClotheslineTheme theme, const QPainterPath &rope, qreal width);

    static void sun(QPainter &painter, const QPointF &at);
    static void cloud(QPainter &painter, const QPointF &at);
    // Two leaves growing to the right, or to the left when mirrored.
    static void sprig(QPainter &painter, const QPointF &at, bool mirrored);
    static void blossom(QPainter &painter, const QPointF &at);
    static void butterfly(QPainter &painter, const QPointF &at);
};
