/*
 * Converts the marks of a removed clip to and from JSON. The content key is split into fingerprint
 * and kind for writing and joined again on reading, while the two date helpers treat the three
 * change times alike. Reading gathers its failures in one JsonFields, and a single failure there
 * rejects the whole mark.
 */
#include "sync/DepartedMark.h"

#include "support/JsonFields.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

namespace {

// A date that is not set leaves its key out, which date() reads back as none.
void insertDate(QJsonObject &object, const char *key, const std::optional<QDateTime> &date)
{
    if (date)
        object.insert(QLatin1String(key), ReferenceDate::toSeconds(*date));
}

// Nothing is returned both for an absent key and for a refused date. Only the second is recorded
// as a failure in `fields`, so the caller has to ask there before using the result.
std::optional<QDateTime> date(JsonFields &fields, const char *key)
{
    const std::optional<double> seconds = fields.optionalNumber(QLatin1String(key));
    if (!seconds)
        return std::nullopt;
    const QDateTime at = ReferenceDate::fromSeconds(*seconds);
    if (!ReferenceDate::isPlausible(at)) {
        fields.fail(QLatin1String(key), QStringLiteral("out of range"));
        return std::nullopt;
    }
    return at;
}

} // namespace

QJsonObject DepartedMark::toJson() const
{
    QJsonObject object;
    // Undoes the join in fromJson(): "ab12|x" is written as the fingerprint "ab12" and the kind
    // "x".
    const qsizetype bar = content.lastIndexOf(QLatin1Char('|'));
    object.insert(QLatin1String("fingerprint"), content.left(bar));
    object.insert(QLatin1String("kind"), content.mid(bar + 1));
    object.insert(QLatin1String("pinned"), marks.pinned);
    insertDate(object, "pinnedChangedAt", marks.pinnedChangedAt);
    // Written only when set, so that an unset favorite stays distinct from one set to false;
    // `pinned` has no unset state and is always written.
    if (marks.favorite)
        object.insert(QLatin1String("favorite"), *marks.favorite);
    insertDate(object, "favoriteChangedAt", marks.favoriteChangedAt);
    if (marks.groupID)
        object.insert(QLatin1String("groupID"), UuidText::toString(*marks.groupID));
    insertDate(object, "groupChangedAt", marks.groupChangedAt);
    return object;
}

std::optional<DepartedMark> DepartedMark::fromJson(const QJsonObject &object, QString *error)
{
    JsonFields fields(object);
    DepartedMark mark;
    const QString fingerprint = fields.string(QLatin1String("fingerprint"));
    const QString kind = fields.string(QLatin1String("kind"));
    mark.marks.pinned = fields.boolean(QLatin1String("pinned"));
    mark.marks.pinnedChangedAt = date(fields, "pinnedChangedAt");
    mark.marks.favorite = fields.optionalBoolean(QLatin1String("favorite"));
    mark.marks.favoriteChangedAt = date(fields, "favoriteChangedAt");
    mark.marks.groupID = fields.optionalUuid(QLatin1String("groupID"));
    mark.marks.groupChangedAt = date(fields, "groupChangedAt");
    // The pair is checked only when all fields above were read well, so an earlier failure is not
    // followed by one about the kind. A mark without a fingerprint or with an unknown kind names
    // no content it could be applied to.
    if (fields.ok()) {
        mark.content = fingerprint + QLatin1Char('|') + kind;
        if (fingerprint.isEmpty() || !ClipItem::kindFromRawValue(kind))
            fields.fail(QLatin1String("kind"), QStringLiteral("expected a fingerprint and a kind"));
    }
    // `mark` may be half filled at this point, so it is handed out only when no failure was
    // recorded.
    if (!fields.finish(error))
        return std::nullopt;
    return mark;
}

QByteArray DepartedMark::encodeList(const QList<DepartedMark> &marks)
{
    return JsonList::encode(marks);
}

JsonListDecoding<DepartedMark> DepartedMark::decodeList(const QByteArray &json)
{
    return JsonList::decode<DepartedMark>(json);
}
