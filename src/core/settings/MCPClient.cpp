/*
 * Turns bearer tokens into SHA-256 digests, checks presented tokens against them, and reads and
 * writes client records as JSON. make(), matches() and the branch of fromJson() for old records
 * share digest(), so a token gives the same 32 bytes at registration, at a check and when an old
 * record is read. A record with a plain token loses it by passing through fromJson() and then
 * toJson(), which writes the digest alone.
 */
#include "settings/MCPClient.h"

#include "support/JsonFields.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <QCryptographicHash>

namespace {
const QString tokenDigestKey = QStringLiteral("tokenSHA256");
const QString legacyTokenKey = QStringLiteral("token");

// Must run before QByteArray::fromHex(), which silently skips characters that are no hex digits
// and would give a shorter digest. Upper-case digits are refused too.
bool isLowerHexDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}
} // namespace

MCPClient MCPClient::make(const QString &kind, const QString &name, const QString &token, const QDateTime &connectedAt)
{
    return MCPClient{QUuid::createUuid(), kind, name, digest(token), connectedAt};
}

QByteArray MCPClient::digest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

bool MCPClient::matches(const QString &token) const
{
    // The size check also protects the loop below, which indexes 32 bytes of the stored digest.
    if (token.isEmpty() || tokenDigest.size() != 32)
        return false;
    const QByteArray presented = digest(token);
    // Look at every byte whatever the earlier ones were, so the time taken says
    // nothing about how much of the digest matched.
    unsigned char difference = 0;
    // A differing byte leaves bits that later equal bytes cannot clear: 0x3f ^ 0x3d gives 0x02,
    // and OR with 0 keeps it.
    for (int i = 0; i < 32; ++i)
        difference |= static_cast<unsigned char>(presented[i] ^ tokenDigest[i]);
    return difference == 0;
}

QJsonObject MCPClient::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), UuidText::toString(id)},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("name"), name},
        {tokenDigestKey, QString::fromLatin1(tokenDigest.toHex())},
        {QStringLiteral("connectedAt"), ReferenceDate::toSeconds(connectedAt)},
    };
}

std::optional<MCPClient> MCPClient::fromJson(const QJsonObject &object, QString *error)
{
    JsonFields fields(object);
    MCPClient result;
    result.id = fields.uuid(QLatin1String("id"));
    result.kind = fields.string(QLatin1String("kind"));
    result.name = fields.string(QLatin1String("name"));
    result.connectedAt = ReferenceDate::fromSeconds(fields.number(QLatin1String("connectedAt")));
    if (fields.ok()) {
        // The digest wins when a record holds both keys; the plain token is then not looked at.
        if (object.contains(tokenDigestKey)) {
            const QString digestText = fields.string(QLatin1String("tokenSHA256"));
            if (fields.ok() && isLowerHexDigest(digestText))
                result.tokenDigest = QByteArray::fromHex(digestText.toLatin1());
            else
                fields.fail(QLatin1String("tokenSHA256"), QStringLiteral("expected 64 hexadecimal digits"));
        } else {
            // Never keep the plain token itself, not even in memory. A token that is no
            // string is no token: defaulted to empty it would let anybody in.
            const QJsonValue token = object.value(QLatin1String("token"));
            if (token.isString())
                result.tokenDigest = digest(token.toString());
            else
                fields.fail(QLatin1String("token"), token.isUndefined() ? QStringLiteral("missing")
                                                                         : QStringLiteral("expected a string"));
        }
    }
    if (!fields.finish(error))
        return std::nullopt;
    return result;
}

// Tests for the key alone, so a record with a digest beside its plain token is reported too.
bool MCPClient::holdsPlainToken(const QJsonObject &object)
{
    return object.contains(legacyTokenKey);
}
