/*
 * Turns a tree of menu entries into Qt menus whose commands run through the router. makeMenuBar
 * takes the top-level submenus, makeMenu creates each menu and has fill add its children, and fill
 * calls makeMenu again for nested submenus, so the depth follows the tree.
 */
#include "MenuBuilder.h"

#include "CommandRouter.h"
#include "MenuIcons.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QMenu *makeMenu(const MenuEntry &entry, CommandRouter &router, QWidget *parent)
{
    auto *menu = new QMenu(MenuBuilder::actionText(entry.title), parent);
    menu->setIcon(MenuIcons::icon(entry.symbol));
    menu->setEnabled(entry.enabled);
    MenuBuilder::fill(menu, entry.children, router);
    return menu;
}

} // namespace

QString MenuBuilder::actionText(const QString &title)
{
    QString text = title;
    text.replace(u'&', QStringLiteral("&&"));
    // Qt shows what follows a tab as shortcut text, so "Copy\tAll" becomes "Copy All".
    text.replace(u'\t', u' ');
    return text;
}

void MenuBuilder::fill(QMenu *menu, const QList<MenuEntry> &entries, CommandRouter &router)
{
    for (const MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::submenu:
            menu->addMenu(makeMenu(entry, router, menu));
            break;
        case MenuEntry::Kind::label: {
            QAction *action = menu->addAction(actionText(entry.title));
            action->setEnabled(false);
            break;
        }
        case MenuEntry::Kind::command: {
            QAction *action = menu->addAction(MenuIcons::icon(entry.symbol), actionText(entry.title));
            action->setEnabled(entry.enabled);
            // Unset leaves a plain command; a value of false still makes it checkable, shown
            // unchecked.
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(*entry.checked);
            }
            if (!entry.keys.isEmpty()) {
                action->setShortcut(entry.keys);
                action->setShortcutContext(Qt::WindowShortcut);
            }
            // Copied, so the action does not depend on the entry list living on. The router is
            // held by reference, but as the connection's context its destruction also ends the
            // connection.
            const AppCommand command = entry.command;
            const QString argument = entry.argument;
            QObject::connect(action, &QAction::triggered, &router,
                             [&router, command, argument] { router.run(command, argument); });
            break;
        }
        }
    }
}

QMenuBar *MenuBuilder::makeMenuBar(const QList<MenuEntry> &entries, CommandRouter &router, QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    for (const MenuEntry &entry : entries) {
        // Only submenus reach the bar; top-level entries of another kind are passed over.
        if (entry.kind == MenuEntry::Kind::submenu)
            bar->addMenu(makeMenu(entry, router, bar));
    }
    return bar;
}
