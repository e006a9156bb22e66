/*
 * Turns a chosen folder into a clean absolute path by text alone.
 */
#include "platform/SyncFolder.h"

#include <QDir>

QString SyncFolder::resolve(const QString &chosen)
{
    QString path = chosen.trimmed();
    // mid(1) keeps the slash, so "~/Sync" becomes home plus "/Sync"; "~bob/x" stays relative and
    // gives an empty text.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (!QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}
