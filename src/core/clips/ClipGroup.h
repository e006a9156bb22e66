#pragma once

#include "support/JsonList.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// The colour a group is drawn in; the views map each case to an actual colour.
enum class GroupColor { red, orange, yellow, green, purple, gray, blue };

// A named group the user sorts clips into; a clip points to at most one through its
// groupID. The list of groups is stored as one JSON array under "clipGroups".
class ClipGroup {
public:
    QUuid id = QUuid::createUuid();
    QString name;
    QString symbol; // the icon's name
    GroupColor color = GroupColor::blue;

    bool operator==(const ClipGroup &other) const = default;

    // The icon names offered for groups, in the order the group editor shows them.
    static const std::array<QString, 24> &symbols();

    static const std::array<GroupColor, 7> &allColors();
    static QString colorRawValue(GroupColor color);
    static std::optional<GroupColor> colorFromRawValue(const QString &raw);

    QJsonObject toJson() const;
    static std::optional<ClipGroup> fromJson(const QJsonObject &object, QString *error = nullptr);

    // The stored value: the UTF-8 JSON array of the groups in list order.
    static QByteArray encodeList(const QList<ClipGroup> &groups);

    // Decodes element by element, so that one bad group does not cost the others. A
    // caller that sees a lossy() result keeps the stored value aside before it next
    // writes the list.
    static JsonListDecoding<ClipGroup> decodeList(const QByteArray &json);
};

Q_DECLARE_METATYPE(ClipGroup)
