#pragma once

#include "historysync/SyncPass.h"
#include "platform/SyncFolder.h"
#include "sync/DepartedMark.h"
#include "sync/SyncMerge.h"
#include "sync/Tombstones.h"
#include "sync/SyncStatus.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AppPreferences;
class ClipboardStore;

// Keeps the histories of the user's computers in step through one shared file in the
// sync folder the user chose (SyncFolder; the name and the preference's key come from
// macOS, where the folder is iCloud Drive). While the preference "iCloudSync" is on it
// runs a pass at once and then every 90 seconds; a pass (SyncPass) merges the history
// with the shared file on the thread pool and the result is applied here: the clips
// other computers captured are added, those deleted there are removed, and pin and
// favourite marks travel. Every clip the user deletes is recorded as a tombstone (kept
// in "deletions.json" beside the history), so that the deletion reaches the other
// computers and the clip is not brought back.
//
// A pass reads nothing when neither the history, the tombstones nor the shared file
// changed since the last one. A result arriving after the folder was changed is
// dropped (a generation counter). Main thread only; status and lastSync are published
// for the settings.
class ICloudSyncService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(SyncStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(std::optional<QDateTime> lastSync READ lastSync NOTIFY lastSyncChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)

public:
    static constexpr int defaultIntervalMs = 90'000;
    // Tests shorten the interval with this variable (milliseconds, at least 50).
    static inline const char *const intervalVariable = "VASTEL_TEST_SYNC_INTERVAL_MS";
    // End-to-end tests name a file here; while "<file>.armed" exists, the next pass
    // stops after reading the shared file, writes "<file>.reading", and goes on once
    // "<file>" exists (at most a minute).
    static inline const char *const holdVariable = "VASTEL_TEST_SYNC_HOLD";

    // The tombstones live in `tombstonePath` (empty: "deletions.json" in the data
    // folder), the departed marks in "departed.json" beside it. Both services must
    // outlive this one.
    ICloudSyncService(AppPreferences &preferences, SyncFolder &folder, const QString &tombstonePath = {},
                      QObject *parent = nullptr);
    ~ICloudSyncService() override;

    // Once at launch, after the store's removals are routed to recordDeletions():
    // loads the tombstones, the departed marks and this computer's id on the file
    // thread (a long mark file, or the first write of the id, held the main thread at
    // launch), then follows the preferences; no pass runs before they are in. Deletions
    // and departed marks recorded meanwhile join what was loaded, and their saves keep
    // what the files held.
    void start(ClipboardStore &store);
    // Arms (and passes at once) or stops the timer. A running pass ends either way.
    void setEnabled(bool on);
    // Asks for a pass; ignored while one runs, while the preference is off and before
    // start().
    void syncNow();
    // Records the clips the user has just removed. Each deletion is dated after the
    // copy it removes (ClipMarks::after), so that it wins on every computer even when
    // that copy came from a clock running ahead.
    void recordDeletions(const QList<ClipItem> &removed);
    // Records the marks of a clip the history limits removed (ClipboardStore::onMarksDeparted).
    void recordDeparted(const QString &content, const ClipMarks &marks);

    SyncStatus status() const { return m_status; }
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    bool syncing() const { return m_syncing; }
    // These three wait for start()'s loading when it has not landed yet (a capture at
    // launch is dated after the marks the file holds).
    const Tombstones &tombstones();
    SyncMerge::Departed departed();
    QString tombstonePath() const { return m_tombstonePath; }
    QString departedPath() const;
    // This computer among the computers that state what they keep in the shared file:
    // made once and kept in "computer-id" beside the tombstones (null without a folder).
    QUuid computer();
    int intervalMs() const { return m_timer.interval(); }
    bool timerActive() const { return m_timer.isActive(); }

    // The tombstone file: loading keeps what can be read (a damaged file is copied
    // aside before it is next written); saving writes the live entries. Saves are
    // encoded and written in order on a thread of their own (a history of many
    // deletions makes a file of tens of megabytes), a burst of them as one;
    // waitForFiles() (and the destructor) wait until the last has landed.
    void saveTombstones();
    void waitForFiles();
    // Waits, on whatever thread calls it, until the saves of the tombstone and departed
    // files asked for before the call have landed. The history file's write runs it
    // first, so that a history without a deleted clip never reaches the disk before the
    // clip's tombstone: killed in between, the program would otherwise take the clip back
    // from the shared file at its next start. The handle outlives the service.
    std::function<void()> filesLanded() const;
    // The same for the departed marks; entries whose latest decision is older than a
    // tombstone's lifetime are dropped.
    void saveDeparted();

    // Runs on the pass's thread after its first read; tests change the shared file
    // there. Set before the pass starts.
    std::function<void()> afterFirstRead;
    // A pass whose history changed while it ran merges its result with the history as it
    // is then, on the pool; when the history changed again by the time that is back, it
    // tries again, and after this many tries merges on the main thread, so that a user
    // copying steadily never keeps a pass from ending.
    static constexpr int maximumMergesAgain = 3;
    // Runs on the pool before each such merge; tests change the history there.
    std::function<void()> whileMergingAgain;

Q_SIGNALS:
    void willChange();
    void statusChanged();
    void lastSyncChanged();
    void syncingChanged();
    // A pass has ended (its result applied, or dropped as outdated).
    void passEnded();

private:
    struct Baseline {
        quint64 items = 0;
        quint64 tombstones = 0;
        SyncFolder::Stamp stamp;
    };
    void request(bool takeAsEnabled);
    void folderChanged();
    // `captures`: the store's fresh captures the pass started with.
    void finish(quint64 generation, quint64 itemsAtStart, quint64 tombstonesAtStart,
                const SyncMerge::Departed &departed, const QHash<QUuid, qint64> &captures,
                SyncPass::Outcome &outcome);
    // A merged pass whose history is still to be taken.
    struct Merged {
        QDateTime endedAt;
        int attempts = 0;
    };
    // Merges `history`, made by the pass, with the store's history as it is now (the
    // `attempt`th time) and takes it in.
    void mergeAgain(quint64 generation, QList<ClipItem> history, int attempt, const Merged &pass);
    void endMerged(const Merged &pass, int added);
    // What start() reads on the file thread.
    struct Loaded {
        Tombstones tombstones;
        SyncMerge::Departed departed;
        QUuid computer;
        std::mutex mutex;
        std::condition_variable landed;
        bool done = false;
    };
    static void load(Loaded &loaded, const QString &tombstonePath, const QString &departedPath, const QDateTime &now,
                     bool *preserveTombstones, bool *preserveDeparted);
    // Takes what start() loaded in (waiting for it when it has not landed yet).
    void takeLoaded();
    void setStatus(const SyncStatus &status);
    void setLastSync(const QDateTime &date);
    void setSyncing(bool on);
    std::function<void()> testHold() const;

    AppPreferences &m_preferences;
    SyncFolder &m_folder;
    QString m_tombstonePath;
    QPointer<ClipboardStore> m_store;
    QTimer m_timer;
    SyncStatus m_status = SyncStatus::idle();
    std::optional<QDateTime> m_lastSync;
    bool m_syncing = false;
    Tombstones m_tombstones;
    // The deletions recorded while the running pass works on the tombstones it started
    // with: joined with its result, so that neither the pass's marks nor these are lost.
    Tombstones m_recordedDuringPass;
    SyncMerge::Departed m_departed;
    QUuid m_computer;
    bool m_started = false;
    // What start() loads, until it is taken in; saves asked for before that unite it
    // with what they write.
    std::shared_ptr<Loaded> m_loading;
    // The tombstone file could not be read whole: keep it aside before the next save.
    // Touched by the file thread once loading is done.
    bool m_preserveTombstoneFile = false;
    bool m_preserveDepartedFile = false;
    // One thread, so that the saves land in the order they were made.
    QThreadPool m_files;
    // How many file tasks were asked for and how many ended, for filesLanded().
    struct FileProgress {
        std::mutex mutex;
        std::condition_variable ended;
        quint64 asked = 0;
        quint64 done = 0;
    };
    std::shared_ptr<FileProgress> m_fileProgress = std::make_shared<FileProgress>();
    void startFileTask(std::function<void()> task);
    // The latest save asked for, per file: an older one still waiting is skipped.
    std::shared_ptr<std::atomic<quint64>> m_tombstoneSave = std::make_shared<std::atomic<quint64>>(0);
    std::shared_ptr<std::atomic<quint64>> m_departedSave = std::make_shared<std::atomic<quint64>>(0);

    // The folder "Vastel" in the sync folder is made only by the passes after the user
    // chose the folder (until a pass succeeds there); turning sync on is no such choice. Any other
    // pass that finds it missing fails and writes nothing: the sync folder is then most
    // likely a share that is not mounted, whose empty mount point must not be filled
    // on the local disk.
    bool m_mayCreateFolder = false;
    // Raised when the folder changes: a pass of an earlier folder is not applied.
    quint64 m_generation = 0;
    // Raised by every change of the history and of the tombstones.
    quint64 m_itemsVersion = 0;
    quint64 m_tombstonesVersion = 0;
    // What the last applied pass left; none forces the next pass to read.
    std::optional<Baseline> m_baseline;
};
