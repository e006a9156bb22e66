/*
 * Wraps a content widget in a layout with a margin of one pixel and paints a rounded line in that
 * margin.
 */
#include "views/HairlineFrame.h"

#include "appearance/SystemColor.h"

#include <QPainter>
#include <QVBoxLayout>

HairlineFrame::HairlineFrame(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
}

void HairlineFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(SystemColor::faded(SystemColor::primary(palette()), 0.18), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the pen on the outermost pixel row, so the line stays off the
    // content.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
