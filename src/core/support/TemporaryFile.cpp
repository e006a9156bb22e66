#include "support/TemporaryFile.h"

#include "support/StaleTemporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArrayView namePrefix(".vastel-");
const QByteArrayView nameSuffix(".tmp");
// The characters mkostemps() puts in place of the Xs.
constexpr int randomLength = 6;

// The files made and not yet moved into place or removed, each with its record (empty
// when none is kept), for removeAllBeforeEnd(). A file is made and listed, and moved or
// removed and struck off, under the lock.
std::mutex liveLock;
std::map<QByteArray, QByteArray> &live()
{
    static auto *const files = new std::map<QByteArray, QByteArray>(); // never destroyed: exit() may still need it
    return *files;
}
// Where the records go; empty for none. Set under the lock.
QByteArray &recordFolder()
{
    static auto *const folder = new QByteArray();
    return *folder;
}

void strikeOff(const QByteArray &path)
{
    const auto found = live().find(path);
    if (found == live().end())
        return;
    if (!found->second.isEmpty())
        ::unlink(found->second.constData());
    live().erase(found);
}
} // namespace

TemporaryFile::TemporaryFile(const QString &folder)
{
    const std::lock_guard<std::mutex> listed(liveLock);
    create(QFile::encodeName(folder));
}

void TemporaryFile::create(const QByteArray &folder)
{
    const auto unrecorded = [this, &folder] {
        QByteArray pattern = folder;
        pattern.append('/').append(namePrefix).append(QByteArray(randomLength, 'X')).append(nameSuffix);
        m_fd = ::mkostemps(pattern.data(), int(nameSuffix.size()), O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        m_path = pattern;
        live().emplace(m_path, QByteArray());
    };
    if (recordFolder().isEmpty())
        return unrecorded();
    // The record first, named as the file will be: a kill at any point leaves either no
    // file or a record of it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray record = recordFolder() + '/' + QByteArray(randomLength, 'X');
        const int recordFd = ::mkostemp(record.data(), O_CLOEXEC);
        if (recordFd < 0)
            return unrecorded(); // the records' folder is gone or full: the file is still made
        QByteArray path = folder;
        path.append('/').append(namePrefix).append(record.right(randomLength)).append(nameSuffix);
        const int written = writeAll(recordFd, path);
        ::close(recordFd);
        if (written != 0) {
            ::unlink(record.constData());
            m_error = written;
            return;
        }
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_path = path;
            m_record = record;
            live().emplace(m_path, m_record);
            return;
        }
        const int code = errno;
        ::unlink(record.constData());
        if (code != EEXIST) {
            m_error = code;
            return;
        }
    }
    m_error = EEXIST;
}

TemporaryFile::~TemporaryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_path.isEmpty()) {
        const std::lock_guard<std::mutex> listed(liveLock);
        ::unlink(m_path.constData());
        strikeOff(m_path);
    }
}

void TemporaryFile::release()
{
    if (m_path.isEmpty())
        return;
    const std::lock_guard<std::mutex> listed(liveLock);
    strikeOff(m_path);
    m_path.clear();
}

void TemporaryFile::setRecordFolder(const QString &folder)
{
    const std::lock_guard<std::mutex> listed(liveLock);
    recordFolder() = QFile::encodeName(folder);
}

int TemporaryFile::removeRecorded(std::optional<qint64> olderThanSeconds)
{
    QByteArray folder;
    {
        const std::lock_guard<std::mutex> listed(liveLock);
        folder = recordFolder();
    }
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QDir records(QFile::decodeName(folder));
    const QStringList names = records.entryList(QDir::Files | QDir::Hidden | QDir::System);
    const qint64 now = ::time(nullptr);
    for (const QString &name : names) {
        const QByteArray record = folder + '/' + QFile::encodeName(name);
        {
            // A record of this run names a file still being written.
            const std::lock_guard<std::mutex> listed(liveLock);
            bool ours = false;
            for (const auto &[path, recorded] : live())
                ours = ours || recorded == record;
            if (ours)
                continue;
        }
        QFile file(QFile::decodeName(record));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray path = file.read(4096);
        file.close();
        const QByteArray expectedName = namePrefix.toByteArray() + QFile::encodeName(name) + nameSuffix.toByteArray();
        const qsizetype slash = path.lastIndexOf('/');
        struct stat st {};
        const bool named = QFile::encodeName(name).size() == randomLength && slash > 0
            && path.mid(slash + 1) == expectedName && isTemporaryName(expectedName);
        const bool present = named && ::lstat(path.constData(), &st) == 0;
        if (present && !S_ISREG(st.st_mode)) {
            // Not a file of ours, whatever its name: it stays, the record goes.
            ::unlink(record.constData());
            continue;
        }
        if (present && olderThanSeconds && now - qint64(st.st_mtime) <= *olderThanSeconds)
            continue;
        if (present && ::unlink(path.constData()) == 0)
            ++removed;
        ::unlink(record.constData());
    }
    return removed;
}

void TemporaryFile::removeAllBeforeEnd()
{
    // Never unlocked: the process ends next.
    liveLock.lock();
    for (const auto &[path, record] : live()) {
        ::unlink(path.constData());
        if (!record.isEmpty())
            ::unlink(record.constData());
    }
    live().clear();
}

bool TemporaryFile::fail(int code)
{
    m_error = code;
    return false;
}

int TemporaryFile::writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

int TemporaryFile::writeAndSync(int fd, const QByteArray &bytes)
{
    if (const int code = writeAll(fd, bytes))
        return code;
    // Some file systems cannot sync (EINVAL); their data is as safe as they make it.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

bool TemporaryFile::write(const QByteArray &bytes)
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    const int code = writeAndSync(m_fd, bytes);
    return code == 0 || fail(code);
}

bool TemporaryFile::append(QByteArrayView bytes)
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    const int code = writeAll(m_fd, bytes);
    return code == 0 || fail(code);
}

bool TemporaryFile::sync()
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    return ::fsync(m_fd) == 0 || errno == EINVAL || fail(errno);
}

bool TemporaryFile::setMode(mode_t mode)
{
    if (m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    return ::fchmod(m_fd, mode) == 0 || fail(errno);
}

bool TemporaryFile::close()
{
    if (m_fd < 0)
        return m_error == 0 || fail(m_error);
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 || fail(errno);
}

bool TemporaryFile::replace(const QByteArray &target)
{
    if (m_fd >= 0 && !close())
        return false;
    if (m_path.isEmpty())
        return fail(m_error ? m_error : EBADF);
    {
        // Not while the files are being removed before the end: one moved into place then
        // would be a page of a series the user was never told of.
        const std::lock_guard<std::mutex> listed(liveLock);
        if (::rename(m_path.constData(), target.constData()) != 0)
            return fail(errno);
        strikeOff(m_path);
        m_path.clear();
    }
    return true;
}

mode_t TemporaryFile::documentMode()
{
    // Read where the kernel shows it: setting the mask to read it would, for a moment,
    // give files that other threads create meanwhile no mask at all.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return 0666 & ~mode_t(mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int TemporaryFile::resolveTarget(const QString &path, QByteArray *target, std::optional<mode_t> *mode)
{
    // The file a link names is the one written, as an editor saving through the link would.
    QFileInfo existing(path);
    for (int depth = 0; existing.isSymLink(); ++depth) {
        if (depth == 40)
            return ELOOP;
        existing.setFile(existing.symLinkTarget());
    }
    *target = QFile::encodeName(existing.absoluteFilePath());
    struct stat st {};
    if (::stat(target->constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        // A file the user may not write stays as it is, although the folder would let
        // a new file take its name.
        if (::access(target->constData(), W_OK) != 0)
            return errno;
        if (!*mode)
            *mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }
    return 0;
}

int TemporaryFile::replaceFile(const QString &path, const QByteArray &bytes, std::optional<mode_t> mode)
{
    QByteArray target;
    if (const int code = resolveTarget(path, &target, &mode))
        return code;
    TemporaryFile file(QFileInfo(QFile::decodeName(target)).absolutePath());
    if (file.isOpen() && file.write(bytes) && file.setMode(mode ? *mode : documentMode()) && file.replace(target))
        return 0;
    return file.error();
}

int TemporaryFile::replaceFile(const QString &path, const ByteProducer &produce, std::optional<mode_t> mode)
{
    QByteArray target;
    if (const int code = resolveTarget(path, &target, &mode))
        return code;
    TemporaryFile file(QFileInfo(QFile::decodeName(target)).absolutePath());
    if (!file.isOpen())
        return file.error();
    if (!produce([&file](QByteArrayView piece) { return file.append(piece); }))
        return file.error() ? file.error() : ECANCELED;
    if (file.sync() && file.setMode(mode ? *mode : documentMode()) && file.replace(target))
        return 0;
    return file.error();
}

bool TemporaryFile::isTemporaryName(QByteArrayView name)
{
    if (name.size() != namePrefix.size() + randomLength + nameSuffix.size() || !name.startsWith(namePrefix)
        || !name.endsWith(nameSuffix))
        return false;
    for (const char c : name.sliced(namePrefix.size(), randomLength)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int TemporaryFile::removeLeftovers(const QString &folder, std::optional<qint64> olderThanSeconds)
{
    return StaleTemporaries::remove(folder, &TemporaryFile::isTemporaryName, olderThanSeconds);
}
