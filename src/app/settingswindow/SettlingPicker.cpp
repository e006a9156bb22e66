#include "settingswindow/SettlingPicker.h"

#include <QKeyEvent>

SettlingPicker::SettlingPicker(QWidget *parent)
    : QComboBox(parent)
{
    connect(&m_settling, &KeyboardSettling::settled, this, [this] { Q_EMIT settled(currentIndex()); });
    // QComboBox reports a step of the closed pop-up as a choice, as it does a choice in
    // the list: only the steps wait.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_stepping) {
            m_settling.moved();
            return;
        }
        m_settling.forget();
        Q_EMIT settled(index);
    });
}

void SettlingPicker::settle()
{
    m_settling.settle();
}

void SettlingPicker::showPopup()
{
    // The list opens on the entry stepped to, which counts as chosen.
    settle();
    QComboBox::showPopup();
}

void SettlingPicker::keyPressEvent(QKeyEvent *event)
{
    m_settling.keyPressed();
    m_stepping = true;
    QComboBox::keyPressEvent(event);
    m_stepping = false;
}

void SettlingPicker::keyReleaseEvent(QKeyEvent *event)
{
    QComboBox::keyReleaseEvent(event);
    m_settling.keyReleased(event->isAutoRepeat());
}

void SettlingPicker::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    m_settling.keyReleased(false);
    // Opening the list takes the keyboard from the pop-up; it settled before opening.
    settle();
}

void SettlingPicker::hideEvent(QHideEvent *event)
{
    QComboBox::hideEvent(event);
    settle();
}
