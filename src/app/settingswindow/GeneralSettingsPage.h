#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
#include <QMessageBox>
class QVBoxLayout;
class SettlingPicker;
class SettlingSlider;
struct SettingsServices;

// The everyday preferences: theme, interface language (offering to relaunch), starting
// at login, whether the clipboard is watched, where Obsidian notes go, what a click on a
// shelf card does, the history's count limit and retention period, and deleting the
// whole history. Every control is bound to a preference; only the login start (an XDG
// autostart entry) and the relaunch act outside the store. Made afresh each time it is
// shown. Main thread only.
class GeneralSettingsPage final : public QWidget {
    Q_OBJECT
public:
    // The history-limit picker's entries; a stored limit outside them is shown too.
    static const QList<qint64> &historyLimits();
    // The retention slider over the stored day count: the position (0 to 4) of 1, 7,
    // 30 and 365 days; 4 (for ever) for 0 and every other number.
    static int retentionPosition(qint64 days);
    // The day count stored for a slider position, rounded half away from zero; none
    // outside 0 to 4.
    static std::optional<qint64> retentionDays(double position);

    GeneralSettingsPage(SettingsServices &services, QWidget *parent = nullptr);

    // The language changed: asks whether to relaunch now, and relaunches. Application
    // modal; returns once answered. A relaunch that cannot start is shown and the
    // program keeps running.
    void promptRestart();
    // Registers or removes the login start and shows the outcome.
    void updateLogin(bool enabled);
    // The limit the user settled on: stored at once when it deletes no clip; otherwise
    // the page first says how many clips go and asks, and the picker goes back to the
    // stored limit unless confirmed.
    void chooseHistoryLimit(qint64 count);
    // The retention period the user settled on, in days: the same, with the clips older
    // than the new period.
    void chooseRetention(qint64 days);

    QCheckBox *loginToggle() const { return m_login; }
    QLabel *loginError() const { return m_loginError; }
    SettlingSlider *retentionSlider() const { return m_retention; }
    QLabel *retentionSummary() const { return m_retentionSummary; }
    SettlingPicker *historyLimitPicker() const { return m_historyLimit; }
    QAbstractButton *clearHistoryButton() const { return m_clearHistory; }
    // The open confirmation of "删除历史…", or null.
    QMessageBox *clearHistoryAlert() const { return m_clearAlert; }
    // The open question before a lower limit deletes clips, or null.
    QMessageBox *historyLimitAlert() const { return m_limitAlert; }
    // The open question before a shorter retention deletes clips, or null.
    QMessageBox *retentionAlert() const { return m_retentionAlert; }

private:
    QWidget *obsidianGroup();
    void fillObsidianGroup();
    QWidget *retentionGroup();
    void showHistoryLimit();
    void showRetention();
    void showRetentionSummary(int position);
    void confirmClearHistory();
    // The window-modal question before a change that deletes clips: "取消" (the default
    // and Escape) or `confirmTitle` in red; `answered` hears which.
    QMessageBox *askBeforeDeleting(const QString &name, const QString &title, const QString &text,
                                   const QString &consequence, const QString &confirmTitle,
                                   const QString &confirmName, std::function<void(bool confirmed)> answered);

    SettingsServices &m_services;
    QCheckBox *m_login = nullptr;
    QLabel *m_loginError = nullptr;
    QWidget *m_obsidian = nullptr;
    QVBoxLayout *m_obsidianLayout = nullptr;
    SettlingPicker *m_historyLimit = nullptr;
    SettlingSlider *m_retention = nullptr;
    QLabel *m_retentionSummary = nullptr;
    QAbstractButton *m_clearHistory = nullptr;
    QPointer<QMessageBox> m_clearAlert;
    QPointer<QMessageBox> m_limitAlert;
    QPointer<QMessageBox> m_retentionAlert;
};
