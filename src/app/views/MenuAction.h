#pragma once

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QObject;
class QPushButton;
class QWidget;

// One entry of a menu or context menu: a title shown as given, a symbol, an optional
// role and what choosing it does.
struct MenuAction {
    enum class Role { destructive, cancel };

    // Shown verbatim: callers pass text that is already localised, and "&" is not a
    // mnemonic marker here.
    QString title;
    // The symbol name of its icon (see SymbolIcon).
    QString symbol;
    std::optional<Role> role;
    std::function<void()> action;

    // Adds the entry to `menu`; returns the action made for it. A destructive entry
    // carries the role as its "buttonRole" property, and the platform styles what it can.
    QAction *addTo(QMenu *menu) const;
    // The entry as a push button.
    QPushButton *makeButton(QWidget *parent) const;

    // The title as Qt action text: every "&" doubled so that it shows as itself.
    static QString actionText(const QString &title);
    // Adds the entry whose interface text is `title` (looked up in the interface
    // language) and whose symbol is `symbol` to `menu`, enabled or not; returns its action.
    static QAction *addEntry(QMenu *menu, const char *title, const char *symbol, std::function<void()> action,
                             bool enabled = true, std::optional<Role> role = std::nullopt);
    static const char *roleName(Role role);
};
