#pragma once

#include "settings/KeyboardShortcut.h"

#include <QWidget>

#include <functional>
#include <optional>

// Takes the keyboard while shown (grabbed from the whole desktop) and reports every key
// press, including those with Ctrl, Alt or Super held: while it is shown no menu
// accelerator, shortcut of its window or system-wide hot key fires. Going to another
// window or control is reported as Escape.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 170;
    static constexpr int preferredHeight = 26;

    // One key press as the shortcut rows judge it.
    struct KeyPress {
        quint32 keyCode = 0;   // macOS virtual key code; 0xffffffff for a key the table lacks
        quint64 modifiers = 0; // shift, control, option, command bits only
        QString characters;    // what the key gives with modifiers ignored; empty when none
        bool escape = false;
        bool deleteKey = false; // Backspace or Delete
    };

    explicit ShortcutRecorder(QWidget *parent = nullptr);

    std::function<void(const KeyPress &)> onKey;

    // The key press of a Qt key event.
    static KeyPress keyPress(const QKeyEvent *event);
    // The characters the key gives with modifiers ignored: the lower-case letter, the
    // digit or sign, a space, or the character the same key gives on macOS for keys
    // without a printable one (arrows, function keys, Return...), so that stored
    // shortcuts compare equal across systems. Empty for keys the table lacks.
    static QString charactersIgnoringModifiers(int qtKey, bool keypad);
    // What it shows while it records.
    static QString prompt();

    // At least the preferred width, and as wide as its prompt needs in the interface's
    // language ("Press a new key combination…" was cut at 170 pixels).
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont promptFont() const;
};
