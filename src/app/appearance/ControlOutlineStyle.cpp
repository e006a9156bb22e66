/*
 * Lets Fusion draw most controls and then paints a stronger outline, tick marks or focus ring over
 * the result. Simple parts arrive through drawPrimitive, sliders, scroll bars, combo boxes and
 * spin boxes through drawComplexControl; a scroll bar's groove and handle are painted here and
 * only its arrow buttons left to Fusion. Shades are worked out from the option's palette on each
 * call and not stored, so a palette change needs no refresh. The painter is the caller's, so
 * changes to its pen, brush or hints are saved and restored.
 */
#include "appearance/ControlOutlineStyle.h"

#include "appearance/SystemColor.h"

#include <QPainter>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// Lightness runs from 0 to 255: a window of grey 50 counts as dark, one of grey 240 as light.
bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

ControlOutlineStyle::ControlOutlineStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// lighter(220) multiplies the colour's HSV value by 2.2 and darker(140) divides it by 1.4: a
// window of grey 50 gives an outline of 110, one of grey 240 about 171.
QColor ControlOutlineStyle::outline(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.lighter(220) : window.darker(140);
}

// The groove is darker than the window in both palettes, while the handle moves away from it. Grey
// 50 gives a groove near 41 and a handle of 115, grey 240 about 230 and 141; a changed factor has
// to keep the two apart.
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

// A pen 2 wide is centred on its path, so the path is moved in by 1: for an area from 0 to 100 the
// ink covers 0 to 2 and 98 to 100.
void ControlOutlineStyle::drawFocusRing(const QRectF &area, qreal radius, const QStyleOption *option, QPainter *painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(SystemColor::focusRing(option->palette), 2));
    painter->drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
    painter->restore();
}

namespace {

// Whether the control has the keyboard and the window shows it (Tab, not a click).
bool showsKeyboardFocus(const QStyleOption *option)
{
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange)
        && (option->state & QStyle::State_Enabled);
}

} // namespace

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
        // The option is const, so the ticks are switched off in a copy; otherwise Fusion would
        // draw its own as well. The focus ring below still uses the original.
        QStyleOptionSlider rest(*slider);
        rest.subControls &= ~SubControls(SC_SliderTickmarks);
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        drawSliderTicks(slider, painter, widget);
    } else {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    // Fusion marks a pop-up or a stepper with the keyboard by its outline in the accent
    // (2.5 : 1 against a light window) and a slider not at all.
    if (!showsKeyboardFocus(option))
        return;
    // The slider's ring surrounds the handle without covering it, because the area is widened by
    // the ring's own 2 pixels: a handle from 10 to 20 gets ink at 8 to 10 and 20 to 22.
    if (control == CC_ComboBox || control == CC_SpinBox)
        drawFocusRing(QRectF(option->rect), 3, option, painter);
    else if (slider && control == CC_Slider)
        drawFocusRing(QRectF(subControlRect(control, option, SC_SliderHandle, widget)).adjusted(-2, -2, 2, 2), 4, option,
                      painter);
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
    // Without a set interval the single step is used, unless its ticks would stand less than 3
    // pixels apart. For 0 to 100 on 200 pixels a single step of 1 gives 2 pixels, so the page step
    // is taken instead.
    if (interval <= 0) {
        interval = slider->singleStep;
        if (sliderPositionFromValue(slider->minimum, slider->maximum, interval, available)
                - sliderPositionFromValue(slider->minimum, slider->maximum, 0, available)
            < 3)
            interval = slider->pageStep;
    }
    interval = std::max(1, interval);
    const QRect rect = slider->rect;
    // Qt gives TicksLeft and TicksRight the same values as TicksAbove and TicksBelow, so these
    // flags also choose a vertical slider's sides.
    const bool above = slider->tickPosition & QSlider::TicksAbove;
    const bool below = slider->tickPosition & QSlider::TicksBelow;
    painter->save();
    painter->translate(rect.topLeft());
    painter->setPen(outline(slider->palette));
    const QRect local(QPoint(0, 0), rect.size());
    // Counted in 64 bits, since adding the interval near the top of the int range would overflow.
    // The interval is at least 1 by now, so the loop ends.
    for (qint64 v = slider->minimum; v <= slider->maximum; v += interval) {
        const int value = int(v);
        // The tick marks the handle's centre: the value is mapped to the handle's travel and half
        // its length added. With a width of 210 and a handle of 10, value 50 of 0 to 100 lands at
        // 100 + 5 = 105.
        const int position = sliderPositionFromValue(slider->minimum, slider->maximum, value,
                                                     (horizontal ? rect.width() : rect.height()) - length,
                                                     slider->upsideDown)
                             + length / 2;
        // The ticks at the two ends start 1 pixel nearer the edge, which makes them 1 pixel
        // longer.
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
    // Only the arrow buttons the caller asked for stay in the copy; with the other bits left in,
    // Fusion would paint its own groove and handle over the fill above.
    QStyleOptionSlider arrows(*bar);
    arrows.subControls &= SubControls(SC_ScrollBarAddLine | SC_ScrollBarSubLine);
    if (arrows.subControls)
        QProxyStyle::drawComplexControl(CC_ScrollBar, &arrows, painter, widget);
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum)
        return;
    const QRect handle = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    // Sunken and MouseOver describe the whole bar, so the handle must also be the active part
    // before its colour changes. Pressed is tested first, as the pointer is usually over the
    // handle then too.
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
    if (element == PE_FrameFocusRect) {
        // Fusion's focus rectangle is the accent at a third of its strength, about 1.5 : 1
        // against the window: a tool button, a check box or a list row with the keyboard
        // looked like one without. Here it is a ring 2 pixels wide in the accent made to
        // stand out, and only while the keyboard is in use, as Fusion has it.
        if (!(option->state & State_KeyboardFocusChange))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(SystemColor::focusRing(option->palette), 2));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 3, 3);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Fusion marks a button or a text field with the keyboard by its outline in the
    // accent, 2.5 : 1 against a light window: the ring goes over it.
    if ((element == PE_PanelButtonCommand || element == PE_FrameLineEdit) && showsKeyboardFocus(option)) {
        // Returning here keeps the lighter outline for dark palettes from being drawn over a text
        // field's ring.
        drawFocusRing(QRectF(option->rect), 3, option, painter);
        return;
    }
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
    // A pen 1 wide on a path at 0.5 fills exactly the pixel from 0 to 1. The default case is the
    // text field, since the test for outlined lets nothing else through.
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

// Every hint but the menu one is answered by the base style.
int ControlOutlineStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                   QStyleHintReturn *returnData) const
{
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
