/*
 * Writes bytes to the first folder that takes them and logs the outcome. write() walks the list
 * from folders() in order and goes on to the next when one fails. The list is built anew on each
 * call and may create the private folders on the way, so merely asking for it can touch the disk.
 */
#include "desktop/RescueFile.h"

#include "support/AppPaths.h"
#include "support/UniqueFile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRescue, "app.vastel.clipboard.rescue")

QString RescueFile::privateFolderIn(const QString &shared)
{
    // An unset variable arrives as empty, and the folder would otherwise land in the current
    // directory.
    if (shared.isEmpty())
        return {};
    const QString path = QDir(shared).filePath(QStringLiteral("vastel-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Made by someone else before us, or swapped for a link: not a place for our text.
    struct stat st {};
    // lstat() looks at a link itself, which then fails as no directory. The mask covers group and
    // others: 0700 passes, 0750 leaves 050 and is refused.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return path;
}

QStringList RescueFile::folders()
{
    QStringList found;
    for (const QString &folder : {AppPaths::dataDirectory(), privateFolderIn(qEnvironmentVariable("XDG_RUNTIME_DIR")),
                                  privateFolderIn(QDir::tempPath()),
                                  QStandardPaths::writableLocation(QStandardPaths::HomeLocation)}) {
        if (!folder.isEmpty() && !found.contains(folder))
            found.append(folder);
    }
    return found;
}

std::optional<QString> RescueFile::write(const QString &name, const QByteArray &bytes)
{
    // A draft of an earlier end of the same name (its stamp repeated) stays.
    const qsizetype dot = name.lastIndexOf(u'.');
    // "draft.txt" splits into "draft" and ".txt"; ".draft", with its dot at 0, stays whole.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (const QString &folder : folders()) {
        QString error;
        if (const QString path = UniqueFile::writeStamped(QDir(folder).filePath(stem), suffix, bytes, &error);
            !path.isEmpty()) {
            qCWarning(lcRescue).noquote() << "kept" << name << "in" << path;
            return path;
        }
        qCWarning(lcRescue).noquote() << "could not keep" << name << "in" << folder + ":" << error;
    }
    qCCritical(lcRescue).noquote() << name << "could not be kept anywhere; what it held is lost";
    return std::nullopt;
}
