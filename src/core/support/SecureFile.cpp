#include "support/SecureFile.h"

#include "support/Clock.h"
#include "support/FileErrorText.h"
#include "support/MemoryAdvice.h"
#include "support/TemporaryFile.h"
#include "support/UniqueFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace {
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool SecureFile::writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // The temporary file is 0600 from its creation, before any content lands in it.
    const int code = TemporaryFile::replaceFile(path, bytes, S_IRUSR | S_IWUSR);
    if (code != 0 && error)
        *error = FileErrorText::fromErrno(code);
    return code == 0;
}

bool SecureFile::writeAtomically(const QString &path, const ByteProducer &produce, QString *error)
{
    const int code = TemporaryFile::replaceFile(path, produce, S_IRUSR | S_IWUSR);
    if (code != 0 && code != ECANCELED && error)
        *error = FileErrorText::fromErrno(code);
    return code == 0;
}

bool SecureFile::readRegularFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Open without blocking and check what was opened, not the name: a FIFO swapped in
    // between a check and an open would otherwise block the caller for ever.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(FileErrorText::fromErrno(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const QString message = FileErrorText::fromErrno(errno);
        ::close(fd);
        return fail(message);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(FileErrorText::notARegularFile());
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(FileErrorText::tooLarge());
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(FileErrorText::fromErrno(EIO));
    }
    // Read at most one byte past the size seen by fstat(): the file may have grown
    // since, and a huge limit must not turn into a huge allocation up front.
    const qint64 expected = std::min<qint64>(maxBytes, st.st_size) + 1;
    QByteArray data(expected, Qt::Uninitialized);
    // A large file lands in huge pages where the system offers them: a few dozen page
    // faults instead of one for every 4 KiB, which in a virtual machine is most of the
    // time a large read takes.
    MemoryAdvice::preferHugePages(data.data(), size_t(data.size()));
    const qint64 got = file.read(data.data(), expected);
    data.resize(std::max<qint64>(got, 0));
    if (data.size() > st.st_size && data.size() <= maxBytes) {
        // It grew: keep reading up to the limit.
        data += file.read(maxBytes + 1 - data.size());
    }
    if (data.size() > maxBytes)
        return fail(FileErrorText::tooLarge());
    // Qt's words for a failed read are English under every interface language.
    if (file.error() != QFileDevice::NoError)
        return fail(FileErrorText::fromErrno(EIO));
    *out = std::move(data);
    return true;
}

QString SecureFile::preserveCorrupt(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString target = unusedPath(path + QStringLiteral(".corrupt-") + stamp);
    if (!QFile::copy(path, target))
        return {};
    QFile::setPermissions(target, ownerOnly);
    return target;
}

QString SecureFile::unusedPath(const QString &stem, const QString &suffix)
{
    const auto taken = [](const QString &path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    };
    QString path = UniqueFile::stampedName(stem, suffix, 1);
    for (int number = 2; taken(path); ++number)
        path = UniqueFile::stampedName(stem, suffix, number);
    return path;
}
