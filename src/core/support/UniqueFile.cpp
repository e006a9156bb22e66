/*
 * Writes the bytes to a temporary file in the target folder, then tries numbered names until one
 * can be claimed without replacing a file. Both public writers go through the same loop and differ
 * only in the naming function, the folder's source and the mode. The loop starts with a rename
 * that refuses an existing target, falls back to a hard link and then to creating the target
 * directly. A taken name moves the counter on; any other error ends the series with an empty path
 * and its reason.
 */
#include "support/UniqueFile.h"

#include "support/FileErrorText.h"
#include "support/TemporaryFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return FileErrorText::fromErrno(code);
}

// The last resort where the file system can neither move without replacing nor make
// hard links: create the target itself exclusively and write into it.
enum class Outcome { written, taken, failed };
Outcome writeExclusively(const QByteArray &path, const QByteArray &bytes, mode_t mode, QString *error)
{
    // O_EXCL makes open() fail with EEXIST when the name exists, even as a dangling symbolic link,
    // so checking and creating are one step.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST)
            return Outcome::taken;
        *error = systemError(errno);
        return Outcome::failed;
    }
    int code = TemporaryFile::writeAndSync(fd, bytes);
    // close() can still report a write error. It counts only when the write itself gave none, so
    // the first failure is the one reported.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    // The name was created by the open() above, so the incomplete file is this call's to remove.
    // The code was saved before, so unlink() may change errno.
    if (code != 0) {
        *error = systemError(code);
        ::unlink(path.constData());
        return Outcome::failed;
    }
    return Outcome::written;
}

// Moves `bytes`, written in full to a temporary file in `folder`, to the first free name
// that `name` gives for 1, 2, ... there.
QString writeSeries(const QString &folder, const std::function<QString(int)> &name, const QByteArray &bytes,
                    mode_t mode, QString *error)
{
    QString ignored;
    // With a null `error` the reasons go to a local string, so the code below can write one
    // without a check.
    QString &reason = error ? *error : ignored;
    const QDir dir(folder);

    // A hidden temporary name that no series name can take.
    TemporaryFile temporary(folder);
    // The mode is set before the file gets its series name, so a rename or link never shows it
    // there with other permissions.
    if (!temporary.write(bytes) || !temporary.setMode(mode) || !temporary.close()) {
        reason = systemError(temporary.error());
        return QString();
    }
    const QByteArray &temporaryPath = temporary.path();

    // Kept outside the loop and only moved forward. If the rename is unsupported at n 1 and the
    // link then finds that name taken, n 2 starts with the link at once.
    enum class Method { rename, link, exclusive } method = Method::rename;
    for (int n = 1; n <= UniqueFile::maximumCounter; ++n) {
        const QString path = dir.filePath(name(n));
        const QByteArray target = QFile::encodeName(path);
        if (method == Method::rename) {
            if (::renameat2(AT_FDCWD, temporaryPath.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
                // The file now lives under its series name, so `temporary` has to give it up.
                temporary.release();
                return path;
            }
            if (errno == EEXIST)
                continue;
            // These codes mean that the call or its flag is not supported, not that this name
            // failed; any other error ends the series.
            if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
                reason = systemError(errno);
                return QString();
            }
            method = Method::link; // the file system cannot; try this name again
        }
        // Also entered in the same turn in which the rename was refused, so the current n is not
        // skipped. link() too fails with EEXIST instead of replacing.
        if (method == Method::link) {
            if (::link(temporaryPath.constData(), target.constData()) == 0)
                return path; // the temporary name goes with `temporary`
            if (errno == EEXIST)
                continue;
            if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) {
                reason = systemError(errno);
                return QString();
            }
            method = Method::exclusive;
        }
        // `bytes` are written a second time here, since the temporary file could not be given the
        // name. The `continue` belongs to the for loop, not to the switch.
        switch (writeExclusively(target, bytes, mode, &reason)) {
        case Outcome::written: return path;
        case Outcome::taken: continue;
        case Outcome::failed: return QString();
        }
    }
    // Reached only when every name up to the last counter was taken.
    reason = systemError(EEXIST);
    return QString();
}

} // namespace

QString UniqueFile::candidateName(const QString &baseName, const QString &extension, int n)
{
    const QString suffix = QLatin1Char('.') + extension;
    if (n <= 1)
        return baseName + suffix;
    return baseName + QLatin1Char(' ') + QString::number(n) + suffix;
}

QString UniqueFile::stampedName(const QString &stem, const QString &suffix, int n)
{
    // Unlike the extension in candidateName(), `suffix` brings its own dot: "a", ".txt" and 2 give
    // "a-2.txt".
    if (n <= 1)
        return stem + suffix;
    return stem + QLatin1Char('-') + QString::number(n) + suffix;
}

QString UniqueFile::write(const QString &folder, const QString &baseName, const QString &extension,
                          const QByteArray &bytes, QString *error)
{
    return writeSeries(
        folder, [&](int n) { return candidateName(baseName, extension, n); }, bytes, TemporaryFile::documentMode(),
        error);
}

QString UniqueFile::writeStamped(const QString &stem, const QString &suffix, const QByteArray &bytes, QString *error)
{
    // Parts the folder from the name: "/tmp/a" gives "/tmp" and "a", and a stem without a folder
    // gives ".", the current directory.
    const QFileInfo where(stem);
    const QString name = where.fileName();
    return writeSeries(
        where.path(), [&](int n) { return stampedName(name, suffix, n); }, bytes, S_IRUSR | S_IWUSR, error);
}
