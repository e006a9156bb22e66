#pragma once

#include "settingswindow/KeyboardSettling.h"

#include <QSlider>

// A slider whose value counts once the user has settled on it: a drag of the handle or
// a press on the groove when the mouse button is released, steps with the keys once the
// keys have rested for `restMilliseconds` or the slider loses the keyboard. The
// positions passed on the way are never reported, so a setting that removes something
// (the history's retention period) does not act on each of them; `sliderMoved` tells
// where the handle is meanwhile. `settled` may repeat the value already applied (a drag
// back to where it started); the receiver compares. Main thread only.
class SettlingSlider final : public QSlider {
    Q_OBJECT
public:
    static constexpr int restMilliseconds = KeyboardSettling::restMilliseconds;

    explicit SettlingSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Reports a value the user has moved to and that is not reported yet.
    void settle();

Q_SIGNALS:
    void settled(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KeyboardSettling m_settling;
};
