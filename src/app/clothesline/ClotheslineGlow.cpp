/*
 * Renders the shapes into an offscreen layer, blurs it, recolours the result and draws it at the
 * matching device pixels. The painter's own state is left as it was.
 */
#include "clothesline/ClotheslineGlow.h"

#include "appearance/SoftShadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

void ClotheslineGlow::draw(QPainter &painter, const QRectF &bounds, const QBrush &tint,
                           const std::function<void(QPainter &layer)> &shapes)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform world = painter.worldTransform();
    const QTransform toPixels = world * QTransform::fromScale(ratio, ratio);
    // The extra pixel on each side leaves room for antialiased edges. An empty area, or one above
    // 16384 either way, gets no glow at all, which bounds the memory taken.
    const QRect area = toPixels.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.isEmpty() || area.width() > 16384 || area.height() > 16384)
        return;
    // The mean scale of the transform: at a pixel ratio of 2 without other scaling it is 2, so the
    // blur radius becomes 10 pixels.
    const qreal scale = std::sqrt(std::abs(toPixels.determinant()));
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter shapePainter(&layer);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.setTransform(toPixels * QTransform::fromTranslate(-area.left(), -area.top()));
        shapes(shapePainter);
    }
    const QImage coverage = SoftShadow::blurred(layer, radius * scale);
    const int margin = SoftShadow::reach(radius * scale);
    QImage glow(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        QPainter tintPainter(&glow);
        tintPainter.drawImage(0, 0, coverage);
        // Keeps the blurred alpha and replaces the colour with the tint.
        tintPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The tint in the caller's coordinates, like the shapes.
        tintPainter.setTransform(toPixels * QTransform::fromTranslate(margin - area.left(), margin - area.top()));
        tintPainter.fillRect(toPixels.inverted().mapRect(QRectF(area.adjusted(-margin, -margin, margin, margin))), tint);
    }
    glow.setDevicePixelRatio(ratio);
    painter.save();
    // `area` already includes the transform, so applying it again would misplace the glow.
    painter.resetTransform();
    painter.drawImage(QPointF(area.left() - margin, area.top() - margin) / ratio, glow);
    painter.restore();
}
