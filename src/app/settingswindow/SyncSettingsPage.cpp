/*
 * Builds the page's three rows once and afterwards only rewrites what they show. Input flows out
 * through the preferences and the service: the switch and the folder dialog store a preference,
 * the button asks the service for a pass, and none of these handlers touches a label itself. What
 * is shown comes back through the change signals, which lead to showFolder and showState; these
 * read the current values anew, so the page holds no copy that could go stale.
 */
#include "settingswindow/SyncSettingsPage.h"

#include "historysync/ICloudSyncService.h"
#include "platform/FileChooser.h"
#include "platform/SyncFolder.h"
#include "settings/CountedText.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "support/PathText.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"
#include "views/ShownTimes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

SyncSettingsPage::SyncSettingsPage(AppPreferences &preferences, ICloudSyncService &sync, FileChooser &chooser,
                                   QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_sync(sync)
    , m_chooser(chooser)
{
    QVBoxLayout *page = SettingsPageParts::pageColumn(this);

    auto *switchRow = new PreferenceRow(Localization::text("历史同步"), this);
    m_switch = new QCheckBox(Localization::text("在我的电脑之间同步剪贴板历史"), switchRow);
    m_switch->setObjectName(QStringLiteral("syncSwitch"));
    switchRow->addContent(m_switch);
    switchRow->addContent(new PreferenceNote(
        Localization::text("开启后，历史会通过同步文件夹里的「Vastel」文件夹，在你的各台电脑之间自动合并；这个文件夹由"
                           "同步工具（如 Nextcloud、Syncthing）在电脑之间传送。"),
        switchRow));
    page->addWidget(switchRow);

    auto *folderRow = new PreferenceRow(Localization::text("同步文件夹"), this);
    QHBoxLayout *folderLayout = SettingsPageParts::spanningLine(folderRow, 12);
    QWidget *folderLine = folderLayout->parentWidget();
    m_folder = new QLabel(folderLine);
    m_folder->setObjectName(QStringLiteral("syncFolderPath"));
    // Without this QLabel guesses the format and could read a path containing markup characters as
    // rich text.
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored drops the path's own width from the layout, so a long path can't widen the page; the
    // label gets what the button leaves (stretch 1), and the tooltip holds the path in full.
    m_folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folderLayout->addWidget(m_folder, 1);
    m_chooseFolder = new QPushButton(Localization::text("选择…"), folderLine);
    m_chooseFolder->setAccessibleName(Localization::text("选择同步文件夹"));
    // In a dialog a push button is auto-default, and Enter pressed elsewhere could open the folder
    // chooser.
    m_chooseFolder->setAutoDefault(false);
    folderLayout->addWidget(m_chooseFolder);
    m_folderProblem = SettingsPageParts::warningLine(11, folderRow);
    folderRow->addContent(m_folderProblem);
    folderRow->addContent(new PreferenceNote(
        Localization::text("共享的历史保存为其中的 Vastel/history.json：只有当前用户可以读写，但没有加密；同步工具会把"
                           "它传到你的其他电脑，以及它所用的服务器。"),
        folderRow));
    page->addWidget(folderRow);

    auto *manualRow = new PreferenceRow(Localization::text("手动同步"), this);
    QHBoxLayout *buttonLayout = SettingsPageParts::spanningLine(manualRow, 12);
    QWidget *buttonLine = buttonLayout->parentWidget();
    m_syncButton = new QPushButton(buttonLine);
    m_syncButton->setObjectName(QStringLiteral("syncNowButton"));
    m_syncButton->setAutoDefault(false);
    buttonLayout->addWidget(m_syncButton);
    m_lastSync = new QLabel(buttonLine);
    m_lastSync->setTextFormat(Qt::PlainText);
    QFont callout = m_lastSync->font();
    callout.setPixelSize(PreferenceNote::calloutPixelSize);
    m_lastSync->setFont(callout);
    PreferenceNote::useSecondaryColour(m_lastSync);
    buttonLayout->addWidget(m_lastSync);
    // The time follows a time zone changed while the page is shown.
    new ShownTimes(*m_lastSync, [this] { showLastSync(); });
    buttonLayout->addStretch(1);
    m_status = new PreferenceNote(QString(), manualRow);
    m_status->setObjectName(QStringLiteral("syncStatus"));
    manualRow->addContent(m_status);
    page->addWidget(manualRow);
    page->addStretch(1);

    showFolder();
    showState();
    // Both a click and setChecked can emit toggled; showState blocks the signal, so what it puts
    // into the switch is not written to the preference.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_preferences.setICloudSync(on); });
    connect(m_chooseFolder, &QPushButton::clicked, this, &SyncSettingsPage::chooseFolder);
    connect(m_syncButton, &QPushButton::clicked, this, [this] { m_sync.syncNow(); });
    connect(&m_preferences, &AppPreferences::iCloudSyncChanged, this, &SyncSettingsPage::showState);
    connect(&m_preferences, &AppPreferences::syncFolderChanged, this, &SyncSettingsPage::showFolder);
    connect(&m_sync, &ICloudSyncService::statusChanged, this, &SyncSettingsPage::showState);
    connect(&m_sync, &ICloudSyncService::lastSyncChanged, this, &SyncSettingsPage::showState);
    connect(&m_sync, &ICloudSyncService::syncingChanged, this, &SyncSettingsPage::showState);
}

// The order of the tests is the precedence: switched off hides even a failure, and a failure hides
// the sentences after it. With sync on, done with 3 added names the 3; done with 0 added falls
// through to the last sentence if lastSync is set, and to the waiting one if not. A pass under way
// falls through the same way.
QString SyncSettingsPage::statusText(bool enabled, const SyncStatus &status, const std::optional<QDateTime> &lastSync)
{
    if (!enabled)
        return Localization::text("开启同步后，历史会自动同步；也可以在这里手动触发。");
    if (status.kind() == SyncStatus::Case::failed)
        return status.message();
    if (status.kind() == SyncStatus::Case::done && status.added() > 0)
        return CountedText::text("上次同步新收到 %d 条记录。", status.added())
            .replace(QStringLiteral("%d"), QString::number(status.added()));
    if (!lastSync)
        return Localization::text("等待首次同步…");
    return Localization::text("历史已与同步文件夹保持一致。");
}

QString SyncSettingsPage::lastSyncText(const QDateTime &lastSync)
{
    // Converted first, since QLocale prints the date and time in the zone the value carries.
    return Localization::format("上次同步：%@", QLocale().toString(lastSync.toLocalTime(), QLocale::ShortFormat));
}

QString SyncSettingsPage::folderText(const QString &chosen)
{
    const QString trimmed = chosen.trimmed();
    return trimmed.isEmpty() ? Localization::text("未选择") : PathText::shown(trimmed);
}

void SyncSettingsPage::chooseFolder()
{
    FileChooser::FolderRequest request;
    request.title = Localization::text("选择同步文件夹");
    request.acceptLabel = Localization::text("选择");
    request.message = Localization::text("Vastel 会在这个文件夹里建立「Vastel」文件夹，存放各台电脑共享的历史。");
    // Where the user looks again after a failure asks to choose that folder anew.
    request.current = SyncFolder::resolve(m_preferences.syncFolder());
    const std::optional<QString> folder = m_chooser.chooseFolder(request);
    // A cancelled dialog keeps the folder there was.
    if (!folder || folder->trimmed().isEmpty())
        return;
    // cleanPath settles the spelling, so /home/me//Sync/ is stored as /home/me/Sync. The label
    // isn't updated here: syncFolderChanged leads to showFolder.
    m_preferences.setSyncFolder(QDir::cleanPath(*folder));
}

void SyncSettingsPage::showFolder()
{
    const QString chosen = m_preferences.syncFolder();
    const QString resolved = SyncFolder::resolve(chosen);
    m_folder->setText(folderText(chosen));
    m_folder->setToolTip(resolved.isEmpty() ? chosen : resolved);
    // A folder that is not there (an unmounted share) is named at once, also while the
    // switch is off; the sync itself never creates it.
    const bool missing = !chosen.trimmed().isEmpty() && (resolved.isEmpty() || !QFileInfo(resolved).isDir());
    // Nothing chosen gives no warning. A choice that resolve turns into nothing gives one, and so
    // does a path that is gone or is a plain file, since isDir is false for both.
    SettingsPageParts::showWarning(m_folderProblem, missing ? Localization::text("找不到这个文件夹。请确认它存在（网络共享已挂载），或另选一个文件夹。")
                                                            : QString());
}

void SyncSettingsPage::showState()
{
    const bool enabled = m_preferences.iCloudSync();
    const SyncStatus status = m_sync.status();
    // Either sign is enough to lock the button: the status or the service's own flag.
    const bool running = status.kind() == SyncStatus::Case::syncing || m_sync.syncing();
    {
        // setChecked emits toggled when the value changes, which would write back the preference
        // just read. The inner scope lifts the block right after.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(enabled);
    }
    m_syncButton->setText(running ? Localization::text("同步中…") : Localization::text("立刻同步"));
    m_syncButton->setEnabled(enabled && !running);
    showLastSync();
    m_status->setText(statusText(enabled, status, m_sync.lastSync()));
    // A share can come or go without the preference changing, so the folder is looked up again
    // with each change of the sync.
    showFolder();
}

void SyncSettingsPage::showLastSync()
{
    // Reads the service itself because ShownTimes also calls this outside showState.
    const std::optional<QDateTime> lastSync = m_sync.lastSync();
    m_lastSync->setText(lastSync ? lastSyncText(*lastSync) : QString());
    m_lastSync->setVisible(lastSync.has_value());
}
