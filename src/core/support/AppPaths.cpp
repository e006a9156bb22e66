/*
 * Turns the desktop's standard locations into Vastel's own folders, making each one on demand and
 * setting it to mode 0700 before its path is handed out. Both public lookups run through
 * underLocation, which relies on ensurePrivateDirectory for the creation and the chmod. An empty
 * string means refusal, with the reason in the optional out-parameters. ownFolders stands apart:
 * it only looks at what exists and changes nothing.
 */
#include "support/AppPaths.h"

#include "support/FileErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>

namespace {
QString underLocation(QStandardPaths::StandardLocation location, const QString &name, QString *error, int *readOnly)
{
    if (readOnly)
        *readOnly = 0;
    const QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty()) {
        if (error)
            *error = FileErrorText::fromErrno(ENOENT);
        return {};
    }
    const QString path = QDir(base).filePath(name);
    int tightenError = 0;
    if (AppPaths::ensurePrivateDirectory(path, error, &tightenError))
        return path;
    // There, but not ours to make private: what is in it can still be read.
    const QFileInfo folder(path);
    // tightenError is nonzero only when mkpath succeeded and chmod did not, so a folder that could
    // not be made never passes as read-only. `error` stays filled on this way out: judge by the
    // returned path, not by the message.
    if (readOnly && tightenError != 0 && folder.isDir() && folder.isReadable() && folder.isExecutable()) {
        *readOnly = tightenError;
        return path;
    }
    return {};
}
} // namespace

QString AppPaths::dataDirectory(QString *error, int *readOnly)
{
    return underLocation(QStandardPaths::GenericDataLocation, QStringLiteral("Vastel"), error, readOnly);
}

QString AppPaths::configDirectory(QString *error, int *readOnly)
{
    return underLocation(QStandardPaths::GenericConfigLocation, QStringLiteral("Vastel"), error, readOnly);
}

QString AppPaths::dataSubdirectory(const QString &name, QString *error)
{
    // No `readOnly` is passed, so a data folder that cannot be tightened gives an empty path here
    // even when it is readable.
    const QString data = dataDirectory(error);
    if (data.isEmpty())
        return {};
    const QString path = QDir(data).filePath(name);
    return ensurePrivateDirectory(path, error) ? path : QString();
}

QStringList AppPaths::ownFolders()
{
    QStringList folders;
    const auto add = [&folders](QStandardPaths::StandardLocation location) {
        const QString base = QStandardPaths::writableLocation(location);
        const QString path = base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Vastel"));
        if (!path.isEmpty() && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            folders.append(path);
        return path;
    };
    const QString data = add(QStandardPaths::GenericDataLocation);
    // `add` returns the path even when it left the folder out, so only the list shows whether the
    // data folder was accepted.
    if (!folders.isEmpty()) {
        // Links are not followed: what they name is not ours.
        for (const QString &name : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden))
            folders.append(QDir(data).filePath(name));
    }
    add(QStandardPaths::GenericConfigLocation);
    return folders;
}

bool AppPaths::ensurePrivateDirectory(const QString &path, QString *error, int *tightenError)
{
    if (tightenError)
        *tightenError = 0;
    const auto fail = [error](int code) {
        if (error)
            *error = FileErrorText::fromErrno(code);
        return false;
    };
    // mkpath reports just true or false; clearing errno first keeps a stale number from being
    // taken for its reason.
    errno = 0;
    if (!QDir().mkpath(path)) {
        // Saved before QFileInfo looks at the disk, which may overwrite errno.
        const int code = errno != 0 ? errno : EACCES;
        const QFileInfo there(path);
        return fail(there.exists() && !there.isDir() ? ENOTDIR : code);
    }
    // Needed for a new folder too: mkpath without permissions follows the umask, so 022 would
    // leave 0755.
    if (::chmod(QFile::encodeName(path).constData(), S_IRWXU) != 0) {
        const int code = errno;
        if (tightenError)
            *tightenError = code;
        return fail(code);
    }
    return true;
}
