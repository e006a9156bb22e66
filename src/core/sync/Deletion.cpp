#include "sync/Deletion.h"

#include "support/JsonFields.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

QJsonObject Deletion::toJson() const
{
    return {{QLatin1String("id"), UuidText::toString(id)}, {QLatin1String("at"), ReferenceDate::toSeconds(at)}};
}

std::optional<Deletion> Deletion::fromJson(const QJsonObject &object, QString *error)
{
    JsonFields fields(object);
    Deletion deletion;
    deletion.id = fields.uuid(QLatin1String("id"));
    deletion.at = ReferenceDate::fromSeconds(fields.number(QLatin1String("at")));
    if (fields.ok() && !ReferenceDate::isPlausible(deletion.at))
        fields.fail(QLatin1String("at"), QStringLiteral("out of range"));
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return deletion;
}

QByteArray Deletion::encodeList(const QList<Deletion> &deletions)
{
    return JsonList::encode(deletions);
}

JsonListDecoding<Deletion> Deletion::decodeList(const QByteArray &json)
{
    return JsonList::decode<Deletion>(json);
}
