#pragma once

#include "platform/ApplicationEntries.h"

#include <QHash>
#include <QIcon>
#include <QObject>

#include <optional>

// The applications installed on this computer, from their desktop entries, for the
// settings that name applications (the ignored applications and their chooser). The
// entries are read on the thread pool; changed() announces each finished reading, and
// a reading overtaken by a newer one is dropped. Names and icons of ids nobody has
// installed are simply missing.
//
// Main thread only.
class InstalledApplications final : public QObject {
    Q_OBJECT
public:
    // `entries` outlives this.
    explicit InstalledApplications(ApplicationEntries &entries, QObject *parent = nullptr);

    // Reads the entries anew in the background (an application installed meanwhile
    // appears).
    void refresh();
    // Whether a reading has finished.
    bool isLoaded() const { return m_loaded; }
    // Every application entry of the last reading, hidden ones (NoDisplay) included.
    const QList<ApplicationEntry> &entries() const { return m_entries; }
    std::optional<ApplicationEntry> entry(const QString &id) const;
    // The icon the entry of `id` names; null when there is no entry or no such icon.
    QIcon icon(const QString &id);

Q_SIGNALS:
    void changed();

private:
    ApplicationEntries &m_source;
    QList<ApplicationEntry> m_entries;
    QHash<QString, qsizetype> m_byId;
    QHash<QString, QIcon> m_icons;
    quint64 m_generation = 0;
    bool m_loaded = false;
};
