/*
 * Shortens paths by comparing cleaned text alone, so symbolic links are not resolved.
 */
#include "support/PathText.h"

#include <QDir>

QString PathText::shown(const QString &path)
{
    return shown(path, QDir::homePath());
}

QString PathText::shown(const QString &path, const QString &home)
{
    if (path.isEmpty())
        return path;
    const QString cleaned = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(home);
    // A home of "/" (or none) would put a "~" before every path.
    if (!QDir::isAbsolutePath(cleaned) || !QDir::isAbsolutePath(base) || base == QLatin1String("/"))
        return cleaned;
    if (cleaned == base)
        return QStringLiteral("~");
    // The added slash keeps siblings out: with home /home/a, /home/ab/x stays whole while
    // /home/a/x becomes ~/x.
    if (cleaned.startsWith(base + u'/'))
        return u'~' + cleaned.mid(base.size());
    return cleaned;
}
