#pragma once

#include "platform/ApplicationEntries.h"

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
//
// The running program's lookup reads the entries the application delegate installs at
// start; before that (and in tests that install none) only the icon theme is asked.
class AppIconLookup {
public:
    // Without `entries` only the icon theme is asked. `entries` outlives the lookup.
    explicit AppIconLookup(ApplicationEntries *entries);

    // The running program's lookup.
    static QIcon icon(const QString &name);
    // The entries the running program's lookup reads from now on (null: none), each
    // answer found before forgotten; `entries` outlives its use here.
    static void install(ApplicationEntries *entries);
    // Null when nothing is found.
    QIcon find(const QString &name);

    // Whether a source name may be looked up at all.
    static bool acceptable(const QString &name);
    // The icon an installed entry names in its Icon key: a file of this machine when
    // absolute, else a theme icon. Null when there is none.
    static QIcon entryIcon(const QString &iconName);

private:
    QIcon resolve(const QString &name);

    ApplicationEntries *m_entries;
    QHash<QString, QIcon> m_cache;
};
