#pragma once

#include "platform/Pasteboard.h"

#include <QSet>

#include <functional>

// An in-memory clipboard for tests: "another program" sets its content, the program
// under test reads and writes it, and the test sees every read and write.
class FakePasteboard : public Pasteboard {
public:
    // Another program's copy: the content is replaced and the count rises.
    void setContent(const PasteboardContent &content);
    // The content now offered (the last copy or the last write).
    const PasteboardContent &content() const { return m_content; }
    // Every write made through the interface, oldest first.
    const QList<PasteboardContent> &writes() const { return m_writes; }
    // How many times the content or the type list was asked for.
    int reads() const { return m_reads; }
    // Runs once, at the next read, before it is answered (to copy something in between).
    void beforeNextRead(std::function<void()> action) { m_beforeNextRead = std::move(action); }
    // The content also offers `type`, but its owner never hands it over (until the next
    // copy).
    void offerUnreadable(Type type) { m_unreadable.insert(type); }
    // Writes fail as when the desktop ignores them (another program took the clipboard
    // at a later time): nothing changes and write() answers false.
    void setRefusesWrites(bool refuses) { m_refusesWrites = refuses; }

    qint64 changeCount() const override { return m_count; }
    QStringList types() override;
    bool offers(Type type) override;
    std::optional<QString> string(Type type, qint64 maxBytes = maximumReadBytes,
                                  ReadFailure *failure = nullptr) override;
    std::optional<QByteArray> data(Type type, qint64 maxBytes = maximumReadBytes,
                                   ReadFailure *failure = nullptr) override;
    QList<QUrl> fileURLs() override;
    bool write(const PasteboardContent &content) override;

private:
    void countRead();

    PasteboardContent m_content;
    QList<PasteboardContent> m_writes;
    qint64 m_count = 0;
    int m_reads = 0;
    std::function<void()> m_beforeNextRead;
    QSet<Type> m_unreadable;
    bool m_refusesWrites = false;
};
