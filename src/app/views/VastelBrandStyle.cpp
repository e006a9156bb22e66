/*
 * Supplies the brand's blue, a gradient that starts from it, and the application's icon.
 */
#include "views/VastelBrandStyle.h"

#include <QGuiApplication>

QColor VastelBrandStyle::blue()
{
    static const QColor color = QColor::fromRgbF(0.04f, 0.48f, 0.96f, 1.0f);
    return color;
}

QLinearGradient VastelBrandStyle::logoBlue(const QRectF &rect, Qt::LayoutDirection direction)
{
    static const QColor end = QColor::fromRgbF(0.16f, 0.72f, 0.94f, 1.0f);
    // Anything but an explicit right-to-left counts as left to right; mirrored, the gradient
    // begins at the right edge.
    const bool leftToRight = direction != Qt::RightToLeft;
    QLinearGradient gradient(leftToRight ? rect.topLeft() : rect.topRight(),
                             leftToRight ? rect.topRight() : rect.topLeft());
    gradient.setColorAt(0, blue());
    gradient.setColorAt(1, end);
    return gradient;
}

QIcon VastelBrandStyle::appIcon()
{
    const QIcon window = QGuiApplication::windowIcon();
    if (!window.isNull())
        return window;
    // Used until the application has been given a window icon.
    return QIcon(QStringLiteral(":/icons/vastel.svg"));
}
