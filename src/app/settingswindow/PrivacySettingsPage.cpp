/*
 * Shows where the history is kept and lets the user edit the list of ignored applications. Edits
 * go round in one direction: the buttons and the chooser change the preferences, the model built
 * on those preferences feeds the list view, and the model's signals lead to showList(), which sets
 * the list's height and the remove button. The selected application is held by the model, not by
 * the view. The storage text is separate and is rebuilt by showStorage() when sync or its folder
 * changes.
 */
#include "settingswindow/PrivacySettingsPage.h"

#include "appchooser/ApplicationChooserDialog.h"
#include "appchooser/ApplicationRowDelegate.h"
#include "appchooser/IgnoredApplicationsModel.h"
#include "appchooser/InstalledApplications.h"
#include "appearance/SymbolIcon.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "support/AppPaths.h"
#include "support/PathText.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/RoundedListBox.h"
#include "views/SettingsPageParts.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both by the delegate that draws a row and by showList() for the height of the list; the two
// must agree or rows are cut off.
constexpr int rowHeight = 58;

// The button shows only a symbol, so the tool tip and the accessible name have to say what it
// does.
QToolButton *barButton(const QString &symbol, const QString &toolTip, const QString &accessibleName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(30, 26);
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    return button;
}

// An id is stored as one line of a line-separated list and compared with what the
// desktop reports; anything that would not survive that is no usable id.
bool storableID(const QString &id)
{
    if (id.trimmed().isEmpty())
        return false;
    for (const QChar c : id) {
        // A line feed is a control character and U+2028 a line separator, so either would split
        // one id into two entries. Ordinary spaces inside an id are allowed.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

} // namespace

PrivacySettingsPage::PrivacySettingsPage(AppPreferences &preferences, InstalledApplications &applications,
                                         QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_applications(applications)
{
    QVBoxLayout *page = SettingsPageParts::pageColumn(this);

    auto *storageRow = new PreferenceRow(Localization::text("本地存储"), this);
    m_storage = new PreferenceNote(QString(), storageRow);
    m_storage->setObjectName(QStringLiteral("storageNote"));
    storageRow->addContent(m_storage);
    storageRow->addContent(new PreferenceNote(
        Localization::text("系统钥匙环里只存放你填写的 API 密钥，应用不读取其中的其他内容。被标记为私密的剪贴板内容"
                           "（例如密码管理器复制的密码）不会被读取或转换。"),
        storageRow));
    page->addWidget(storageRow);

    auto *ignoreRow = new PreferenceRow(Localization::text("忽略应用"), this);
    auto *column = new QWidget(ignoreRow);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    m_listBox = new RoundedListBox(12, false, column);
    m_listBox->setObjectName(QStringLiteral("ignoredApplications"));
    m_listBox->rows()->setContentsMargins(10, 0, 10, 0);
    m_model = new IgnoredApplicationsModel(m_preferences, m_applications, this);
    m_list = new QListView(m_listBox);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ApplicationRowDelegate({rowHeight, 38, true}, m_list));
    // The view's own selection is off because the model keeps the selected id. Clicks and
    // activations are passed to it below.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is made as tall as its rows in showList(), so it has nothing to scroll itself.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(Localization::text("忽略应用"));
    // Lets eventFilter() see when the list receives the keyboard focus.
    m_list->installEventFilter(this);
    m_listBox->rows()->addWidget(m_list);
    stack->addWidget(m_listBox);

    auto *bar = new RoundedListBox(10, false, column);
    bar->setObjectName(QStringLiteral("ignoredApplicationButtons"));
    bar->setFixedHeight(40);
    auto *barLine = new QHBoxLayout;
    barLine->setContentsMargins(8, 0, 8, 0);
    barLine->setSpacing(0);
    m_add = barButton(QStringLiteral("plus"), Localization::text("添加要忽略的应用"), Localization::text("添加忽略应用"), bar);
    m_add->setObjectName(QStringLiteral("addIgnoredApp"));
    barLine->addWidget(m_add);
    auto *divider = new QFrame(bar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(18);
    barLine->addWidget(divider);
    m_remove = barButton(QStringLiteral("minus"), Localization::text("移除选中的应用"),
                         Localization::text("移除选中的忽略应用"), bar);
    barLine->addWidget(m_remove);
    barLine->addStretch(1);
    bar->rows()->addLayout(barLine);
    stack->addWidget(bar);

    stack->addWidget(new PreferenceNote(Localization::text("添加后，该应用在前台时不会读取或保存剪贴板内容。"), column));
    m_error = SettingsPageParts::warningLine(11, column);
    m_error->setObjectName(QStringLiteral("ignoredAppError"));
    stack->addWidget(m_error);
    SettingsPageParts::fillRowWidth(column);
    ignoreRow->addContent(column);
    page->addWidget(ignoreRow);
    page->addStretch(1);

    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { m_model->setSelectedID(index.data(ApplicationRowDelegate::IdRole).toString()); });
    // Activation covers the keyboard, where Enter on the current row selects it. When a mouse
    // click also activates, the same id is set twice, with the same result.
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex &index) { m_model->setSelectedID(index.data(ApplicationRowDelegate::IdRole).toString()); });
    connect(m_add, &QToolButton::clicked, this, &PrivacySettingsPage::chooseApplicationToIgnore);
    connect(m_remove, &QToolButton::clicked, this, &PrivacySettingsPage::removeSelected);
    connect(m_model, &IgnoredApplicationsModel::selectionChanged, this, &PrivacySettingsPage::showList);
    // Of the model's signals about rows only the reset is connected, so a model that inserted or
    // removed single rows would leave the list at its old height.
    connect(m_model, &QAbstractItemModel::modelReset, this, &PrivacySettingsPage::showList);
    connect(&m_preferences, &AppPreferences::iCloudSyncChanged, this, &PrivacySettingsPage::showStorage);
    connect(&m_preferences, &AppPreferences::syncFolderChanged, this, &PrivacySettingsPage::showStorage);
    showList();
    showStorage();
    // Names and icons come in once the installed applications have been read.
    m_applications.refresh();
}

// Depends only on its arguments. A folder made of spaces counts as not chosen: with sync on and "
// " the text says that no folder has been selected yet.
QString PrivacySettingsPage::storageText(const QString &historyFile, bool syncOn, const QString &syncFolder)
{
    const QString local = Localization::format("历史记录以 JSON 文件保存在这台电脑上（%@），只有当前用户可以读写，但没有加密。",
                                               PathText::shown(historyFile));
    QString synced;
    if (!syncOn)
        synced = Localization::text("同步关闭时，历史只保存在这台电脑上。");
    else if (syncFolder.trimmed().isEmpty())
        synced = Localization::text("同步已开启，但还没有选择同步文件夹。");
    else
        synced = Localization::format("同步已开启：同一份历史也保存在同步文件夹 %@ 里的 Vastel/history.json，并由同步工具传到你的其他电脑。",
                                      PathText::shown(syncFolder));
    return Localization::sentences({local, synced});
}

void PrivacySettingsPage::chooseApplicationToIgnore()
{
    // Only one chooser is open at a time; asking again brings the open one to the front.
    if (m_chooser && m_chooser->isVisible()) {
        m_chooser->raise();
        m_chooser->activateWindow();
        return;
    }
    m_chooser = new ApplicationChooserDialog(m_applications, m_preferences.ignoredBundleIDs(), this);
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_applications.refresh();
    // The handler keeps its own copy of the pointer, so it asks the dialog that was accepted,
    // whatever m_chooser points to by then.
    connect(m_chooser, &QDialog::accepted, this, [this, chooser = m_chooser] {
        const QString id = chooser->chosenID();
        // Accepting without a chosen application does nothing and shows no warning.
        if (!id.isEmpty())
            addIgnored(id);
    });
    // Returns at once instead of waiting for the dialog; the choice arrives through the accepted
    // handler, which must therefore be connected first.
    m_chooser->open();
}

ApplicationChooserDialog *PrivacySettingsPage::chooser() const
{
    return m_chooser;
}

void PrivacySettingsPage::addIgnored(const QString &id)
{
    if (!storableID(id)) {
        SettingsPageParts::showWarning(m_error, Localization::text("无法读取此应用的标识符。"));
        return;
    }
    m_preferences.addCustomIgnoredApp(id);
    // An empty text clears the warning left by an earlier failed attempt.
    SettingsPageParts::showWarning(m_error, QString());
}

void PrivacySettingsPage::removeSelected()
{
    // The id is copied before the preferences change, since that change can reach the model the id
    // came from.
    const QString selected = m_model->selectedID();
    if (selected.isEmpty())
        return;
    m_preferences.removeCustomIgnoredApp(selected);
    // An id that is no longer in the list must not stay selected. Clearing it also lets showList()
    // disable the remove button.
    m_model->setSelectedID(QString());
}

void PrivacySettingsPage::showList()
{
    const int rows = m_model->rowCount();
    // Three applications give 3 * 58 = 174 pixels. With none the whole box is hidden, so no empty
    // frame is left above the buttons.
    m_list->setFixedHeight(rows * rowHeight);
    m_listBox->setVisible(rows > 0);
    m_remove->setEnabled(!m_model->selectedID().isEmpty());
}

void PrivacySettingsPage::showStorage()
{
    const QString folder = AppPaths::dataDirectory();
    // Without a data directory the usual path is shown instead; it is used for this text only and
    // no file is opened here.
    const QString history = folder.isEmpty() ? QStringLiteral("~/.local/share/Vastel/history.json")
                                             : QDir(folder).filePath(QStringLiteral("history.json"));
    m_storage->setText(storageText(history, m_preferences.iCloudSync(), m_preferences.syncFolder()));
}

bool PrivacySettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    // With no current row the arrow keys and Enter would have no starting point, so the first row
    // becomes current when focus arrives. This does not select it: the remove button still waits
    // for a click or Enter.
    if (watched == m_list && event->type() == QEvent::FocusIn && !m_list->currentIndex().isValid()
        && m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    // The event is passed on, so the list still handles its focus as usual.
    return QWidget::eventFilter(watched, event);
}
