#pragma once

#include "desktop/UiStateFile.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class HistoryView;
class ICloudSyncService;
class QWidget;

// A window on the real program for end-to-end tests: when the environment variable
// VASTEL_TEST_UI_STATE names a file, the history window writes there, whenever it
// changes, what it shows (filter, selection, the listed clips, the detail, open menus,
// sheets, running exports, the AI result window and the toast on screen) and where its
// controls are on the screen, so that a test can click and type at them with xdotool
// like a user. With the sync service it also counts the sync passes that ended since the
// window was made, so that a test waits for a pass instead of for a guess at its length.
// Without the variable nothing of this exists.
// Main thread only.
class HistoryWindowProbe final : public QObject {
    Q_OBJECT
public:
    static void attachIfAsked(HistoryView *window, ICloudSyncService *sync = nullptr);

    HistoryWindowProbe(HistoryView *window, const QString &path, ICloudSyncService *sync = nullptr);
    // The state as written.
    QJsonObject state() const;

private:
    QPointer<HistoryView> m_window;
    UiStateFile m_file;
    int m_syncPasses = 0;
};
