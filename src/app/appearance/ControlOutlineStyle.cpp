#include "appearance/ControlOutlineStyle.h"

#include <QPainter>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

bool isDark(const QPalette &palette)
{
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
    return isDark(palette) ? window.lighter(220) : window.darker(140);
}

QColor ControlOutlineStyle::scrollGroove(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.darker(120) : window.darker(104);
}

QColor ControlOutlineStyle::scrollHandle(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.lighter(230) : window.darker(170);
}

void ControlOutlineStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                             QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (slider && control == CC_ScrollBar) {
        drawScrollBar(slider, painter, widget);
        return;
    }
    if (slider && control == CC_Slider && (option->subControls & SC_SliderTickmarks)
        && slider->tickPosition != QSlider::NoTicks) {
        QStyleOptionSlider rest(*slider);
        rest.subControls &= ~SubControls(SC_SliderTickmarks);
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        drawSliderTicks(slider, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// The ticks where Fusion puts them, in the outline colour of the palette.
void ControlOutlineStyle::drawSliderTicks(const QStyleOptionSlider *slider, QPainter *painter,
                                          const QWidget *widget) const
{
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int tickSize = proxy()->pixelMetric(PM_SliderTickmarkOffset, slider, widget);
    const int available = proxy()->pixelMetric(PM_SliderSpaceAvailable, slider, widget);
    const int length = proxy()->pixelMetric(PM_SliderLength, slider, widget);
    int interval = slider->tickInterval;
    if (interval <= 0) {
        interval = slider->singleStep;
        if (sliderPositionFromValue(slider->minimum, slider->maximum, interval, available)
                - sliderPositionFromValue(slider->minimum, slider->maximum, 0, available)
            < 3)
            interval = slider->pageStep;
    }
    interval = std::max(1, interval);
    const QRect rect = slider->rect;
    const bool above = slider->tickPosition & QSlider::TicksAbove;
    const bool below = slider->tickPosition & QSlider::TicksBelow;
    painter->save();
    painter->translate(rect.topLeft());
    painter->setPen(outline(slider->palette));
    const QRect local(QPoint(0, 0), rect.size());
    for (qint64 v = slider->minimum; v <= slider->maximum; v += interval) {
        const int value = int(v);
        const int position = sliderPositionFromValue(slider->minimum, slider->maximum, value,
                                                     (horizontal ? rect.width() : rect.height()) - length,
                                                     slider->upsideDown)
                             + length / 2;
        const int extra = 2 - ((value == slider->minimum || value == slider->maximum) ? 1 : 0);
        if (horizontal) {
            if (above)
                painter->drawLine(position, local.top() + extra, position, local.top() + tickSize);
            if (below)
                painter->drawLine(position, local.bottom() - extra, position, local.bottom() - tickSize);
        } else {
            if (above)
                painter->drawLine(local.left() + extra, position, local.left() + tickSize, position);
            if (below)
                painter->drawLine(local.right() - extra, position, local.right() - tickSize, position);
        }
    }
    painter->restore();
}

// Fusion's arrow buttons, over a flat groove with a rounded handle.
void ControlOutlineStyle::drawScrollBar(const QStyleOptionSlider *bar, QPainter *painter, const QWidget *widget) const
{
    painter->fillRect(bar->rect, scrollGroove(bar->palette));
    QStyleOptionSlider arrows(*bar);
    arrows.subControls &= SubControls(SC_ScrollBarAddLine | SC_ScrollBarSubLine);
    if (arrows.subControls)
        QProxyStyle::drawComplexControl(CC_ScrollBar, &arrows, painter, widget);
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum)
        return;
    const QRect handle = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    const bool active = bar->activeSubControls & SC_ScrollBarSlider;
    const bool dark = isDark(bar->palette);
    QColor fill = scrollHandle(bar->palette);
    if (active && (bar->state & State_Sunken))
        fill = dark ? fill.lighter(135) : fill.darker(130);
    else if (active && (bar->state & State_MouseOver))
        fill = dark ? fill.lighter(118) : fill.darker(114);
    if (!(bar->state & State_Enabled))
        fill.setAlphaF(0.5f);
    const QRectF shape = QRectF(handle).adjusted(2, 2, -2, -2);
    const qreal radius = std::min(shape.width(), shape.height()) / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(shape, radius, radius);
    painter->restore();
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
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        return;
    QColor pen = outline(option->palette);
    if (!(option->state & State_Enabled))
        pen.setAlpha(120);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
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
