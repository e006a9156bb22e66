/*
 * Supplies the brand's colours, its logo gradient and the application icon, and dresses a push
 * button as the main action through a style sheet built from the same two blues.
 */
#include "appearance/VastelBrandStyle.h"

#include "appearance/SymbolIcon.h"

#include <QGuiApplication>
#include <QPushButton>

QColor VastelBrandStyle::blue()
{
    static const QColor color = QColor::fromRgbF(0.04f, 0.48f, 0.96f, 1.0f);
    return color;
}

QLinearGradient VastelBrandStyle::logoBlue(const QRectF &rect, Qt::LayoutDirection direction)
{
    static const QColor end = QColor::fromRgbF(0.16f, 0.72f, 0.94f, 1.0f);
    const bool leftToRight = direction != Qt::RightToLeft;
    // Both points lie on the top edge, so the gradient runs purely sideways; right to left swaps
    // them, and blue stays at the leading edge.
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
    return QIcon(QStringLiteral(":/icons/vastel.svg"));
}

void VastelBrandStyle::makeProminent(QPushButton *button)
{
    static const QColor end = QColor::fromRgbF(0.16f, 0.72f, 0.94f, 1.0f);
    // %1 occurs twice and both places get the same blue. This replaces whatever style sheet the
    // button had.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; border: none; border-radius: 6px; padding: 5px 12px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }"
        "QPushButton:pressed { background: %1; }"
        "QPushButton:disabled { color: rgba(255, 255, 255, 150);"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %3, stop:1 %4); }")
                              .arg(blue().name(), end.name(), blue().lighter(150).name(), end.lighter(130).name()));
    // Its symbol white like its title.
    const QString symbol = button->icon().name();
    // For a symbol icon the name is the symbol itself, handed out by the engine's iconName(). Set
    // the button's icon before calling this: one set later keeps its own colour, and one that is
    // no known symbol is left alone.
    if (SymbolIcon::has(symbol))
        button->setIcon(SymbolIcon::icon(symbol, QPalette::HighlightedText));
}
