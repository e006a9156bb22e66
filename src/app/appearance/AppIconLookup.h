#pragma once

#include "platform/x11/DesktopEntries.h"

#include <QHash>
#include <QIcon>
#include <QString>

// The icon of an application from the name stored as a clip's source: the installed
// desktop entry of that name (or id) gives the icon, through the icon theme. Every
// answer, a miss included, is remembered for the rest of the run.
//
// Source names can come from other machines through sync, so a name is only ever
// compared with the entries already read; one holding "/" or ".." is refused outright
// and never reaches the icon theme. Main thread only.
class AppIconLookup {
public:
    explicit AppIconLookup(QStringList desktopFolders = DesktopEntries::defaultFolders());

    // The running program's lookup.
    static QIcon icon(const QString &name);
    // Null when nothing is found.
    QIcon find(const QString &name);

    // Whether a source name may be looked up at all.
    static bool acceptable(const QString &name);
    // The icon an installed entry names in its Icon key: a file of this machine when
    // absolute, else a theme icon. Null when there is none.
    static QIcon entryIcon(const QString &iconName);

private:
    QIcon resolve(const QString &name);

    DesktopEntries m_entries;
    QHash<QString, QIcon> m_cache;
};
