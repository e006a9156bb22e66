#pragma once

#include "commands/MenuEntry.h"

#include <QList>

class CommandRouter;

// The main menu: the application menu (About, Settings Ctrl+, and Quit Ctrl+Q) and the
// Edit menu (undo, cut, copy, paste, select all), whose entries act on the text field
// that has the keyboard.
class MainMenuModel {
public:
    static QList<MenuEntry> make(const CommandRouter &router);
};
