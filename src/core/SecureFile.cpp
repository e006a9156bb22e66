/*
 * Writes files atomically with owner-only permissions, reads regular files up to a size limit and
 * sets aside copies of damaged ones. Failure shows in the return value; writing and reading also
 * give a message if the error pointer is not null.
 */
#include "SecureFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>

namespace {
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool SecureFile::writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // The bytes go to a temporary file that commit() renames over path, so after a failed write
    // the previous file is still there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Tighten before any content lands in the temporary file.
    file.setPermissions(ownerOnly);
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        // Comes after errorString() has been read, because it sets an error of its own.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QFile::setPermissions(path, ownerOnly);
    return true;
}

bool SecureFile::readRegularFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *error)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // stat() follows symbolic links, so a link to a regular file is accepted. The type is checked
    // before opening, as opening a pipe could block.
    if (::stat(native.constData(), &st) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = QStringLiteral("not a regular file");
        return false;
    }
    if (st.st_size > maxBytes) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Read at most one byte past the size seen by stat(): the file may have grown
    // since, and a huge limit must not turn into a huge allocation up front.
    QByteArray data = file.read(std::min<qint64>(maxBytes, st.st_size) + 1);
    // With a limit of 1000 and 100 bytes seen by stat(), 101 bytes read reveal growth. Up to 900
    // more follow, and a total of 1001 means too large.
    if (data.size() > st.st_size && data.size() <= maxBytes) {
        // It grew: keep reading up to the limit.
        data += file.read(maxBytes + 1 - data.size());
    }
    if (data.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    // A failed read may simply return less data, so this is checked before out is assigned; on
    // failure out stays untouched.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *out = std::move(data);
    return true;
}

// Copies rather than moves, so the original stays at path. The result is empty if there is no file
// or the copy fails, for instance because the target exists.
QString SecureFile::preserveCorrupt(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString target = path + QStringLiteral(".corrupt-") + stamp;
    if (!QFile::copy(path, target))
        return {};
    QFile::setPermissions(target, ownerOnly);
    return target;
}
