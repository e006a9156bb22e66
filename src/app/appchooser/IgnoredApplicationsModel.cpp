/*
 * Lists the ignored ids from the preference and looks up their names and icons when a view asks. A
 * change of the preference rebuilds the list through reload(), while a new reading of the
 * installed applications merely repaints the rows, since the ids stay the same. The selection is
 * held as an id rather than a row, so it survives a reload that moves it.
 */
#include "appchooser/IgnoredApplicationsModel.h"

#include "appchooser/ApplicationRowDelegate.h"
#include "appchooser/InstalledApplications.h"
#include "store/AppPreferences.h"

#include <algorithm>

IgnoredApplicationsModel::IgnoredApplicationsModel(AppPreferences &preferences, InstalledApplications &applications,
                                                   QObject *parent)
    : QAbstractListModel(parent)
    , m_preferences(preferences)
    , m_applications(applications)
{
    reload();
    connect(&m_preferences, &AppPreferences::ignoredAppsChanged, this, &IgnoredApplicationsModel::reload);
    connect(&m_applications, &InstalledApplications::changed, this, [this] {
        // With no rows the last index would be built from row -1.
        if (!m_ids.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
    });
}

int IgnoredApplicationsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QString IgnoredApplicationsModel::name(const QString &id) const
{
    const auto entry = m_applications.entry(id);
    // An entry whose name is blank counts as having none, so the row still shows something.
    return entry && !entry->name.trimmed().isEmpty() ? entry->name : id;
}

QVariant IgnoredApplicationsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const QString &id = m_ids.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return name(id);
    case Qt::DecorationRole:
        return m_applications.icon(id);
    case Qt::ToolTipRole:
    case ApplicationRowDelegate::IdRole:
        return id;
    case ApplicationRowDelegate::SelectedRole:
        return id == m_selected;
    default:
        return {};
    }
}

void IgnoredApplicationsModel::setSelectedID(const QString &id)
{
    if (id == m_selected)
        return;
    // Either position is -1 when that id is empty or not in the list, and then there is no row to
    // repaint. selectionChanged() is still sent.
    const qsizetype before = m_ids.indexOf(m_selected);
    m_selected = id;
    const qsizetype after = m_ids.indexOf(m_selected);
    for (const qsizetype row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(int(row)), index(int(row)), {ApplicationRowDelegate::SelectedRole});
    }
    Q_EMIT selectionChanged();
}

void IgnoredApplicationsModel::reload()
{
    const QSet<QString> ids = m_preferences.ignoredBundleIDs();
    QStringList sorted(ids.begin(), ids.end());
    // By id, as text, not by the name shown.
    std::sort(sorted.begin(), sorted.end());
    // The list is swapped within the reset, and the selection is checked after it, so
    // setSelectedID() looks for rows in the new list.
    beginResetModel();
    m_ids = sorted;
    endResetModel();
    // A selected application that left the list (removed elsewhere) is no longer selected.
    if (!m_selected.isEmpty() && !m_ids.contains(m_selected))
        setSelectedID(QString());
}
