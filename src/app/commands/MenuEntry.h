#pragma once

#include "commands/AppCommand.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

// One row of a menu as the menus are specified, before any widget exists: the status
// menu and the main menu are lists of these, which tests read and MenuBuilder turns
// into Qt menus.
struct MenuEntry {
    enum class Kind {
        command,   // runs `command` with `argument`
        separator,
        submenu,   // opens `children`; runs nothing itself
        label,     // a title that runs nothing, shown disabled
    };

    Kind kind = Kind::command;
    // The title as shown, already in the interface language.
    QString title;
    // The icon by its symbol name ("doc.richtext"), drawn by SymbolIcon.
    QString symbol;
    AppCommand command = AppCommand::quit;
    // The template id of runPrompt, the clip id of copyRecent.
    QString argument;
    bool enabled = true;
    // Set for an entry that shows a check mark: whether the mark is on.
    std::optional<bool> checked;
    // The keys that run the entry while one of the program's windows is active.
    QKeySequence keys;
    QList<MenuEntry> children;

    static MenuEntry separator()
    {
        MenuEntry entry;
        entry.kind = Kind::separator;
        return entry;
    }
};
