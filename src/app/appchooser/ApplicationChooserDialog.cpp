/*
 * Lets the user search the installed applications and pick one. Rows run from
 * InstalledApplicationsModel through a filtering proxy into the list; typing changes the proxy's
 * filter, and chosenID() reads the pick from the list's selection. It is stored apart, in
 * m_keptID, only while the model resets. showListState() runs after a change of the search text,
 * the selection or the model and brings the placeholder and the add button into line.
 */
#include "appchooser/ApplicationChooserDialog.h"

#include "appchooser/ApplicationRowDelegate.h"
#include "appchooser/InstalledApplications.h"
#include "appchooser/InstalledApplicationsModel.h"
#include "settings/Localization.h"
#include "views/PreferenceNote.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

ApplicationChooserDialog::ApplicationChooserDialog(InstalledApplications &applications, const QSet<QString> &marked,
                                                   QWidget *parent)
    : QDialog(parent)
    , m_applications(applications)
{
    setWindowTitle(Localization::text("选择要忽略的应用"));
    resize(420, 480);

    m_model = new InstalledApplicationsModel(applications, marked, this);
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    m_filter->setFilterRole(InstalledApplicationsModel::searchRole);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(Localization::text("搜索应用"));
    m_search->setAccessibleName(Localization::text("搜索应用"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);

    m_list = new QListView(this);
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new ApplicationRowDelegate({40, 28, false}, m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setAccessibleName(Localization::text("已安装的应用"));

    m_placeholder = new PreferenceNote(QString(), this);
    m_placeholder->setAlignment(Qt::AlignCenter);

    auto *buttons = new QDialogButtonBox(this);
    m_add = buttons->addButton(Localization::text("添加"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Localization::text("取消"), QDialogButtonBox::RejectRole);
    // Enter in the search field presses this button, and does nothing while it is disabled.
    m_add->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_placeholder);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Trimming keeps stray spaces from spoiling a match, and a fixed string takes characters
        // such as . or * literally. An empty text lets all rows through.
        m_filter->setFilterFixedString(text.trimmed());
        showListState();
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &) { accept(); });
    // Must follow setModel(), which gives the list a new selection model.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ApplicationChooserDialog::showListState);
    // A fresh reading of the installed applications keeps the one the user selected.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_keptID = chosenID(); });
    // Slots run in the order they were connected. The proxy connected in setSourceModel(), so its
    // rows are already rebuilt when they are searched here.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const QString kept = std::exchange(m_keptID, QString());
        // An application that is gone, or that the filter hides, is not found, and nothing is
        // selected again.
        for (int row = 0; !kept.isEmpty() && row < m_filter->rowCount(); ++row) {
            const QModelIndex index = m_filter->index(row, 0);
            if (index.data(ApplicationRowDelegate::IdRole).toString() == kept) {
                m_list->setCurrentIndex(index);
                break;
            }
        }
        // The selection model drops its selection on a reset without sending selectionChanged, so
        // the state is refreshed by hand.
        showListState();
    });
    showListState();
    m_search->setFocus();
}

// Empty when nothing is selected; the add button is enabled by this test.
QString ApplicationChooserDialog::chosenID() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data(ApplicationRowDelegate::IdRole).toString();
}

// Selecting the first match sends selectionChanged, which calls this method again from within. The
// inner call finds a choice and selects nothing more, so it ends there.
void ApplicationChooserDialog::showListState()
{
    // The first match is taken when the search leaves nothing selected, so that typing
    // a name and pressing Enter adds it.
    if (chosenID().isEmpty() && m_filter->rowCount() > 0 && !m_search->text().trimmed().isEmpty())
        m_list->setCurrentIndex(m_filter->index(0, 0));
    QString state;
    // Tested before the row count: until the applications are loaded, an empty list does not mean
    // that none was found.
    if (!m_applications.isLoaded())
        state = Localization::text("正在读取已安装的应用…");
    else if (m_filter->rowCount() == 0)
        state = Localization::text("没有找到应用。");
    m_placeholder->setText(state);
    m_placeholder->setVisible(!state.isEmpty());
    m_add->setEnabled(!chosenID().isEmpty());
}

// Up, Down and the page keys go to the list and are kept from the field. Letters, Left and Right
// stay with the field, so the text can still be edited.
bool ApplicationChooserDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow keys move through the list while the search field keeps the keyboard.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
