/*
 * Lets Fusion paint every primitive first, then on a dark palette strokes a lighter line over the
 * outlines of check boxes, radio buttons and text fields. The colour comes from the palette's
 * window colour alone, so nothing is kept between calls.
 */
#include "shell/ControlOutlineStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

bool isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a window of #202020 (32) is dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

ControlOutlineStyle::ControlOutlineStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QColor ControlOutlineStyle::outline(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    // The factors are percentages: grey 32 becomes 70 on the dark side, grey 238 becomes 170 on
    // the light one.
    return isDark(palette) ? window.lighter(220) : window.darker(140);
}

void ControlOutlineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                        const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool outlined = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton
        || element == PE_FrameLineEdit;
    if (!outlined || !isDark(option->palette))
        return;
    // Focus keeps Fusion's highlighted outline.
    if ((option->state & State_HasFocus) && element == PE_FrameLineEdit)
        return;
    // A check box or radio button focused without the keyboard flag still gets the light outline.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        return;
    QColor pen = outline(option->palette);
    if (!(option->state & State_Enabled))
        pen.setAlpha(120);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Without a brush the check mark and fill painted above stay visible.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(pen, 1));
    // The same shapes Fusion draws, on the same half-pixel grid.
    const QRectF rect = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (element) {
    case PE_IndicatorRadioButton:
        painter->drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case PE_IndicatorCheckBox:
        painter->drawRect(rect);
        break;
    default:
        painter->drawRoundedRect(rect, 2, 2);
        break;
    }
    painter->restore();
}
