/*
 * Turns a title, symbol, role and callback into a menu action or a push button. addEntry looks up
 * the interface text and goes through addTo; both forms double "&" in the title and carry the
 * role's name as a property.
 */
#include "views/MenuAction.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "settings/Localization.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

QAction *MenuAction::addEntry(QMenu *menu, const char *title, const char *symbol, std::function<void()> action,
                              bool enabled, std::optional<Role> role)
{
    QAction *added = MenuAction{Localization::text(title), QString::fromLatin1(symbol), role, std::move(action)}.addTo(menu);
    added->setEnabled(enabled);
    return added;
}

QString MenuAction::actionText(const QString &title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

const char *MenuAction::roleName(Role role)
{
    return role == Role::destructive ? "destructive" : "cancel";
}

QAction *MenuAction::addTo(QMenu *menu) const
{
    QAction *entry = menu->addAction(SymbolIcon::menuIcon(symbol), actionText(title));
    // Set per action, so the icon shows even where menu icons are off by default.
    entry->setIconVisibleInMenu(true);
    if (role)
        entry->setProperty("buttonRole", QString::fromLatin1(roleName(*role)));
    // A copy, so the entry can outlive this object: addEntry calls addTo on a temporary.
    const std::function<void()> run = action;
    QObject::connect(entry, &QAction::triggered, entry, [run] {
        // Calling an empty std::function would throw.
        if (run)
            run();
    });
    return entry;
}

QPushButton *MenuAction::makeButton(QWidget *parent) const
{
    auto *button = new QPushButton(SymbolIcon::icon(symbol), actionText(title), parent);
    // Otherwise a QDialog around it could make this the button that Return presses.
    button->setAutoDefault(false);
    if (role) {
        button->setProperty("buttonRole", QString::fromLatin1(roleName(*role)));
        if (*role == Role::destructive)
            SystemColor::tint(button, QPalette::ButtonText, &SystemColor::destructive);
    }
    const std::function<void()> run = action;
    QObject::connect(button, &QPushButton::clicked, button, [run] {
        if (run)
            run();
    });
    return button;
}
