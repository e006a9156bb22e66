/*
 * Filters and sorts the installed entries into a list of its own and answers the roles that the
 * row delegate and a search need. reload() runs at construction and again after each reading.
 * Icons are left to the shared InstalledApplications, which caches them.
 */
#include "appchooser/InstalledApplicationsModel.h"

#include "appchooser/ApplicationRowDelegate.h"
#include "appchooser/InstalledApplications.h"
#include "settings/Localization.h"

#include <QCollator>

#include <algorithm>

InstalledApplicationsModel::InstalledApplicationsModel(InstalledApplications &applications, QSet<QString> marked,
                                                       QObject *parent)
    : QAbstractListModel(parent)
    , m_applications(applications)
    , m_marked(std::move(marked))
{
    reload();
    connect(&m_applications, &InstalledApplications::changed, this, &InstalledApplicationsModel::reload);
}

int InstalledApplicationsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant InstalledApplicationsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ApplicationEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.name;
    case Qt::DecorationRole:
        return m_applications.icon(entry.id);
    case Qt::ToolTipRole:
    case ApplicationRowDelegate::IdRole:
        return entry.id;
    case ApplicationRowDelegate::MarkRole:
        return m_marked.contains(entry.id) ? Localization::text("已忽略") : QString();
    case searchRole:
        // The line break keeps a match from running across both parts: with the name "Foo" and the
        // id "bar", "oob" finds nothing.
        return QString(entry.name + u'\n' + entry.id);
    default:
        return {};
    }
}

void InstalledApplicationsModel::reload()
{
    QList<ApplicationEntry> listed;
    for (const ApplicationEntry &entry : m_applications.entries()) {
        // Entries with a blank name are left out as well, since their row would show no name.
        if (!entry.noDisplay && !entry.name.trimmed().isEmpty())
            listed.append(entry);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares digits by value, so "App 2" comes before "App 10".
    collator.setNumericMode(true);
    std::stable_sort(listed.begin(), listed.end(), [&collator](const auto &a, const auto &b) {
        const int byName = collator.compare(a.name, b.name);
        // Applications of the same name are ordered by id, so their order does not depend on the
        // order they were read in.
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    beginResetModel();
    m_entries = listed;
    endResetModel();
}
