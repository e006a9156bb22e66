#pragma once

#include "settings/ShelfMode.h"

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;

// The outline icon of a shelf mode (a rope with three hanging cards, four squares, three
// bulleted lines) laid out on a 24-unit grid centred in the rectangle, so that it scales
// with its frame. Callers stroke it.
class ShelfModeGlyph {
public:
    static QPainterPath path(ShelfMode mode, const QRectF &rect);
    // Strokes the glyph with round caps and joins.
    static void draw(QPainter &painter, ShelfMode mode, const QRectF &rect, const QColor &colour, qreal lineWidth);
};
