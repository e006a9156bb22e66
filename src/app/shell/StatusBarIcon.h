#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The tray icon: a clothesline with three pegged clips, drawn in one colour on a
// transparent 20 x 18 canvas.
class StatusBarIcon {
public:
    static constexpr int width = 20;
    static constexpr int height = 18;

    // The drawing at `scale` times its size (pixel-exact for each scale).
    static QImage draw(const QColor &color, qreal scale = 1);
    // An icon holding the drawing at 1x, 2x and 3x.
    static QIcon make(const QColor &color);
};
