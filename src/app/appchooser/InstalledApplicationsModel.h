#pragma once

#include "platform/ApplicationEntries.h"

#include <QAbstractListModel>
#include <QSet>

class InstalledApplications;

// The applications a user can pick from: every installed desktop entry that asks to be
// listed (not NoDisplay), sorted by name, each with its icon and id; those in `marked`
// (already ignored) carry a short note. Follows the installed applications as they are
// read.
class InstalledApplicationsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // The text a search matches: the name and the id.
    static constexpr int searchRole = Qt::UserRole + 20;

    InstalledApplicationsModel(InstalledApplications &applications, QSet<QString> marked, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void reload();

    InstalledApplications &m_applications;
    QSet<QString> m_marked;
    QList<ApplicationEntry> m_entries;
};
