#pragma once

#include <QProxyStyle>

// Fusion as the program draws it. Fusion outlines check boxes, radio buttons and text
// fields in a shade darker than the window, which on a dark palette leaves them
// nearly invisible; on a dark palette this style draws those outlines lighter than the
// window instead. Light palettes are drawn exactly as Fusion draws them.
class ControlOutlineStyle final : public QProxyStyle {
    Q_OBJECT
public:
    ControlOutlineStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // The outline of those controls for a palette: Fusion's own on a light window, a
    // shade lighter than the window on a dark one.
    static QColor outline(const QPalette &palette);
};
