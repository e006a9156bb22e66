#pragma once

#include <QBrush>
#include <QRectF>

#include <functional>

class QPainter;

// A soft glow for the clothesline's ornaments: shapes drawn into a layer of their own,
// blurred, tinted and laid under what follows. The layer is made in device pixels, so a
// scaled preview glows as softly as the shelf.
class ClotheslineGlow {
public:
    static constexpr qreal radius = 5;
    // Runs `shapes` into the layer (under the painter's transform, so in the caller's
    // coordinates), blurs its coverage and paints it with `tint`. `bounds` must hold every
    // shape, in the caller's coordinates.
    static void draw(QPainter &painter, const QRectF &bounds, const QBrush &tint,
                     const std::function<void(QPainter &layer)> &shapes);
};
