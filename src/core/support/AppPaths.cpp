#include "support/AppPaths.h"

#include <QDir>
#include <QFile>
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
