#pragma once

#include "platform/SyncFolder.h"

#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <optional>

// A sync folder in memory with a clock the test sets. The shared file is a byte array
// (none: missing); every change gives it a new stamp, as a rename or a rewrite would.
// The hooks run on the pass's thread, where a test can change the file as a sync tool
// would between a pass's read and its write. Safe to use from the test and a pass at
// once.
class FakeSyncFolder final : public SyncFolder {
public:
    FakeSyncFolder() = default;

    Location locate() override
    {
        Location location;
        QMutexLocker lock(&m_state->mutex);
        location.problem = m_state->problem;
        location.folder = QStringLiteral("/fake/sync");
        if (location.problem == Location::Problem::none)
            location.file = std::make_shared<File>(m_state);
        return location;
    }

    QDateTime now() const override
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->now;
    }
    void advance(qint64 seconds)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->now = m_state->now.addSecs(seconds);
    }

    void setProblem(Location::Problem problem)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->problem = problem;
    }

    std::optional<QByteArray> content() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->content;
    }
    // A new version of the shared file (none removes it).
    void setContent(const std::optional<QByteArray> &content)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->replace(content);
    }

    // The folder "Vastel" and the file in it go (an unmounted share leaves an empty
    // folder behind); a write makes the folder again only when asked to.
    void removeOwnFolder()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->ownFolder = false;
        m_state->replace(std::nullopt);
    }
    bool hasOwnFolder() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->ownFolder;
    }

    // Reads (or writes) fail with this message until cleared with an empty one.
    void failReads(const QString &error)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->readError = error;
    }
    void failWrites(const QString &error)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->writeError = error;
    }

    int reads() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->reads;
    }
    int writes() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->writes;
    }

    // Runs after every read, with the number of the read (from 1).
    void setAfterRead(std::function<void(int)> hook)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->afterRead = std::move(hook);
    }

private:
    struct State {
        QMutex mutex;
        QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-01T12:00:00Z"), Qt::ISODate);
        Location::Problem problem = Location::Problem::none;
        std::optional<QByteArray> content;
        bool ownFolder = true;
        quint64 version = 1;
        QString readError;
        QString writeError;
        int reads = 0;
        int writes = 0;
        std::function<void(int)> afterRead;

        Stamp stamp() const
        {
            Stamp stamp;
            stamp.exists = content.has_value();
            stamp.inode = content ? version : 0;
            stamp.size = content ? content->size() : 0;
            return stamp;
        }
        void replace(const std::optional<QByteArray> &bytes)
        {
            content = bytes;
            ++version;
        }
    };

    class File final : public SharedFile {
    public:
        explicit File(std::shared_ptr<State> state) : m_state(std::move(state)) {}

        QString displayName() const override { return QStringLiteral("/fake/sync/Vastel/history.json"); }
        Stamp stamp() override
        {
            QMutexLocker lock(&m_state->mutex);
            return m_state->stamp();
        }
        ReadResult read(qint64 maxBytes) override
        {
            ReadResult result;
            std::function<void(int)> hook;
            int number = 0;
            {
                QMutexLocker lock(&m_state->mutex);
                number = ++m_state->reads;
                hook = m_state->afterRead;
                result.stamp = m_state->stamp();
                if (!m_state->readError.isEmpty()) {
                    result.outcome = ReadResult::Outcome::failed;
                    result.error = m_state->readError;
                } else if (!m_state->content) {
                    result.outcome = ReadResult::Outcome::missing;
                } else if (m_state->content->size() >= maxBytes) {
                    result.outcome = ReadResult::Outcome::failed;
                    result.tooLarge = true;
                    result.error = QStringLiteral("too large");
                } else {
                    result.outcome = ReadResult::Outcome::read;
                    result.bytes = *m_state->content;
                }
            }
            if (hook)
                hook(number);
            return result;
        }
        using SharedFile::write;
        WriteResult write(const ByteProducer &produce, const Stamp &expected, bool createFolder) override
        {
            WriteResult result;
            QByteArray bytes;
            if (!produce([&bytes](QByteArrayView piece) {
                    bytes.append(piece);
                    return true;
                }))
                return result;
            QMutexLocker lock(&m_state->mutex);
            if (!m_state->writeError.isEmpty()) {
                result.error = m_state->writeError;
                return result;
            }
            if (!m_state->ownFolder && !createFolder) {
                result.outcome = WriteResult::Outcome::folderMissing;
                return result;
            }
            m_state->ownFolder = true;
            if (m_state->stamp() != expected) {
                result.outcome = WriteResult::Outcome::changedMeanwhile;
                return result;
            }
            ++m_state->writes;
            m_state->replace(bytes);
            result.outcome = WriteResult::Outcome::written;
            result.stamp = m_state->stamp();
            return result;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
