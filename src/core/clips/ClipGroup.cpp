/*
 * Converts clip groups to and from their stored JSON and holds the fixed tables of icons and
 * colours behind that. Writing turns a colour into its raw name; reading finds the colour again by
 * walking the colour table through the same naming function. Whole lists are handed to JsonList,
 * with ClipGroup as the element type.
 */
#include "clips/ClipGroup.h"

#include "support/JsonFields.h"
#include "support/UuidText.h"

// The first entry doubles as the fallback icon in fromJson(), so reordering the list changes what
// a group stored without a symbol gets.
const std::array<QString, 24> &ClipGroup::symbols()
{
    static const std::array<QString, 24> names = {
        QStringLiteral("folder"), QStringLiteral("star"), QStringLiteral("heart"), QStringLiteral("bookmark"),
        QStringLiteral("tag"), QStringLiteral("flag"), QStringLiteral("briefcase"), QStringLiteral("doc.text"),
        QStringLiteral("photo"), QStringLiteral("link"), QStringLiteral("cart"), QStringLiteral("house"),
        QStringLiteral("graduationcap"), QStringLiteral("lightbulb"), QStringLiteral("hammer"),
        QStringLiteral("paintbrush"), QStringLiteral("music.note"), QStringLiteral("film"),
        QStringLiteral("gamecontroller"), QStringLiteral("airplane"), QStringLiteral("leaf"), QStringLiteral("flame"),
        QStringLiteral("bolt"), QStringLiteral("gift"),
    };
    return names;
}

// colorFromRawValue() searches this table, so a colour added to the enumeration but not here could
// not be recognised on reading.
const std::array<GroupColor, 7> &ClipGroup::allColors()
{
    static const std::array<GroupColor, 7> colors = {
        GroupColor::red, GroupColor::orange, GroupColor::yellow, GroupColor::green,
        GroupColor::purple, GroupColor::gray, GroupColor::blue,
    };
    return colors;
}

QString ClipGroup::colorRawValue(GroupColor color)
{
    switch (color) {
    case GroupColor::red: return QStringLiteral("red");
    case GroupColor::orange: return QStringLiteral("orange");
    case GroupColor::yellow: return QStringLiteral("yellow");
    case GroupColor::green: return QStringLiteral("green");
    case GroupColor::purple: return QStringLiteral("purple");
    case GroupColor::gray: return QStringLiteral("gray");
    case GroupColor::blue: return QStringLiteral("blue");
    }
    return {};
}

// Compares exactly: "red" is found, "Red" gives nullopt.
std::optional<GroupColor> ClipGroup::colorFromRawValue(const QString &raw)
{
    for (GroupColor color : allColors()) {
        if (colorRawValue(color) == raw)
            return color;
    }
    return std::nullopt;
}

QJsonObject ClipGroup::toJson() const
{
    return QJsonObject{
        {QLatin1String("id"), UuidText::toString(id)},
        {QLatin1String("name"), name},
        {QLatin1String("symbol"), symbol},
        {QLatin1String("color"), colorRawValue(color)},
    };
}

std::optional<ClipGroup> ClipGroup::fromJson(const QJsonObject &object, QString *error)
{
    JsonFields fields(object);
    ClipGroup group;
    group.id = fields.uuid(QLatin1String("id"));
    group.name = fields.string(QLatin1String("name"));
    group.symbol = fields.string(QLatin1String("symbol"), symbols().front());
    // The fallback is the member's own default, blue, passed as a raw name so that it goes through
    // the same lookup as a stored colour.
    const QString color = fields.string(QLatin1String("color"), colorRawValue(group.color));
    if (fields.ok()) {
        // A colour this version does not know costs the group its colour only.
        if (const std::optional<GroupColor> parsed = colorFromRawValue(color))
            group.color = *parsed;
        else
            fields.defaultField(QLatin1String("color"), QStringLiteral("unknown colour"));
    }
    // Comes after the colour lookup, because defaultField() may still record a field there.
    if (!fields.finish(error))
        return std::nullopt;
    return group;
}

QByteArray ClipGroup::encodeList(const QList<ClipGroup> &groups)
{
    return JsonList::encode(groups);
}

JsonListDecoding<ClipGroup> ClipGroup::decodeList(const QByteArray &json)
{
    return JsonList::decode<ClipGroup>(json);
}
