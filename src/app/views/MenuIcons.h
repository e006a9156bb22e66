#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The menus name their icons by symbol ("doc.richtext", "gearshape"); this finds the
// nearest freedesktop icon of the desktop's theme for each.
class MenuIcons {
public:
    // The theme icon names tried for a symbol, best first; empty for an unknown one.
    static QStringList themeNames(const QString &symbol);
    // The first of those the theme has; a null icon when none (the entry still works).
    static QIcon icon(const QString &symbol);
};
