#include "desktop/RescueFile.h"

#include "support/AppPaths.h"
#include "support/SecureFile.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcRescue, "app.vastel.clipboard.rescue")

QStringList RescueFile::folders()
{
    QStringList found;
    for (const QString &folder : {AppPaths::dataDirectory(), qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                                  QStandardPaths::writableLocation(QStandardPaths::HomeLocation)}) {
        if (!folder.isEmpty() && !found.contains(folder))
            found.append(folder);
    }
    return found;
}

std::optional<QString> RescueFile::write(const QString &name, const QByteArray &bytes)
{
    for (const QString &folder : folders()) {
        const QString path = QDir(folder).filePath(name);
        QString error;
        if (SecureFile::writeAtomically(path, bytes, &error)) {
            qCWarning(lcRescue).noquote() << "kept" << name << "in" << path;
            return path;
        }
        qCWarning(lcRescue).noquote() << "could not keep" << name << "in" << folder + ":" << error;
    }
    qCCritical(lcRescue).noquote() << name << "could not be kept anywhere; what it held is lost";
    return std::nullopt;
}
