/*
 * Gathers a run of moves into one `settled`. Each event changes one flag and passes through
 * waitForRest, which starts the single-shot timer over or holds it back; its timeout and the
 * owner's own call both end in settle.
 */
#include "settingswindow/KeyboardSettling.h"

KeyboardSettling::KeyboardSettling(QObject *parent)
    : QObject(parent)
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(restMilliseconds);
    connect(&m_rest, &QTimer::timeout, this, &KeyboardSettling::settle);
}

void KeyboardSettling::moved()
{
    m_unsettled = true;
    waitForRest();
}

void KeyboardSettling::keyPressed()
{
    m_keyDown = true;
    waitForRest();
}

void KeyboardSettling::keyReleased(bool autoRepeat)
{
    if (!autoRepeat)
        m_keyDown = false;
    waitForRest();
}

void KeyboardSettling::setButtonDown(bool down)
{
    m_buttonDown = down;
    waitForRest();
}

void KeyboardSettling::settle()
{
    m_rest.stop();
    if (!m_unsettled)
        return;
    // Cleared before the signal, so a slot that calls settle again emits nothing twice.
    m_unsettled = false;
    Q_EMIT settled();
}

void KeyboardSettling::forget()
{
    m_rest.stop();
    m_unsettled = false;
}

void KeyboardSettling::waitForRest()
{
    // A held key or button is not a rest (auto-repeat, a press held on the groove).
    if (m_keyDown || m_buttonDown)
        m_rest.stop();
    else if (m_unsettled)
        m_rest.start();
}
