/*
 * Builds each mode's icon as one path in 24-unit coordinates, mapped into the caller's rectangle
 * by two small helpers, and strokes it with the painter's state restored afterwards.
 */
#include "shelf/ShelfModeGlyph.h"

#include <QPainter>

#include <algorithm>

QPainterPath ShelfModeGlyph::path(ShelfMode mode, const QRectF &rect)
{
    // The shorter side sets the scale, so the icon is never distorted. A rectangle of 48 by 24 at
    // the origin gives a scale of 1 and offsets of 12 and 0.
    const qreal s = std::min(rect.width(), rect.height()) / 24.0;
    const qreal ox = rect.center().x() - 12 * s;
    const qreal oy = rect.center().y() - 12 * s;
    const auto at = [&](qreal x, qreal y) { return QPointF(ox + x * s, oy + y * s); };
    const auto box = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(at(x, y), QSizeF(w * s, h * s)); };

    QPainterPath path;
    switch (mode) {
    case ShelfMode::clothesline:
        path.moveTo(at(2, 5));
        path.quadTo(at(12, 9), at(22, 5));
        for (const QPointF &card : {QPointF(3, 10), QPointF(9, 11), QPointF(15, 10)})
            path.addRoundedRect(box(card.x(), card.y(), 6, 10), 1.5 * s, 1.5 * s);
        // Each peg is centred on its card: 4.8 plus half of 2.4 is 6, as is 3 plus half of 6.
        for (qreal x : {4.8, 10.8, 16.8})
            path.addRoundedRect(box(x, 6.5, 2.4, 3.5), 1.2 * s, 1.2 * s);
        break;
    case ShelfMode::grid:
        for (const QPointF &square : {QPointF(3, 3), QPointF(13, 3), QPointF(3, 13), QPointF(13, 13)})
            path.addRoundedRect(box(square.x(), square.y(), 8, 8), 2 * s, 2 * s);
        break;
    case ShelfMode::list:
        for (qreal y : {6.0, 12.0, 18.0}) {
            path.addEllipse(box(2.6, y - 1.4, 2.8, 2.8));
            // Starts a separate subpath, so that no line joins the bullet to its row.
            path.moveTo(at(9, y));
            path.lineTo(at(21, y));
        }
        break;
    }
    return path;
}

void ShelfModeGlyph::draw(QPainter &painter, ShelfMode mode, const QRectF &rect, const QColor &colour, qreal lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // drawPath() also fills with the current brush, which would turn the outlines solid.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path(mode, rect));
    painter.restore();
}
