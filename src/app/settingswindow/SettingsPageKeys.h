#pragma once

#include "commands/SettingsPage.h"

#include <QKeyCombination>

#include <optional>

// Which page a key press asks the settings window for, as a pure function of the key and
// of where the keyboard is. Anywhere in the window Ctrl+Page Down and Ctrl+Tab go to the
// next page and Ctrl+Page Up and Ctrl+Shift+Tab to the previous one, round the end; on
// the toolbar, whose current item is one Tab stop, the arrows go to the neighbouring item
// (Left and Up back, Right and Down on, stopping at the ends), Home to the first and End
// to the last. Any other key, or a move that stays where it is, asks for none.
class SettingsPageKeys {
public:
    static std::optional<SettingsPage> pageFor(QKeyCombination key, SettingsPage current, bool onToolbar);
    // The key sequences the window listens for anywhere (the Ctrl combinations above).
    static QList<QKeyCombination> windowKeys();
};
