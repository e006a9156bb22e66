/*
 * Paints the tray picture with vector strokes in canvas units and lets the painter's scale turn
 * them into pixels. make() calls draw() anew for each scale, so larger sizes are not enlarged
 * bitmaps.
 */
#include "shell/StatusBarIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void stroke(QPainter &painter, const QColor &color, qreal width, const auto &draw)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw();
}

// One clip hanging from the line: its body (top-left at x, top) and its peg.
void clip(QPainter &painter, const QColor &color, qreal x, qreal top, qreal pegTop)
{
    stroke(painter, color, 1.15, [&] { painter.drawRoundedRect(QRectF(x, top, 4, 7), 0.8, 0.8); });
    stroke(painter, color, 1.6, [&] { painter.drawLine(QPointF(x + 2, top + 1), QPointF(x + 2, pegTop)); });
}

} // namespace

QImage StatusBarIcon::draw(const QColor &color, qreal scale)
{
    // Scale 2 gives 40 x 36 pixels. A new QImage is uninitialised, hence the fill.
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);

    // The line sags a little between its two ends.
    QPainterPath line(QPointF(1, 3));
    // The lowest point is the middle, (10, 5.25).
    line.cubicTo(QPointF(6, 6), QPointF(14, 6), QPointF(19, 3));
    stroke(painter, color, 1.35, [&] { painter.drawPath(line); });

    clip(painter, color, 2, 6.5, 4);
    // The middle clip hangs lower to follow the sag: its peg runs from y 9.5 up to 4.8, just above
    // the line.
    clip(painter, color, 8, 8.5, 4.8);
    clip(painter, color, 14, 6.5, 4);
    return image;
}

QIcon StatusBarIcon::make(const QColor &color)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0, 3.0}) {
        QPixmap pixmap = QPixmap::fromImage(draw(color, scale));
        // Set before adding, as the icon takes its own copy; 40 x 36 pixels at ratio 2 then count
        // as 20 x 18.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}
