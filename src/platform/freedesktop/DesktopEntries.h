#pragma once

#include "platform/ApplicationEntries.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installed applications' desktop entries (XDG_DATA_HOME and XDG_DATA_DIRS
// "applications" folders), to put an application id and a readable name on a window.
class DesktopEntries final : public ApplicationEntries {
public:
    using Entry = ApplicationEntry;

    // The folders searched, earlier ones first; by default the XDG ones.
    explicit DesktopEntries(QStringList folders = defaultFolders());
    static QStringList defaultFolders();

    // Finds the entry of a window from what it tells about itself, most specific first:
    // an explicit application id, the window class, then the program file name.
    std::optional<Entry> match(const QString &applicationId, const QString &wmInstance, const QString &wmClass,
                               const QString &program);

    // The entry whose displayed name is exactly `name`, else the one whose id is. Only
    // the entries already read are searched: the name never becomes part of a path.
    std::optional<Entry> find(const QString &name) override;
    // A reading of its own of the same folders.
    std::function<QList<Entry>()> reading() const override;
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
