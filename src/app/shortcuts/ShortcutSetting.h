#pragma once

#include "settings/KeyboardShortcut.h"

#include <QWidget>

#include <functional>

class ShortcutControl;

// The settings row of one hot-key slot: a caption and a button with the current
// shortcut. Pressing the button records the next combination; Esc cancels. A slot's
// shortcut can be replaced but never removed.
class ShortcutSetting final : public QWidget {
    Q_OBJECT
public:
    // Asks the owner to take the new shortcut; true when accepted.
    using Update = std::function<bool(const KeyboardShortcut &)>;

    ShortcutSetting(const QString &title, const KeyboardShortcut &value, Update update, QWidget *parent = nullptr);

    KeyboardShortcut value() const { return m_value; }
    // The owner's current shortcut, for example after it changed elsewhere.
    void setValue(const KeyboardShortcut &value);
    ShortcutControl *control() const { return m_control; }

private:
    KeyboardShortcut m_value;
    Update m_update;
    ShortcutControl *m_control = nullptr;
};
