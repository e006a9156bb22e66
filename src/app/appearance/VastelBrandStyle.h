#pragma once

#include <QColor>
#include <QIcon>
#include <QLinearGradient>
#include <QRectF>

class QPushButton;

// The brand's blue and the gradient of its logo, shared by several windows.
class VastelBrandStyle {
public:
    // sRGB 0.04, 0.48, 0.96.
    static QColor blue();
    // From `blue` at the leading edge of `rect` to sRGB 0.16, 0.72, 0.94 at the trailing
    // edge (left to right, or right to left in a right-to-left layout).
    static QLinearGradient logoBlue(const QRectF &rect, Qt::LayoutDirection direction = Qt::LeftToRight);
    // The program's icon: the application's window icon when one is set, else the logo.
    static QIcon appIcon();
    // Gives a push button the prominent face of the main action: white text and symbol on
    // the logo's gradient, greyed while disabled.
    static void makeProminent(QPushButton *button);
};
