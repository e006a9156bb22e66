#pragma once

#include "platform/LoginItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The login start as the freedesktop desktops know it: a desktop entry "vastel.desktop"
// in the user's autostart folder ($XDG_CONFIG_HOME/autostart) that runs this program.
// Written 0600 and atomically, removed again when switched off. A desktop-wide entry of
// the same name (in $XDG_CONFIG_DIRS/autostart, put there by a package) is switched off
// the way the freedesktop autostart standard asks, with a user entry saying Hidden=true.
class XdgAutostartEntry final : public LoginItem {
public:
    static inline const QString fileName = QStringLiteral("vastel.desktop");

    // `program` is the executable the entry starts; the folders default to the XDG ones.
    explicit XdgAutostartEntry(QString program = defaultProgram(), QString userFolder = defaultUserFolder(),
                               QStringList systemFolders = defaultSystemFolders());

    static QString defaultProgram();
    static QString defaultUserFolder();
    static QStringList defaultSystemFolders();

    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

    QString userEntryPath() const;

    // The entry's text for `program`; none when the path holds a character that a
    // desktop entry cannot carry (a line break or another control character).
    static std::optional<QByteArray> entryText(const QString &program);
    // `argument` as one argument of an Exec line: quoted where it holds a reserved
    // character, with the quoting and the string escapes the desktop-entry standard asks for.
    static QString execArgument(const QString &argument);
    // Whether an entry's text leaves the program off at login (Hidden=true, or the
    // GNOME key X-GNOME-Autostart-enabled=false).
    static bool switchesOff(const QByteArray &entry);

private:
    // The desktop-wide entry that applies when the user has none.
    QString systemEntryPath() const;

    QString m_program;
    QString m_userFolder;
    QStringList m_systemFolders;
};
