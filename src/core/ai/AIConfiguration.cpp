#include "ai/AIConfiguration.h"

namespace {

const QString completionsPath = QStringLiteral("/chat/completions");

// Whether the address names a user (even an empty one, "https://@host"): QUrl drops an
// empty user, so the authority is looked at as typed.
bool namesUser(const QString &text)
{
    const qsizetype start = text.indexOf(QLatin1String("://"));
    if (start < 0)
        return false;
    qsizetype end = text.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = text.indexOf(stop, start + 3);
        if (at >= 0)
            end = std::min(end, at);
    }
    return text.mid(start + 3, end - start - 3).contains(u'@');
}

// Plain http is allowed to this computer only, where nobody else can read the key.
bool isLoopbackName(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1")
        || host == QLatin1String("[::1]");
}

} // namespace

std::optional<QUrl> AIConfiguration::endpoint() const
{
    const QString text = baseURL.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (namesUser(text) || !url.userName().isEmpty() || !url.password().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopbackName(url.host())))
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (!path.endsWith(completionsPath))
        path += completionsPath;
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
