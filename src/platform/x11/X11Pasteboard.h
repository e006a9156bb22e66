#pragma once

#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

class QMimeData;
class X11SelectionReader;

// The desktop clipboard on QClipboard (mode Clipboard). The change counter is our own:
// it rises on every change signal of the clipboard and, synchronously, on each of our
// own writes, whose echo is then swallowed, so that a write never looks like a copy
// made elsewhere. On X11 another program's copy is read once, on a worker thread over a
// connection of its own, every target the roles use in one go under one deadline; the
// main thread never waits for an owner, and asks that snapshot once it has come.
class X11Pasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    // Content offering any of `withheldTypes` (password managers' marks) is not read at
    // all: only its type list is taken.
    explicit X11Pasteboard(const QStringList &withheldTypes = {Pasteboard::kdePasswordManagerHint},
                           QObject *parent = nullptr);
    ~X11Pasteboard() override;

    qint64 changeCount() const override { return m_count; }
    QStringList types() override;
    bool offers(Type type) override;
    std::optional<QString> string(Type type, qint64 maxBytes = maximumReadBytes,
                                  ReadFailure *failure = nullptr) override;
    std::optional<QByteArray> data(Type type, qint64 maxBytes = maximumReadBytes,
                                   ReadFailure *failure = nullptr) override;
    QList<QUrl> fileURLs() override;
    bool write(const PasteboardContent &content) override;

    bool isSettled() const override;

    // How many times the clipboard itself was asked: each read of our own content (type
    // list or one type), and each snapshot of another program's copy.
    int clipboardReads() const { return m_clipboardReads; }
    // How long the reads of one copy may take together before the rest of it is given up.
    void setReadTimeout(int milliseconds) { m_readTimeoutMs = milliseconds; }

Q_SIGNALS:
    // The content changed by another program (not by our own writes).
    void changed();

private:
    struct Read {
        std::optional<QByteArray> bytes;
        qint64 limit = 0; // a read that was too large for this limit is remembered as such
        ReadFailure failure = ReadFailure::unreadable; // why there are no bytes
    };

    // Another program's copy as read on the worker thread.
    struct Snapshot {
        QStringList targets;
        QHash<QString, Read> reads;
    };
    // The one reader of all our snapshots, one snapshot at a time: it outlives a read
    // given up on, whose owner may still answer it (see X11SelectionReader).
    struct SharedReader {
        std::mutex lock;
        std::unique_ptr<X11SelectionReader> reader;
        std::atomic<int> waiting{0};      // snapshots waiting for the reader
        std::atomic<bool> closing{false}; // the pasteboard is gone
        SharedReader();
        ~SharedReader();
    };
    static Snapshot takeSnapshot(const std::shared_ptr<SharedReader> &shared, int timeoutMs,
                                 const QStringList &withheld, const std::atomic<bool> *cancelled);
    static Snapshot readSnapshot(X11SelectionReader &reader, const QStringList &withheld,
                                 const std::atomic<bool> *cancelled);
    // Takes the late answers to reads given up on, until none is left, another snapshot
    // wants the reader, or the pasteboard goes.
    static void takeLateAnswers(const std::shared_ptr<SharedReader> &shared);

    void onClipboardChanged(QClipboard::Mode mode);
    // Starts reading the outside owner's content, dropping a read still under way.
    void startSnapshot();
    void dropSnapshot();
    // Hands the content to Qt's clipboard; true when the X server now names us as the
    // owner.
    bool setClipboard(const PasteboardContent &content);
    void resetCacheIfStale();
    bool readsLocally() const;
    const QStringList &targets();
    std::optional<QByteArray> readTarget(const QString &target, qint64 maxBytes, ReadFailure &failure);
    std::optional<QString> firstOffered(const QStringList &candidates);
    std::optional<QString> textOf(const QString &target, qint64 maxBytes, ReadFailure &failure);

    QClipboard *m_clipboard;
    bool m_readsX11 = false;
    qint64 m_count = 0;
    bool m_writing = false;
    QPointer<QMimeData> m_written;

    qint64 m_cacheCount = -1;
    std::optional<QStringList> m_targets;
    QHash<QString, Read> m_reads;
    int m_clipboardReads = 0;

    // The snapshot of the latest outside copy, or the read under way for it: a result
    // whose generation is no longer current is dropped.
    std::optional<Snapshot> m_snapshot;
    bool m_snapshotPending = false;
    quint64 m_snapshotGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_snapshotCancelled;
    std::shared_ptr<SharedReader> m_reader;
    int m_readTimeoutMs = 10000;
    QStringList m_withheldTypes;
};
