/*
 * Sets a panel's window flags before it is shown, since Qt hides a visible widget whose flags
 * change.
 */
#include "platform/FloatingPanel.h"

#include <QWidget>

void FloatingPanel::configure(QWidget *widget, bool takesInput)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!takesInput)
        flags |= Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
    widget->setWindowFlags(flags);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, !takesInput);
}
