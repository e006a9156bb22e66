#pragma once

#include <QDialog>
#include <QSet>

class InstalledApplications;
class InstalledApplicationsModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;

// Picks one installed application: a search field over the list of installed
// applications (name, icon, id), "添加" to take the selected one, "取消". Applications
// in `marked` (already ignored) are noted as such and can still be picked. The list
// fills when the installed applications have been read.
class ApplicationChooserDialog final : public QDialog {
    Q_OBJECT
public:
    ApplicationChooserDialog(InstalledApplications &applications, const QSet<QString> &marked,
                             QWidget *parent = nullptr);

    // The id of the selected application; empty when none is.
    QString chosenID() const;

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }
    QLabel *placeholder() const { return m_placeholder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showListState();

    InstalledApplications &m_applications;
    InstalledApplicationsModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_placeholder = nullptr;
    QPushButton *m_add = nullptr;
    QString m_keptID;
};
