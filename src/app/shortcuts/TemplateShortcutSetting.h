#pragma once

#include "settings/KeyboardShortcut.h"

#include <QWidget>

#include <functional>
#include <optional>

class ShortcutControl;

// The shortcut row of one prompt template, whose hot key is optional: the button reads
// "无" without one; while recording, Esc cancels and Backspace or Delete removes it.
class TemplateShortcutSetting final : public QWidget {
    Q_OBJECT
public:
    // Asks the owner to take the new shortcut (none removes it); true when accepted.
    using Update = std::function<bool(const std::optional<KeyboardShortcut> &)>;

    TemplateShortcutSetting(const std::optional<KeyboardShortcut> &value, Update update, QWidget *parent = nullptr);

    std::optional<KeyboardShortcut> value() const { return m_value; }
    void setValue(const std::optional<KeyboardShortcut> &value);
    ShortcutControl *control() const { return m_control; }

private:
    std::optional<KeyboardShortcut> m_value;
    Update m_update;
    ShortcutControl *m_control = nullptr;
};
