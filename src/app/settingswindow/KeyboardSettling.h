#pragma once

#include <QObject>
#include <QTimer>

// When a value moved by the user counts, for a control whose passing values must not
// act (each retention period or history limit passed on the way would delete clips):
// steps with the keys once the keys have rested for `restMilliseconds`, a held button
// once it is let go, and at once when the owner says so (the control loses the
// keyboard, or a choice was made at once). The owning control reports each event; one
// `settled` follows each run of moves. Main thread only.
class KeyboardSettling final : public QObject {
    Q_OBJECT
public:
    static constexpr int restMilliseconds = 600;

    explicit KeyboardSettling(QObject *parent = nullptr);

    // The value moved and is not reported yet.
    void moved();
    void keyPressed();
    // An auto-repeated key comes as release and press while it stays down.
    void keyReleased(bool autoRepeat);
    void setButtonDown(bool down);
    // Reports a move not reported yet, now.
    void settle();
    // Forgets a move not reported yet (the value was reported another way).
    void forget();

Q_SIGNALS:
    void settled();

private:
    void waitForRest();

    QTimer m_rest;
    bool m_unsettled = false;
    bool m_keyDown = false;
    bool m_buttonDown = false;
};
