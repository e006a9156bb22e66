/*
 * Builds the chat request and reads its reply, keeping no state between the two. request() stops
 * at the first input that fails and puts the reason into Request::error; complete() passes the
 * outcome, good or bad, to a new AICall, so callers learn of a bad configuration through the same
 * signal as of a reply. result() is the way back: AICall runs it on a pool thread with the body
 * and the status, so it must use nothing but its arguments.
 */
#include "ai/AIClient.h"

#include "ai/AICall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

AIClient::Request refused(AIClientError::Kind kind)
{
    AIClient::Request request;
    request.error = AIClientError::of(kind);
    return request;
}

AIClient::Reply failed(AIClientError::Kind kind, int code = 0)
{
    return AIClient::Reply{QString(), AIClientError::of(kind, code)};
}

// A key goes into a header line: a line break or another control character in it would
// end the line and start another header.
bool fitsAHeader(const QString &key)
{
    for (const QChar c : key) {
        // Leaves 0x20 to 0x7e, so a tab or an "é" is refused. An empty key passes, and request()
        // then sends no key at all.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QJsonObject message(const char *role, const QString &content)
{
    return QJsonObject{{QStringLiteral("role"), QLatin1String(role)}, {QStringLiteral("content"), content}};
}

} // namespace

// The size check converts the text only when it might be too long. 43,690 UTF-16 units make at
// most 131,070 bytes and pass at once; 43,691 could make 131,073, so the text is converted and
// counted, and passes if it is plain ASCII.
AIClient::Request AIClient::request(const AIConfiguration &configuration, const QString &instruction,
                                    const QString &text)
{
    const std::optional<QUrl> endpoint = configuration.endpoint();
    if (!endpoint)
        return refused(AIClientError::Kind::invalidURL);
    const QString model = configuration.model.trimmed();
    if (model.isEmpty())
        return refused(AIClientError::Kind::missingModel);
    if (text.trimmed().isEmpty())
        return refused(AIClientError::Kind::emptyInput);
    // Measured without converting: a UTF-16 unit is at most three UTF-8 bytes.
    if (text.size() * 3 > maximumInputBytes && text.toUtf8().size() > maximumInputBytes)
        return refused(AIClientError::Kind::inputTooLong);
    // Trimmed before the check, so a line break pasted after the key does no harm while one inside
    // it is refused.
    const QString key = configuration.apiKey.trimmed();
    if (!fitsAHeader(key))
        return refused(AIClientError::Kind::invalidKey);

    Request request;
    request.request = QNetworkRequest(*endpoint);
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // toLatin1() loses nothing here, since fitsAHeader() has let only printable ASCII through.
    if (!key.isEmpty())
        request.request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key.toLatin1());
    // Like a private browsing session: no cookies kept or sent, no cache, no reused
    // credentials, and a redirect comes back as its own reply instead of being followed.
    request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.request.setTransferTimeout(0); // the call keeps its own clock

    // The text goes in as given; the trimmed copy served only the blank check, so leading
    // indentation reaches the model.
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("stream"), false},
        {QStringLiteral("messages"), QJsonArray{message("system", instruction), message("user", text)}},
    };
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

AIClient::Reply AIClient::result(const QByteArray &data, int statusCode)
{
    if (statusCode < 200 || statusCode > 299)
        return failed(AIClientError::Kind::http, statusCode);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // Valid JSON is not enough: a top-level array parses without error and is still refused.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return failed(AIClientError::Kind::invalidResponse);
    const QJsonValue choices = document.object().value(QLatin1String("choices"));
    if (!choices.isArray())
        return failed(AIClientError::Kind::invalidResponse);
    const QJsonArray list = choices.toArray();
    // Every choice must have the documented shape, though only the first is read.
    for (const QJsonValue &choice : list) {
        if (!choice.isObject())
            return failed(AIClientError::Kind::invalidResponse);
        const QJsonObject fields = choice.toObject();
        const QJsonValue messageValue = fields.value(QLatin1String("message"));
        const QJsonValue finish = fields.value(QLatin1String("finish_reason"));
        // The finish reason may be absent, null or a string; a number there refuses the whole
        // reply, even in a later choice. The content below follows the same rule, so a null
        // content has a valid shape and, in the first choice, ends as emptyResponse rather than
        // invalidResponse.
        if (!messageValue.isObject() || !(finish.isUndefined() || finish.isNull() || finish.isString()))
            return failed(AIClientError::Kind::invalidResponse);
        const QJsonValue content = messageValue.toObject().value(QLatin1String("content"));
        if (!(content.isUndefined() || content.isNull() || content.isString()))
            return failed(AIClientError::Kind::invalidResponse);
    }
    // An empty array passes through the loop unexamined, and first() below must not be called on
    // one.
    if (list.isEmpty())
        return failed(AIClientError::Kind::invalidResponse);
    const QJsonObject first = list.first().toObject();
    // Tested before the content, so a reply cut off at the length limit counts as truncated
    // whether it holds half an answer or none. An absent or null reason reads as an empty string
    // and passes.
    if (first.value(QLatin1String("finish_reason")).toString() == QLatin1String("length"))
        return failed(AIClientError::Kind::truncatedResponse);
    const QString content = first.value(QLatin1String("message")).toObject().value(QLatin1String("content")).toString();
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        return failed(AIClientError::Kind::emptyResponse);
    return Reply{trimmed, std::nullopt};
}

AICall *AIClient::complete(const AIConfiguration &configuration, const QString &instruction, const QString &text,
                           QObject *parent, const Options &options)
{
    // The parent owns the call; without one the caller must delete it. The built request is a
    // temporary that ends with this statement, so AICall has to copy whatever it needs later.
    return new AICall(request(configuration, instruction, text), options, parent);
}

AICall *AIClient::complete(const AIConfiguration &configuration, const QString &instruction, const QString &text,
                           QObject *parent)
{
    // A separate overload because a default argument of Options() in the header would not compile:
    // the member initializers of a nested struct cannot be used until the enclosing class is
    // complete.
    return complete(configuration, instruction, text, parent, Options());
}
