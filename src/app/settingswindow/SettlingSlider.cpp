/*
 * Feeds each key and mouse event both to QSlider, which moves the value, and to the shared
 * KeyboardSettling member, whose signal is passed on with the value current at that moment. The
 * order of the two calls differs by handler: a press is noted before QSlider acts on it, a release
 * after.
 */
#include "settingswindow/SettlingSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>

SettlingSlider::SettlingSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    // A dragged handle changes the value only when it is let go.
    setTracking(false);
    connect(&m_settling, &KeyboardSettling::settled, this, [this] { Q_EMIT settled(value()); });
    connect(this, &QAbstractSlider::valueChanged, &m_settling, &KeyboardSettling::moved);
}

void SettlingSlider::settle()
{
    m_settling.settle();
}

void SettlingSlider::keyPressEvent(QKeyEvent *event)
{
    m_settling.keyPressed();
    QSlider::keyPressEvent(event);
}

void SettlingSlider::keyReleaseEvent(QKeyEvent *event)
{
    QSlider::keyReleaseEvent(event);
    m_settling.keyReleased(event->isAutoRepeat());
}

void SettlingSlider::mousePressEvent(QMouseEvent *event)
{
    m_settling.setButtonDown(true);
    QSlider::mousePressEvent(event);
}

void SettlingSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing the handle sets the value it was dragged to.
    QSlider::mouseReleaseEvent(event);
    // In a release event buttons() no longer holds the released button, so with two held, letting
    // go of one does not settle yet.
    const bool down = event->buttons() != Qt::NoButton;
    m_settling.setButtonDown(down);
    if (!down)
        settle();
}

void SettlingSlider::focusOutEvent(QFocusEvent *event)
{
    QSlider::focusOutEvent(event);
    m_settling.keyReleased(false);
    settle();
}

void SettlingSlider::hideEvent(QHideEvent *event)
{
    QSlider::hideEvent(event);
    settle();
}
