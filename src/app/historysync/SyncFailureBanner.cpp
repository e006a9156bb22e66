/*
 * Derives the label's text and visibility afresh from the sync status and the preference whenever
 * either signals a change.
 */
#include "historysync/SyncFailureBanner.h"

#include "historysync/ICloudSyncService.h"
#include "store/AppPreferences.h"

SyncFailureBanner::SyncFailureBanner(ICloudSyncService &sync, AppPreferences &preferences, QWidget *parent)
    : QLabel(parent)
    , m_sync(sync)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("syncBanner"));
    // By default QLabel guesses the format and would render a message resembling HTML as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    connect(&sync, &ICloudSyncService::statusChanged, this, &SyncFailureBanner::refresh);
    // Queued, so refresh() runs from the event loop, after the directly connected slots have
    // handled the change.
    connect(&preferences, &AppPreferences::iCloudSyncChanged, this, &SyncFailureBanner::refresh, Qt::QueuedConnection);
    refresh();
}

void SyncFailureBanner::refresh()
{
    const SyncStatus status = m_sync.status();
    // A failed status alone is not enough: with the preference off it stays hidden.
    const bool shown = m_preferences.iCloudSync() && status.kind() == SyncStatus::Case::failed;
    setText(shown ? status.message() : QString());
    setVisible(shown);
}
