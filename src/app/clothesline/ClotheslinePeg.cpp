/*
 * Paints one peg in layers: glow or shadow, translucent capsule, outline, then the light marks.
 * The colour comes from ClotheslinePalette by theme and card index, and the plain theme skips the
 * glow and the marks. The caller sizes the rectangle, using height() for the theme.
 */
#include "clothesline/ClotheslinePeg.h"

#include "appearance/SoftShadow.h"
#include "appearance/SystemColor.h"
#include "clothesline/ClotheslinePalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

qreal ClotheslinePeg::height(ClotheslineTheme theme)
{
    return theme == ClotheslineTheme::minimal ? 27 : 47;
}

void ClotheslinePeg::paint(QPainter &painter, const QRectF &rect, ClotheslineTheme theme, int index,
                           const QPalette &palette, qreal rotation)
{
    const bool minimal = theme == ClotheslineTheme::minimal;
    const QColor c = ClotheslinePalette::clipColor(theme, index, palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (rotation != 0) {
        // Moving the origin to the top centre and back makes the turn happen about that point; a
        // positive angle is clockwise.
        const QPointF pivot(rect.center().x(), rect.top());
        painter.translate(pivot);
        painter.rotate(rotation);
        painter.translate(-pivot);
    }
    const qreal radius = rect.width() / 2;
    // The glow or shadow around it, without offset.
    if (!minimal) {
        const bool daylight = isDaylight(theme);
        const QColor shadow = daylight ? QColor::fromRgbF(0, 0, 0, 0.12f) : SystemColor::faded(c, 0.8);
        const qreal blur = daylight ? 1 : theme == ClotheslineTheme::neon ? 7 : 4;
        // Must come before the capsule, which would otherwise be covered by it.
        SoftShadow::drawRoundedRect(painter, rect, radius, blur, shadow);
    }
    QPainterPath capsule;
    capsule.addRoundedRect(rect, radius, radius);
    QLinearGradient sheen(rect.topLeft(), rect.topRight());
    sheen.setColorAt(0, SystemColor::faded(c, 0.5));
    // For the plain peg all three stops are equal, so its fill is flat.
    sheen.setColorAt(0.5, SystemColor::faded(c, minimal ? 0.5 : 0.9));
    sheen.setColorAt(1, SystemColor::faded(c, 0.5));
    painter.fillPath(capsule, sheen);
    painter.setPen(QPen(minimal ? QColor::fromRgbF(1, 1, 1, 0.3f) : c, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule);
    if (!minimal) {
        // Three marks, 23 high in all, centred: a short capsule, a line, a shorter capsule.
        const qreal top = rect.center().y() - 11.5;
        const qreal middle = rect.center().x();
        QPainterPath upper;
        upper.addRoundedRect(QRectF(middle - 1.5, top, 3, 7), 1.5, 1.5);
        painter.fillPath(upper, QColor::fromRgbF(1, 1, 1, 0.65f));
        painter.fillRect(QRectF(middle - 4, top + 12, 8, 1), QColor::fromRgbF(1, 1, 1, 0.55f));
        QPainterPath lower;
        lower.addRoundedRect(QRectF(middle - 1.5, top + 18, 3, 5), 1.5, 1.5);
        painter.fillPath(lower, QColor::fromRgbF(1, 1, 1, 0.4f));
    }
    painter.restore();
}
