/*
 * Turns menu entries into Qt menus, to any depth: fill() calls makeMenu() for a submenu, which
 * calls fill() again for the children. A chosen command entry calls the router's run() with the
 * command and argument copied from it, so the entry list need not outlive the menus.
 */
#include "commands/MenuBuilder.h"

#include "appearance/SymbolIcon.h"
#include "commands/CommandRouter.h"
#include "views/MenuAction.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

QMenu *makeMenu(const MenuEntry &entry, CommandRouter &router, QWidget *parent)
{
    auto *menu = new QMenu(MenuAction::actionText(MenuBuilder::shownTitle(entry.title)), parent);
    menu->setIcon(SymbolIcon::menuIcon(entry.symbol));
    menu->setEnabled(entry.enabled);
    MenuBuilder::fill(menu, entry.children, router);
    return menu;
}

} // namespace

QString MenuBuilder::shownTitle(const QString &title)
{
    QString text = title;
    return text.replace(u'\t', u' ');
}

void MenuBuilder::fill(QMenu *menu, const QList<MenuEntry> &entries, CommandRouter &router)
{
    for (const MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::submenu:
            // addMenu() does not take ownership of a QMenu, so the child gets `menu` as its
            // parent, which deletes it.
            menu->addMenu(makeMenu(entry, router, menu));
            break;
        case MenuEntry::Kind::label: {
            QAction *action = menu->addAction(MenuAction::actionText(shownTitle(entry.title)));
            action->setEnabled(false);
            break;
        }
        case MenuEntry::Kind::command: {
            const AppCommand command = entry.command;
            const QString argument = entry.argument;
            // Becomes null when the router is destroyed; entries of a menu that outlives it then
            // do nothing.
            const QPointer<CommandRouter> target(&router);
            const MenuAction piece{shownTitle(entry.title), entry.symbol, std::nullopt, [target, command, argument] {
                                       if (target)
                                           target->run(command, argument);
                                   }};
            QAction *action = piece.addTo(menu);
            // MainMenu::followFocus() reads the command back from here to find the Edit entries.
            action->setData(QVariant::fromValue(command));
            action->setEnabled(entry.enabled);
            // Tests whether a value is set, not the value: false still makes the entry checkable,
            // with its mark off.
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(*entry.checked);
            }
            if (!entry.keys.isEmpty()) {
                action->setShortcut(entry.keys);
                action->setShortcutContext(Qt::WindowShortcut);
            }
            break;
        }
        }
    }
}

QMenuBar *MenuBuilder::makeMenuBar(const QList<MenuEntry> &entries, CommandRouter &router, QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    for (const MenuEntry &entry : entries) {
        // Entries of other kinds have no place directly on the bar and are left out.
        if (entry.kind == MenuEntry::Kind::submenu)
            bar->addMenu(makeMenu(entry, router, bar));
    }
    return bar;
}
