/*
 * Strokes a sagging rope across a given width and gives points along it and just below it; the
 * drawn curve and the points share sag, so their formulas must change together.
 */
#include "shelf/ClotheslineDecoration.h"

#include "views/SystemColor.h"

#include <QPainter>

#include <algorithm>

qreal ClotheslineDecoration::sag(qreal width)
{
    return std::min(0.018 * width, 28.0);
}

QPainterPath ClotheslineDecoration::rope(qreal width)
{
    QPainterPath path(QPointF(0, 3));
    // A quadratic curve reaches half its control point's depth, hence twice the sag: at width 1000
    // the sag is 18, the control point's y is 39 and the middle hangs at 21.
    path.quadTo(QPointF(width / 2, 3 + 2 * sag(width)), QPointF(width, 3));
    return path;
}

QPointF ClotheslineDecoration::ropePoint(qreal t, qreal width)
{
    return QPointF(width * t, 3 + 4 * sag(width) * t * (1 - t));
}

QPointF ClotheslineDecoration::hangingPoint(qreal t, qreal width)
{
    return QPointF(width * t, 4 * sag(width) * t * (1 - t) + 5);
}

void ClotheslineDecoration::paint(QPainter &painter, qreal width, ClotheslineTheme theme, const QPalette &palette)
{
    Q_UNUSED(theme)
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(SystemColor::faded(SystemColor::primary(palette), 0.25), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(rope(width), pen);
    painter.restore();
}
