#pragma once

#include "sync/SyncStatus.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class AppPreferences;
class FileChooser;
class ICloudSyncService;
class QCheckBox;
class QLabel;
class QPushButton;
class PreferenceNote;

// The settings page "同步": the switch that keeps the history in step with the user's
// other computers (the preference "iCloudSync", which the sync service follows by
// itself), the folder the computers share (the preference "syncFolder", chosen with the
// desktop's folder dialog), a button for a pass at once, the time of the last pass and
// one sentence on the state of the sync. It keeps nothing of its own and follows the
// preferences and the service as they change.
//
// Main thread only; the preferences, the service and the chooser must outlive it.
class SyncSettingsPage final : public QWidget {
    Q_OBJECT
public:
    SyncSettingsPage(AppPreferences &preferences, ICloudSyncService &sync, FileChooser &chooser,
                     QWidget *parent = nullptr);

    // The sentence on the state of the sync, in the interface language.
    static QString statusText(bool enabled, const SyncStatus &status, const std::optional<QDateTime> &lastSync);
    // "上次同步：" and the date and time in the user's locale.
    static QString lastSyncText(const QDateTime &lastSync);
    // A chosen folder as shown: the home folder as "~", "未选择" for none.
    static QString folderText(const QString &chosen);

    QCheckBox *syncSwitch() const { return m_switch; }
    QPushButton *chooseFolderButton() const { return m_chooseFolder; }
    QLabel *folderLabel() const { return m_folder; }
    QLabel *folderProblem() const { return m_folderProblem; }
    QPushButton *syncButton() const { return m_syncButton; }
    QLabel *lastSyncLabel() const { return m_lastSync; }
    PreferenceNote *statusNote() const { return m_status; }

private:
    void chooseFolder();
    void showFolder();
    void showState();
    void showLastSync();

    AppPreferences &m_preferences;
    ICloudSyncService &m_sync;
    FileChooser &m_chooser;
    QCheckBox *m_switch = nullptr;
    QLabel *m_folder = nullptr;
    QLabel *m_folderProblem = nullptr;
    QPushButton *m_chooseFolder = nullptr;
    QPushButton *m_syncButton = nullptr;
    QLabel *m_lastSync = nullptr;
    PreferenceNote *m_status = nullptr;
};
