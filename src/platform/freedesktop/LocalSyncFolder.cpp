#include "platform/freedesktop/LocalSyncFolder.h"

#include "support/Clock.h"
#include "support/FileErrorText.h"

#include "settings/Localization.h"
#include "support/MemoryAdvice.h"
#include "support/StaleTemporaries.h"
#include "support/TemporaryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcSyncFolder, "app.vastel.clipboard.sync")

namespace {

const char *const folderName = "Vastel";
const char *const fileName = "history.json";
const QByteArray temporaryPrefix = QByteArrayLiteral(".history.json.");
const QByteArray temporarySuffix = QByteArrayLiteral(".tmp");

// What went wrong, in the words the program uses for every file error; a link where the
// folder or file should be is refused on purpose (never followed), and says so.
QString describe(int error)
{
    if (error == ELOOP)
        return Localization::text("是一个符号链接");
    return FileErrorText::fromErrno(error);
}

SyncFolder::Stamp stampOf(const struct stat &st)
{
    SyncFolder::Stamp stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return stamp;
}

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and tells whether the close reported an error (a network file system
    // may report a failed write only here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The folder "Vastel" inside the chosen one, opened without following a link; -1 on
// failure, with `missing` telling that nothing is there and `why` what is there instead
// (a link says that it is one, as the file does).
int openOwnFolder(int parent, bool *missing, QString *why)
{
    const int folder = ::openat(parent, folderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0)
        return folder;
    const int error = errno;
    *missing = error == ENOENT;
    struct stat st {};
    if (::fstatat(parent, folderName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        *why = Localization::text("「Vastel」文件夹是一个符号链接");
    else
        *why = describe(error);
    return -1;
}

bool isOurTemporary(QByteArrayView view)
{
    return view.size() > temporaryPrefix.size() + temporarySuffix.size() && view.startsWith(temporaryPrefix)
        && view.endsWith(temporarySuffix);
}

QByteArray temporaryName()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = temporaryPrefix;
    for (int i = 0; i < 12; ++i)
        name.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return name + temporarySuffix;
}

class LocalSharedFile final : public SyncFolder::SharedFile {
public:
    explicit LocalSharedFile(const QString &folder)
        : m_folder(folder)
        , m_path(QDir(QDir(folder).filePath(QLatin1String(folderName))).filePath(QLatin1String(fileName)))
    {
    }

    QString displayName() const override { return m_path; }

    SyncFolder::Stamp stamp() override
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0)
            return {};
        return stampOf(st);
    }

    SyncFolder::ReadResult read(qint64 maxBytes) override
    {
        // A sync tool that rewrites the file in place may be in the middle of it: a
        // version that changed while it was read is read again.
        SyncFolder::ReadResult result;
        for (int attempt = 0; attempt < 3; ++attempt) {
            result = readOnce(maxBytes);
            if (result.outcome != SyncFolder::ReadResult::Outcome::read || stamp() == result.stamp)
                return result;
        }
        result.outcome = SyncFolder::ReadResult::Outcome::failed;
        result.bytes.clear();
        result.error = Localization::text("文件正被其他程序改写");
        return result;
    }

    using SharedFile::write;
    SyncFolder::WriteResult write(const ByteProducer &produce, const SyncFolder::Stamp &expected,
                                  bool createFolder) override
    {
        SyncFolder::WriteResult result;
        const auto fail = [&result](int error) {
            result.outcome = SyncFolder::WriteResult::Outcome::failed;
            result.error = describe(error);
            return result;
        };
        const QByteArray folder = QFile::encodeName(m_folder);
        Descriptor parent(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent.valid())
            return fail(errno);
        // Only our own folder is made, and only when asked; the chosen one must be there
        // (a share that is not mounted must not be filled on the local disk).
        if (createFolder && ::mkdirat(parent.get(), folderName, 0700) != 0 && errno != EEXIST)
            return fail(errno);
        bool missing = false;
        Descriptor directory(openOwnFolder(parent.get(), &missing, &result.error));
        if (!directory.valid()) {
            result.outcome = missing ? SyncFolder::WriteResult::Outcome::folderMissing
                                     : SyncFolder::WriteResult::Outcome::failed;
            return result;
        }
        struct stat own {};
        if (::fstat(directory.get(), &own) == 0 && own.st_uid == ::geteuid() && (own.st_mode & 07777) != 0700)
            ::fchmod(directory.get(), 0700);
        removeStaleTemporaries(directory.get());

        const QByteArray temporary = temporaryName();
        Descriptor file(::openat(directory.get(), temporary.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid())
            return fail(errno);
        const auto discard = [&directory, &temporary] { ::unlinkat(directory.get(), temporary.constData(), 0); };
        struct stat written {};
        // The umask cannot widen 0600, but a file system may have given another mode.
        if (::fchmod(file.get(), 0600) != 0) {
            const int error = errno;
            discard();
            return fail(error);
        }
        int writeError = 0;
        const bool produced = produce([&file, &writeError](QByteArrayView piece) {
            writeError = TemporaryFile::writeAll(file.get(), piece);
            return writeError == 0;
        });
        if (!produced && writeError == 0) {
            discard();
            return result; // given up by the producer: failed, without an error of ours
        }
        // Some file systems cannot sync (EINVAL); their data is as safe as they make it.
        if (produced && ::fsync(file.get()) != 0 && errno != EINVAL)
            writeError = errno;
        if (!produced || writeError != 0 || ::fstat(file.get(), &written) != 0 || !file.close()) {
            const int error = writeError != 0 ? writeError : errno;
            discard();
            return fail(error);
        }

        // The last moment before the rename: if another program (a sync tool bringing
        // another computer's version) replaced the file since we read it, our merge is
        // out of date and must be made again.
        if (currentStamp(directory.get()) != expected) {
            discard();
            result.outcome = SyncFolder::WriteResult::Outcome::changedMeanwhile;
            return result;
        }
        if (::renameat(directory.get(), temporary.constData(), directory.get(), fileName) != 0) {
            const int error = errno;
            discard();
            return fail(error);
        }
        ::fsync(directory.get());
        result.outcome = SyncFolder::WriteResult::Outcome::written;
        const SyncFolder::Stamp now = currentStamp(directory.get());
        if (now.exists && now.inode == quint64(written.st_ino) && now.device == quint64(written.st_dev))
            result.stamp = now;
        else
            result.stamp = SyncFolder::Stamp{true, 0, 0, -1, -1, -1}; // replaced at once: unknown
        return result;
    }

private:
    SyncFolder::ReadResult readOnce(qint64 maxBytes)
    {
        SyncFolder::ReadResult result;
        const auto fail = [&result](const QString &why) {
            result.outcome = SyncFolder::ReadResult::Outcome::failed;
            result.bytes.clear();
            result.error = why;
            return result;
        };
        const auto missing = [&result] {
            result.outcome = SyncFolder::ReadResult::Outcome::missing;
            return result;
        };
        Descriptor parent(::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent.valid())
            return errno == ENOENT ? missing() : fail(describe(errno));
        // The folder and the file are opened without following a link (whatever a link
        // from another computer points at is never read), the file without blocking (a
        // FIFO put there never hangs the pass).
        bool noFolder = false;
        QString why;
        Descriptor directory(openOwnFolder(parent.get(), &noFolder, &why));
        if (!directory.valid())
            return noFolder ? missing() : fail(why);
        Descriptor fd(::openat(directory.get(), fileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!fd.valid())
            return errno == ENOENT ? missing() : fail(describe(errno));
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            return fail(describe(errno));
        if (!S_ISREG(st.st_mode))
            return fail(FileErrorText::notARegularFile());
        result.stamp = stampOf(st);
        if (st.st_size >= maxBytes) {
            result.tooLarge = true;
            return fail(FileErrorText::tooLarge());
        }
        // One byte more than fstat() said, to notice a file that grew meanwhile.
        QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        MemoryAdvice::preferHugePages(data.data(), size_t(data.size()));
        qsizetype got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd.get(), data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(describe(errno));
            if (n == 0)
                break;
            got += n;
        }
        if (got > st.st_size) {
            // It grew while being read: the next attempt reads the new version whole.
            result.stamp = SyncFolder::Stamp{true, 0, 0, -1, -1, -1};
        }
        data.resize(std::min<qsizetype>(got, st.st_size));
        result.outcome = SyncFolder::ReadResult::Outcome::read;
        result.bytes = std::move(data);
        return result;
    }

    static SyncFolder::Stamp currentStamp(int directory)
    {
        struct stat st {};
        if (::fstatat(directory, fileName, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return {};
        return stampOf(st);
    }

    static void removeStaleTemporaries(int directory)
    {
        if (const int removed = StaleTemporaries::remove(directory, isOurTemporary, LocalSyncFolder::staleTemporarySeconds))
            qCInfo(lcSyncFolder) << "removed" << removed << "temporary files left behind by ended writes";
    }

    QString m_folder;
    QString m_path;
};

} // namespace

LocalSyncFolder::LocalSyncFolder(std::function<QString()> chosen)
    : m_chosen(std::move(chosen))
{
}

SyncFolder::Location LocalSyncFolder::locate()
{
    Location location;
    location.folder = m_chosen ? m_chosen() : QString();
    if (location.folder.trimmed().isEmpty()) {
        location.problem = Location::Problem::notChosen;
        return location;
    }
    const QString folder = resolve(location.folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        location.problem = Location::Problem::notFound;
        return location;
    }
    location.problem = Location::Problem::none;
    location.file = sharedFile(folder);
    return location;
}

std::shared_ptr<SyncFolder::SharedFile> LocalSyncFolder::sharedFile(const QString &folder)
{
    return std::make_shared<LocalSharedFile>(folder);
}

QDateTime LocalSyncFolder::now() const
{
    return Clock::now();
}
