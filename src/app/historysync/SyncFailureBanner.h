#pragma once

#include <QLabel>

class AppPreferences;
class ICloudSyncService;

// The failure of the last sync pass, shown in place at the foot of the history window
// (HistoryView::addBanner draws it like the window's other notices)
// while sync is on (a damaged or unreadable shared file, a missing folder), so that the
// user sees that the computers are no longer kept in step. Hidden otherwise. Follows
// the service and the preference by itself; both must outlive it.
class SyncFailureBanner final : public QLabel {
    Q_OBJECT
public:
    SyncFailureBanner(ICloudSyncService &sync, AppPreferences &preferences, QWidget *parent = nullptr);

private:
    void refresh();

    ICloudSyncService &m_sync;
    AppPreferences &m_preferences;
};
