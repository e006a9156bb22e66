/*
 * Holds the last finished reading of the desktop entries, an index by id and a cache of icons.
 * refresh() starts a reading, and its result replaces all three before changed() is sent, so
 * listeners find them in step.
 */
#include "appchooser/InstalledApplications.h"

#include "appearance/AppIconLookup.h"
#include "support/BackgroundWork.h"

InstalledApplications::InstalledApplications(ApplicationEntries &entries, QObject *parent)
    : QObject(parent)
    , m_source(entries)
{
}

void InstalledApplications::refresh()
{
    // Numbers this reading: if 1 finishes after 2 was started, 1 no longer equals m_generation and
    // its result is dropped.
    const quint64 generation = ++m_generation;
    inBackground<QList<ApplicationEntry>>(
        this, m_source.reading(),
        [this, generation](const QList<ApplicationEntry> &entries) {
            if (generation != m_generation)
                return;
            m_entries = entries;
            m_byId.clear();
            // Stores positions in m_entries, so both must be replaced together. Of entries with
            // the same id, the later one is found.
            for (qsizetype i = 0; i < m_entries.size(); ++i)
                m_byId.insert(m_entries.at(i).id, i);
            m_icons.clear();
            m_loaded = true;
            Q_EMIT changed();
        });
}

std::optional<ApplicationEntry> InstalledApplications::entry(const QString &id) const
{
    if (const auto found = m_byId.constFind(id); found != m_byId.constEnd())
        return m_entries.at(*found);
    return std::nullopt;
}

QIcon InstalledApplications::icon(const QString &id)
{
    if (const auto known = m_icons.constFind(id); known != m_icons.constEnd())
        return *known;
    const std::optional<ApplicationEntry> found = entry(id);
    const QIcon icon = found ? AppIconLookup::entryIcon(found->icon) : QIcon();
    // A null icon is remembered too, until the next reading clears the cache.
    m_icons.insert(id, icon);
    return icon;
}
