#pragma once

#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QMimeData;
class X11SelectionReader;

// The desktop clipboard on QClipboard (mode Clipboard). The change counter is our own:
// it rises on every change signal of the clipboard and, synchronously, on each of our
// own writes, whose echo is then swallowed, so that a write never looks like a copy
// made elsewhere. On X11 other programs' content is read target by target over a
// connection of our own; each target is read at most once per change.
class X11Pasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit X11Pasteboard(QObject *parent = nullptr);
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

    // How many times the clipboard itself was asked (type list or one type's content).
    int clipboardReads() const { return m_clipboardReads; }
    // How long to wait for a silent owner before giving up on this change.
    void setReadTimeout(int milliseconds);

Q_SIGNALS:
    // The content changed by another program (not by our own writes).
    void changed();

private:
    struct Read {
        std::optional<QByteArray> bytes;
        qint64 limit = 0; // a read that was too large for this limit is remembered as such
        ReadFailure failure = ReadFailure::unreadable; // why there are no bytes
    };

    void onClipboardChanged(QClipboard::Mode mode);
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
    std::unique_ptr<X11SelectionReader> m_reader;
    qint64 m_count = 0;
    bool m_writing = false;
    QPointer<QMimeData> m_written;

    qint64 m_cacheCount = -1;
    std::optional<QStringList> m_targets;
    QHash<QString, Read> m_reads;
    bool m_ownerSilent = false;
    int m_clipboardReads = 0;
};
