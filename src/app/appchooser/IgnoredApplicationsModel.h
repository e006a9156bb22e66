#pragma once

#include <QAbstractListModel>
#include <QStringList>

class AppPreferences;
class InstalledApplications;

// The ignored applications as a list: the preference's ids sorted as text, each shown
// with the name and icon of its installed desktop entry (the id itself and no icon for
// one that is not installed), and the one the user selected marked. Follows the
// preference and the installed applications as they change.
class IgnoredApplicationsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    IgnoredApplicationsModel(AppPreferences &preferences, InstalledApplications &applications,
                             QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QStringList ids() const { return m_ids; }
    // Nothing selected when empty.
    QString selectedID() const { return m_selected; }
    void setSelectedID(const QString &id);
    // The name shown for an id: its entry's name, else the id.
    QString name(const QString &id) const;

Q_SIGNALS:
    void selectionChanged();

private:
    void reload();

    AppPreferences &m_preferences;
    InstalledApplications &m_applications;
    QStringList m_ids;
    QString m_selected;
};
