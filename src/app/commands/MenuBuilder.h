#pragma once

#include "commands/MenuEntry.h"

#include <QList>
#include <QString>

class CommandRouter;
class QMenu;
class QMenuBar;
class QWidget;

// Turns menu entries into Qt menus whose chosen entries run through the router.
class MenuBuilder {
public:
    // Appends the entries to `menu`; submenus become child menus of it.
    static void fill(QMenu *menu, const QList<MenuEntry> &entries, CommandRouter &router);
    // A menu bar with one menu per submenu entry.
    static QMenuBar *makeMenuBar(const QList<MenuEntry> &entries, CommandRouter &router, QWidget *parent = nullptr);
    // A title as given to the shared menu pieces: a tab would start Qt's shortcut
    // column, so it shows as a space.
    static QString shownTitle(const QString &title);
};
