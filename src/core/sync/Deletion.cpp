/*
 * Converts tombstones to and from JSON, and joins and splits the fingerprint and kind that form a
 * content key. contentOf() is the one test of such a pair: fromJson() builds the key with it, and
 * contentParts() puts the split parts through it again before toJson() writes them. Keys that
 * fromJson() does not know travel along in `unknownFields`.
 */
#include "sync/Deletion.h"

#include "clips/ClipItem.h"
#include "support/JsonFields.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

QJsonObject Deletion::toJson() const
{
    QJsonObject object{{QLatin1String("id"), UuidText::toString(id)},
                       {QLatin1String("at"), ReferenceDate::toSeconds(at)}};
    if (const std::optional<std::pair<QString, QString>> parts = contentParts(); parts) {
        object.insert(QLatin1String("fingerprint"), parts->first);
        object.insert(QLatin1String("kind"), parts->second);
    }
    for (auto it = unknownFields.constBegin(); it != unknownFields.constEnd(); ++it) {
        // A kept key must not replace one written above, so the tombstone's own values win.
        if (!object.contains(it.key()))
            object.insert(it.key(), it.value());
    }
    return object;
}

std::optional<Deletion> Deletion::fromJson(const QJsonObject &object, QString *error)
{
    JsonFields fields(object);
    Deletion deletion;
    deletion.id = fields.uuid(QLatin1String("id"));
    deletion.at = ReferenceDate::fromSeconds(fields.number(QLatin1String("at")));
    const std::optional<QString> fingerprint = fields.optionalString(QLatin1String("fingerprint"));
    const std::optional<QString> kind = fields.optionalString(QLatin1String("kind"));
    // The range is judged only when the fields were read well, so a missing "at" is not reported
    // as out of range.
    if (fields.ok() && !ReferenceDate::isPlausible(deletion.at))
        fields.fail(QLatin1String("at"), QStringLiteral("out of range"));
    // One of the two alone comes in here as well: the other becomes an empty string, contentOf()
    // refuses the pair, and the whole tombstone fails instead of silently losing its content.
    if (fields.ok() && (fingerprint || kind)) {
        deletion.content = contentOf(fingerprint.value_or(QString()), kind.value_or(QString()));
        if (deletion.content.isEmpty())
            fields.fail(QLatin1String("fingerprint"), QStringLiteral("expected a fingerprint and a kind"));
    }
    if (!fields.finish(error))
        return std::nullopt;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The fingerprint and kind are left out because they live on in `content`; kept here too,
        // they would come back in toJson() even after `content` was cleared.
        if (it.key() != QLatin1String("id") && it.key() != QLatin1String("at") && it.key() != QLatin1String("fingerprint")
            && it.key() != QLatin1String("kind"))
            deletion.unknownFields.insert(it.key(), it.value());
    }
    return deletion;
}

QString Deletion::contentOf(const QString &fingerprint, const QString &kind)
{
    // Our fingerprints are 64 hexadecimal digits; letters and digits are enough to
    // read older or foreign ones, and need no escaping where they are written.
    if (fingerprint.isEmpty() || fingerprint.size() > 128 || !ClipItem::kindFromRawValue(kind))
        return {};
    for (const QChar c : fingerprint) {
        // isLetterOrNumber() takes letters of any script, so the first test narrows it to ASCII.
        // The bar is refused too, which leaves the one before the kind as a clear place to split.
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return {};
    }
    return fingerprint + QLatin1Char('|') + kind;
}

std::optional<std::pair<QString, QString>> Deletion::contentParts() const
{
    const qsizetype bar = content.lastIndexOf(QLatin1Char('|'));
    // -1 means no bar, as in an empty content, and 0 an empty fingerprint.
    if (bar <= 0)
        return std::nullopt;
    std::pair<QString, QString> parts{content.left(bar), content.mid(bar + 1)};
    // A key set from elsewhere may not meet the rules: "ab-1" before the bar is refused for its
    // hyphen.
    if (contentOf(parts.first, parts.second).isEmpty())
        return std::nullopt;
    return parts;
}

QByteArray Deletion::encodeList(const QList<Deletion> &deletions)
{
    return JsonList::encode(deletions);
}

JsonListDecoding<Deletion> Deletion::decodeList(const QByteArray &json)
{
    return JsonList::decode<Deletion>(json);
}
