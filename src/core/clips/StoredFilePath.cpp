#include "clips/StoredFilePath.h"

#include <QFile>

namespace {
const QLatin1StringView urlPrefix("file://");

bool isURLForm(const QString &stored)
{
    return stored.startsWith(urlPrefix);
}
} // namespace

QString StoredFilePath::fromURL(const QUrl &url)
{
    // The path's bytes as the URL encodes them, before any decoding as UTF-8.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isValidUtf8())
        return url.toLocalFile();
    // The slash is exempt from encoding so that directories stay separate, while a byte E9 becomes
    // "%E9".
    return QUrl::fromEncoded(QByteArray("file://") + bytes.toPercentEncoding("/")).toString(QUrl::FullyEncoded);
}

QUrl StoredFilePath::toURL(const QString &stored)
{
    if (isURLForm(stored))
        return QUrl::fromEncoded(stored.toLatin1(), QUrl::StrictMode);
    return QUrl::fromLocalFile(stored);
}

QByteArray StoredFilePath::nativePath(const QString &stored)
{
    if (isURLForm(stored))
        return QByteArray::fromPercentEncoding(toURL(stored).path(QUrl::FullyEncoded).toLatin1());
    return QFile::encodeName(stored);
}

QString StoredFilePath::shown(const QString &stored)
{
    return isURLForm(stored) ? QString::fromUtf8(nativePath(stored)) : stored;
}
