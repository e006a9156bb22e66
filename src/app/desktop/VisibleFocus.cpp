/*
 * Sets the keyboard-focus flag again shortly after each activation of the window, then repaints
 * the control that has the focus. The event itself is passed on, so activation runs its usual
 * course.
 */
#include "desktop/VisibleFocus.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void VisibleFocus::install(QWidget *window)
{
    new VisibleFocus(window);
}

VisibleFocus::VisibleFocus(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool VisibleFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate) {
        // Qt gives the keyboard and clears the flag after this event.
        QTimer::singleShot(0, this, [window = QPointer<QWidget>(m_window)] {
            if (!window)
                return;
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            // Setting the attribute repaints nothing by itself, so the ring would stay undrawn
            // without this update.
            if (QWidget *focused = window->focusWidget())
                focused->update();
        });
    }
    return QObject::eventFilter(watched, event);
}
