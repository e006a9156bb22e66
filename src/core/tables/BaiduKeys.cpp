/*
 * Turns a pair of keys into compact JSON text and back, refusing text that does not hold both as
 * strings.
 */
#include "tables/BaiduKeys.h"

#include <QJsonDocument>
#include <QJsonObject>

QString BaiduKeys::json() const
{
    const QJsonObject object{{QStringLiteral("apiKey"), apiKey}, {QStringLiteral("secretKey"), secretKey}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<BaiduKeys> BaiduKeys::fromJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue apiKey = object.value(QStringLiteral("apiKey"));
    const QJsonValue secretKey = object.value(QStringLiteral("secretKey"));
    // A missing key gives an undefined value, which fails this test too. Empty strings pass; a
    // recognition started with one ends as missingCredentials.
    if (!apiKey.isString() || !secretKey.isString())
        return std::nullopt;
    return BaiduKeys{apiKey.toString(), secretKey.toString()};
}
