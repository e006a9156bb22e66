#include "support/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString underLocation(QStandardPaths::StandardLocation location, const QString &name, QString *error)
{
    const QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("no writable location for %1").arg(name);
        return {};
    }
    const QString path = QDir(base).filePath(name);
    return AppPaths::ensurePrivateDirectory(path, error) ? path : QString();
}
} // namespace

QString AppPaths::dataDirectory(QString *error)
{
    return underLocation(QStandardPaths::GenericDataLocation, QStringLiteral("Vastel"), error);
}

QString AppPaths::configDirectory(QString *error)
{
    return underLocation(QStandardPaths::GenericConfigLocation, QStringLiteral("Vastel"), error);
}

QString AppPaths::dataSubdirectory(const QString &name, QString *error)
{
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
    if (!folders.isEmpty()) {
        // Links are not followed: what they name is not ours.
        for (const QString &name : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden))
            folders.append(QDir(data).filePath(name));
    }
    add(QStandardPaths::GenericConfigLocation);
    return folders;
}

bool AppPaths::ensurePrivateDirectory(const QString &path, QString *error)
{
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(path);
        return false;
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("cannot restrict permissions of %1").arg(path);
        return false;
    }
    return true;
}
