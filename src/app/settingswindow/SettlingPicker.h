#pragma once

#include "settingswindow/KeyboardSettling.h"

#include <QComboBox>

// A pop-up whose choice counts once the user has settled on it: an entry chosen in the
// open list (a click, or Return) at once; steps with the keys on the closed pop-up (the
// arrows, Home, End, typed letters) once the keys have rested for `restMilliseconds`,
// the pop-up loses the keyboard or its list is opened. The entries passed on the way are
// shown but never reported, so a setting that removes something (the history limit)
// does not act on each of them. `settled` may repeat the entry already applied (Up then
// Down); the receiver compares. Main thread only.
class SettlingPicker final : public QComboBox {
    Q_OBJECT
public:
    static constexpr int restMilliseconds = KeyboardSettling::restMilliseconds;

    explicit SettlingPicker(QWidget *parent = nullptr);

    // Reports an entry stepped to and not reported yet, now.
    void settle();
    void showPopup() override;

Q_SIGNALS:
    void settled(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KeyboardSettling m_settling;
    bool m_stepping = false;
};
