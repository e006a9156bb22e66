#pragma once

#include "clips/ClipItem.h"
#include "commands/MenuEntry.h"

#include <QList>
#include <QString>

class CommandRouter;
class GlobalShortcuts;

// The status menu's content, built afresh each time the menu opens so that it shows
// the current hot keys, prompt templates, recent clips and recording state. Titles of
// commands with a hot key end in three spaces and the key ("转换为 Word   Ctrl+Alt+Super+W").
// No entry has keys of its own. Commands whose component is not there yet are disabled.
class StatusMenuModel {
public:
    // How many recent clips the menu lists, and the longest title it shows whole.
    static constexpr int recentCount = 5;
    static constexpr int recentTitleLength = 22;

    static QList<MenuEntry> make(const CommandRouter &router, const GlobalShortcuts &shortcuts);

    // The entries of the recent-clip submenu: the newest clips by creation time (pins,
    // favourites and groups play no part), each copying its clip.
    static QList<MenuEntry> recentClips(const QList<ClipItem> &items);
    // A title longer than 22 user-perceived characters cut to its first 21 and "…".
    static QString shortTitle(const QString &title);
    // The icon of a recent clip: Markdown text first, else by capture type.
    static QString symbol(const ClipItem &item);
};
