#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installed applications' desktop entries (XDG_DATA_HOME and XDG_DATA_DIRS
// "applications" folders), to put an application id and a readable name on a window.
class DesktopEntries {
public:
    struct Entry {
        QString id;             // "org.gnome.TextEditor" for .../org.gnome.TextEditor.desktop
        QString name;           // Name in the user's language
        QString startupWMClass;
        QString program;        // file name of the Exec (or TryExec) program
        QString icon;           // Icon: a theme icon name, or an absolute file path
        bool noDisplay = false; // NoDisplay=true: not to be offered in lists of applications
    };

    // The folders searched, earlier ones first; by default the XDG ones.
    explicit DesktopEntries(QStringList folders = defaultFolders());
    static QStringList defaultFolders();

    // Finds the entry of a window from what it tells about itself, most specific first:
    // an explicit application id, the window class, then the program file name.
    std::optional<Entry> match(const QString &applicationId, const QString &wmInstance, const QString &wmClass,
                               const QString &program);

    // The entry whose displayed name is exactly `name`, else the one whose id is. Only
    // the entries already read are searched: the name never becomes part of a path.
    std::optional<Entry> find(const QString &name);
    // The entry of exactly this id.
    std::optional<Entry> entry(const QString &id);
    // Every application entry, earlier folders first (an id once only).
    QList<Entry> entries();
    QStringList folders() const { return m_folders; }

    // One entry parsed from the text of a desktop file; nothing for non-applications.
    static std::optional<Entry> parse(const QString &id, const QByteArray &text, const QStringList &languages);

private:
    void refreshIfChanged();

    QStringList m_folders;
    QList<QDateTime> m_stamps;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_byId;
    bool m_loaded = false;
};
