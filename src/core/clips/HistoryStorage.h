#pragma once

#include "clips/ClipItem.h"
#include "clips/LentClips.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The clip history on disk: one JSON array of clips, newest first, in
// $XDG_DATA_HOME/Vastel/history.json (folder 0700, file 0600, plain JSON).
//
// Lives on the main thread. Bursts of save() calls are coalesced into one write of the
// last snapshot, 0.4 s after the last call, and no later than 2 s after the first call
// not yet written (a steady stream of saves does not hold the write back); encoding and writing run on a private
// one-thread pool, and their outcome comes back to the main thread through onSave or
// onError.
class HistoryStorage : public QObject {
    Q_OBJECT
public:
    // A file of this size or more is neither read nor written.
    static constexpr qint64 readLimit = 104'857'600;
    // Tests lower the limit to reach it without 100 MB of data.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    static constexpr int saveDelayMs = 400;
    static constexpr int saveDelayLimitMs = 2000;

    // Resolves and creates the data folder (0700, an existing one tightened too).
    // Returns nothing, with the reason in `error`, when that is refused. A folder that
    // is there and readable but cannot be tightened (a read-only disk, another user's
    // folder) gives a storage that only reads (keepReadOnly).
    static std::unique_ptr<HistoryStorage> create(QString *error = nullptr);
    // A storage for a history file at an explicit place; the folder must exist.
    explicit HistoryStorage(const QString &filePath, QObject *parent = nullptr);
    // Reads the file but never writes it in this run, for `reason` (our words): load()
    // then warns "本地历史只能读取，无法保存：<reason>" and save() keeps nothing.
    void keepReadOnly(const QString &reason);
    // Waits for a write in progress and writes a snapshot not written yet, so that
    // nothing handed to save() is lost; callbacks are no longer delivered.
    ~HistoryStorage() override;

    QUrl url() const { return QUrl::fromLocalFile(m_filePath); }
    QString filePath() const { return m_filePath; }

    // The size of the history file in bytes; absent when there is no file.
    std::optional<qint64> storedBytes() const;

    struct LoadResult {
        // The clips that could be read, in file order.
        QList<ClipItem> items;
        // Set when the history could not be read safely (too large, unreadable, or
        // damaged and no copy could be kept): the caller keeps its history in memory
        // only for this run. The file is left untouched and this storage refuses to
        // write over it.
        std::optional<QString> error;
        // Set when part or all of the file could not be decoded but a copy of it was
        // kept (`preservedCopy`): `items` holds what could be read and saving goes on.
        // Worth showing to the user.
        std::optional<QString> warning;
        QString preservedCopy;
        int skippedEntries = 0;
        // Clips read under an id an earlier clip already held, now under a fresh one
        // (the next write stores it).
        int renewedIds = 0;

        bool canSave() const { return !error.has_value(); }
    };
    // Reads the history. A damaged file is copied aside as
    // "history.json.corrupt-<timestamp>" before anything can overwrite it.
    LoadResult load();

    // Schedules a write of this snapshot (main thread).
    void save(const QList<ClipItem> &items);
    // Schedules a write of what `snapshot` gives when the write starts (main thread).
    // Nothing is held meanwhile, so the owner of the clips can change them in place
    // without copying a list this storage still shares; `snapshot` must stay callable
    // until the write has started or this storage is gone. The clips it lends are let
    // go as soon as they are written.
    void saveLater(std::function<LentClips()> snapshot);
    // Writes the scheduled snapshot now, unless it has already been written, and waits
    // for it (main thread, at shut-down).
    void flush();
    // Whether a snapshot handed to save() may still be unwritten or unconfirmed.
    bool hasPending() const { return m_pending.has_value(); }
    // False after load() found a file that must not be overwritten in this run.
    bool writesAllowed() const { return m_writesAllowed; }

    // Runs on the writing thread before each write: waits for files that must reach the
    // disk before the history does (the tombstones of the clips it no longer holds).
    std::function<void()> beforeWrite;
    // Called on the main thread after a successful write with the bytes written.
    std::function<void(qint64)> onSave;
    // Called on the main thread with "历史记录未能保存：<reason>" when a write fails.
    std::function<void(const QString &)> onError;

private:
    void startPendingWrite();
    void submitWrite(LentClips snapshot, quint64 generation);
    void deliver(bool ok, qint64 bytes, const QString &message);

    QString m_filePath;
    QThreadPool m_queue;
    QTimer m_delay;
    // Since the first save() that the running quiet period holds back.
    QElapsedTimer m_waitingSince;
    std::optional<std::function<LentClips()>> m_pending;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<quint64>> m_writtenGeneration = std::make_shared<std::atomic<quint64>>(0);
    bool m_writesAllowed = true;
    std::optional<QString> m_readOnlyReason;
    qint64 m_sizeLimit = readLimit;
};
