/*
 * Draws a faint circle with a 100-degree arc over it. Showing the widget starts a timer, hiding
 * stops it, and each tick advances m_angle and asks for a repaint.
 */
#include "views/BusyIndicator.h"

#include "appearance/SystemColor.h"

#include <QPainter>

BusyIndicator::BusyIndicator(int side, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    m_turn.setInterval(40);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make one turn, 480 ms at this interval.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(SystemColor::faded(SystemColor::primary(palette()), 0.15), 2));
    painter.drawEllipse(box);
    painter.setPen(QPen(SystemColor::secondary(palette()), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise, so the negated start turns
    // the arc clockwise.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}
