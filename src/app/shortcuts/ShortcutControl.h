#pragma once

#include "shortcuts/ShortcutRecorder.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;

// The control of a shortcut row: a button with the current shortcut that, pressed,
// turns into a recorder until the row ends recording.
class ShortcutControl final : public QWidget {
    Q_OBJECT
public:
    ShortcutControl(const QString &toolTip, QWidget *parent = nullptr);

    // Every key pressed while recording, except Escape, which ends recording itself.
    std::function<void(const ShortcutRecorder::KeyPress &)> onKey;

    void setText(const QString &text);
    bool isRecording() const;
    void setRecording(bool recording);
    // Sounds the desktop's bell and reports the refusal; recording goes on.
    void refuse();
    // The rows' common rule for a recorded key: refused without Ctrl, Alt or Super
    // (Shift alone is not enough) or without characters; otherwise offered to `accept`.
    // Recording ends when it is accepted, else the bell sounds. Returns the accepted
    // shortcut.
    std::optional<KeyboardShortcut> offer(const ShortcutRecorder::KeyPress &press,
                                          const std::function<bool(const KeyboardShortcut &)> &accept);

    QPushButton *button() const { return m_button; }
    ShortcutRecorder *recorder() const { return m_recorder; }

Q_SIGNALS:
    void refused();

private:
    QPushButton *m_button = nullptr;
    ShortcutRecorder *m_recorder = nullptr;
    QStackedWidget *m_stack = nullptr;
};
