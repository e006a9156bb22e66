#include "settingswindow/SettlingSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>

SettlingSlider::SettlingSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    // A dragged handle changes the value only when it is let go.
    setTracking(false);
    m_rest.setSingleShot(true);
    m_rest.setInterval(restMilliseconds);
    connect(&m_rest, &QTimer::timeout, this, &SettlingSlider::settle);
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        m_unsettled = true;
        waitForRest();
    });
}

void SettlingSlider::settle()
{
    m_rest.stop();
    if (!m_unsettled)
        return;
    m_unsettled = false;
    Q_EMIT settled(value());
}

void SettlingSlider::waitForRest()
{
    // A held key or button is not a rest (auto-repeat, a press held on the groove).
    if (m_keyDown || m_buttonDown)
        m_rest.stop();
    else if (m_unsettled)
        m_rest.start();
}

void SettlingSlider::keyPressEvent(QKeyEvent *event)
{
    m_keyDown = true;
    QSlider::keyPressEvent(event);
    waitForRest();
}

void SettlingSlider::keyReleaseEvent(QKeyEvent *event)
{
    // An auto-repeated key comes as release and press while it stays down.
    if (!event->isAutoRepeat())
        m_keyDown = false;
    QSlider::keyReleaseEvent(event);
    waitForRest();
}

void SettlingSlider::mousePressEvent(QMouseEvent *event)
{
    m_buttonDown = true;
    QSlider::mousePressEvent(event);
    waitForRest();
}

void SettlingSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing the handle sets the value it was dragged to.
    QSlider::mouseReleaseEvent(event);
    m_buttonDown = event->buttons() != Qt::NoButton;
    if (!m_buttonDown)
        settle();
}

void SettlingSlider::focusOutEvent(QFocusEvent *event)
{
    m_keyDown = false;
    QSlider::focusOutEvent(event);
    settle();
}

void SettlingSlider::hideEvent(QHideEvent *event)
{
    QSlider::hideEvent(event);
    settle();
}
