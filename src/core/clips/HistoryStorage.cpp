#include "clips/HistoryStorage.h"

#include "support/AppPaths.h"
#include "support/FileErrorText.h"
#include "clips/ClipListReader.h"
#include "clips/HistoryError.h"
#include "settings/CountedText.h"
#include "settings/Localization.h"
#include "support/MappedFile.h"
#include "support/PathText.h"
#include "support/SecureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHistory, "app.vastel.clipboard.history")

std::unique_ptr<HistoryStorage> HistoryStorage::create(QString *error)
{
    int readOnly = 0;
    const QString folder = AppPaths::dataDirectory(error, &readOnly);
    if (folder.isEmpty())
        return nullptr;
    auto storage = std::make_unique<HistoryStorage>(QDir(folder).filePath(QStringLiteral("history.json")));
    if (readOnly != 0)
        storage->keepReadOnly(FileErrorText::fromErrno(readOnly));
    return storage;
}

void HistoryStorage::keepReadOnly(const QString &reason)
{
    qCWarning(lcHistory) << "the history folder cannot be made private; reading only:" << reason;
    m_readOnlyReason = reason;
    m_writesAllowed = false;
}

HistoryStorage::HistoryStorage(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    m_queue.setObjectName(QStringLiteral("app.vastel.history"));
    m_queue.setMaxThreadCount(1); // one write at a time, in submission order
    m_queue.setThreadPriority(QThread::LowPriority);
    m_delay.setSingleShot(true);
    m_delay.setInterval(saveDelayMs);
    m_delay.setTimerType(Qt::PreciseTimer);
    connect(&m_delay, &QTimer::timeout, this, &HistoryStorage::startPendingWrite);
}

HistoryStorage::~HistoryStorage()
{
    flush();
    m_queue.waitForDone();
}

std::optional<qint64> HistoryStorage::storedBytes() const
{
    const QFileInfo info(m_filePath);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

HistoryStorage::LoadResult HistoryStorage::load()
{
    LoadResult result;
    // Whatever is read, this run cannot write it back: the user learns so up front.
    if (m_readOnlyReason)
        result.warning = Localization::format("本地历史只能读取，无法保存：%@", *m_readOnlyReason);
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink())
        return result;

    const auto refuse = [this, &result](const QString &message) {
        // Whatever is there stays as it is for this run: it may be the user's only copy.
        m_writesAllowed = false;
        result.error = message;
        return result;
    };
    const QString tooLarge = localizedDescription(HistoryError::tooLarge);
    if (info.size() >= m_sizeLimit)
        return refuse(tooLarge);

    // The file's pages are given back while its clips are made, so that the two are not
    // held at once; should the reader need the bytes again, they are read again.
    const qint64 limit = m_sizeLimit;
    const auto readAgain = [path = m_filePath, limit] {
        QByteArray again;
        SecureFile::readRegularFile(path, limit - 1, &again, nullptr);
        return again;
    };
    JsonListDecoding<ClipItem> decoded;
    // Mapped where the system can: read into a buffer, a large file first costs the
    // zeroing of as much fresh memory.
    MappedFile mapped;
    if (mapped.map(m_filePath, m_sizeLimit - 1)) {
        decoded = ClipListReader::read(mapped.data(), mapped.size(), readAgain);
        mapped.close();
    } else {
        QByteArray bytes;
        QString readError;
        if (!SecureFile::readRegularFile(m_filePath, m_sizeLimit - 1, &bytes, &readError)) {
            qCWarning(lcHistory) << "history file not read:" << readError;
            return refuse(QFileInfo(m_filePath).size() >= m_sizeLimit ? tooLarge : readError);
        }
        decoded = ClipListReader::read(std::move(bytes), readAgain);
    }
    result.items = std::move(decoded.items);
    result.skippedEntries = decoded.skipped;
    result.renewedIds = ClipListReader::renewRepeatedIds(result.items);
    if (result.renewedIds > 0)
        qCWarning(lcHistory) << "history file held" << result.renewedIds << "clips under an id already used; gave them new ones";
    if (!decoded.lossy())
        return result;

    qCWarning(lcHistory) << "history file damaged:" << decoded.error << "skipped" << decoded.skipped << "repaired"
                         << decoded.repaired << "defaulted" << decoded.defaulted << decoded.defaultedNote;
    // Nothing will be written over it: what could be read is shown, the file stays.
    if (m_readOnlyReason)
        return result;
    result.preservedCopy = SecureFile::preserveCorrupt(m_filePath);
    if (result.preservedCopy.isEmpty())
        return refuse(Localization::text("历史文件已损坏，且未能另存副本。"));
    const QString copy = PathText::shown(result.preservedCopy);
    if (!decoded.readable && result.items.isEmpty()) {
        result.warning = Localization::format("历史文件已损坏，原文件已另存为 %@。", copy);
    } else if (!decoded.readable) {
        // Cut short (a full disk, another writer's crash) or broken part of the way.
        result.warning = Localization::substitute(CountedText::text("历史文件已损坏，已读出损坏处之前的 %@ 条记录，原文件已另存为 %@。", result.items.size()),
                                                  {QString::number(result.items.size()), copy});
    } else if (decoded.skipped == 0 && decoded.repaired == 0) {
        // Every clip was kept; some fields of some of them read as their defaults.
        result.warning = Localization::substitute(CountedText::text("历史文件中有 %@ 条记录的部分字段无法读取，已按默认值保留这些记录，原文件已另存为 %@。", decoded.defaulted),
                                                  {QString::number(decoded.defaulted), copy});
    } else if (decoded.skipped == 0) {
        result.warning = Localization::format("历史文件中有无效字符，已替换为 U+FFFD，原文件已另存为 %@。", copy);
    } else {
        result.warning = Localization::substitute(CountedText::text("历史文件中有 %@ 条记录无法读取，原文件已另存为 %@。", decoded.skipped),
                                                  {QString::number(decoded.skipped), copy});
    }
    return result;
}

void HistoryStorage::save(const QList<ClipItem> &items)
{
    saveLater([items] { return LentClips{items, {}}; });
}

void HistoryStorage::saveLater(std::function<LentClips()> snapshot)
{
    if (!m_writesAllowed) {
        qCDebug(lcHistory) << "history kept in memory only; not writing";
        return;
    }
    m_pending = std::move(snapshot);
    ++m_generation;
    if (!m_delay.isActive())
        m_waitingSince.start();
    // Restarts the quiet period, but never past the limit of the first waiting save.
    m_delay.start(int(std::clamp<qint64>(saveDelayLimitMs - m_waitingSince.elapsed(), 0, saveDelayMs)));
}

void HistoryStorage::flush()
{
    if (!m_pending)
        return;
    m_delay.stop();
    m_queue.waitForDone();
    if (m_writtenGeneration->load() != m_generation) {
        submitWrite((*m_pending)(), m_generation);
        m_queue.waitForDone();
    }
    m_pending.reset();
}

void HistoryStorage::startPendingWrite()
{
    if (m_pending)
        submitWrite((*m_pending)(), m_generation);
}

void HistoryStorage::submitWrite(LentClips snapshot, quint64 generation)
{
    // `this` is only used to post back: the destructor waits for this pool first, and
    // events posted to a destroyed object are dropped.
    m_queue.start([this, path = m_filePath, limit = m_sizeLimit, snapshot = std::move(snapshot), generation,
                   written = m_writtenGeneration, before = beforeWrite]() mutable {
        if (before)
            before();
        // Written as it is encoded: a long history is never held whole a second time. A
        // history the reader would refuse (the size limit) is given up part of the way,
        // and the previous file kept.
        qint64 size = 0;
        bool tooLarge = false;
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder))
            AppPaths::ensurePrivateDirectory(folder, nullptr);
        QString error;
        bool ok = SecureFile::writeAtomically(
            path,
            [&](const ByteSink &sink) {
                return ClipItem::writeList(snapshot.items, [&](QByteArrayView piece) {
                    size += piece.size();
                    tooLarge = size >= limit;
                    return !tooLarge && sink(piece);
                });
            },
            &error);
        // Read: the owner may change or free those clips again.
        snapshot = {};
        if (tooLarge)
            error = localizedDescription(HistoryError::tooLarge);
        if (ok)
            written->store(generation);
        else
            qCWarning(lcHistory) << "history not saved:" << error;
        const QString message = ok ? QString() : Localization::format("历史记录未能保存：%@", error);
        QMetaObject::invokeMethod(this, [this, ok, size, message] { deliver(ok, size, message); }, Qt::QueuedConnection);
    });
}

void HistoryStorage::deliver(bool ok, qint64 bytes, const QString &message)
{
    if (ok) {
        if (onSave)
            onSave(bytes);
    } else if (onError) {
        onError(message);
    }
}
