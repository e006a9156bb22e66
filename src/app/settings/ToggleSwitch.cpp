/*
 * Draws a checkable button as a rounded track with a knob at one end. The checked, enabled and
 * focus states are read from the button at each paint, so the drawing keeps no state of its own.
 */
#include "settings/ToggleSwitch.h"

#include "views/SystemColor.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // paintEvent() does not draw this text; the label names the switch to assistive tools.
    setText(label);
    setAccessibleName(label);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    const bool dark = SystemColor::isDark(colours);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;

    QColor fill = isChecked() ? colours.color(QPalette::Active, QPalette::Highlight)
                              : SystemColor::faded(SystemColor::primary(colours), dark ? 0.25 : 0.14);
    if (!isEnabled())
        fill = SystemColor::faded(fill, 0.45);
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(SystemColor::faded(colours.color(QPalette::Highlight), 0.6), 2));
        painter.drawPath(shape);
    }

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    // In a widget of 38 x 22 the track runs from 0.5 to 37.5 and the knob is 21 - 4 = 17 wide: it
    // starts at 2.5 when off and at 18.5 when on.
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    painter.drawEllipse(knobRect);
}
