#pragma once

#include "support/JsonList.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// One tombstone as files hold it: the clip with this id, and any clip of the same
// content, was deleted at this time. The shared sync file carries the live ones to the
// other computers, and the local "deletions.json" (a JSON array of them) keeps this
// computer's between runs.
// JSON: {"id": upper-case UUID, "at": seconds since 2001-01-01 as a double, and, when
// the content is known, "fingerprint" and "kind" as the clip had them}. Files written
// before the content was kept hold only the id.
class Deletion {
public:
    QUuid id;
    QDateTime at;
    // The content key of the deleted clip (SyncMerge::contentKey); empty when unknown.
    QString content;
    // Keys written by a newer version, kept as they were and written back after ours.
    QJsonObject unknownFields;

    bool operator==(const Deletion &other) const = default;

    QJsonObject toJson() const;
    // Fails (with the reason in `error`) when "id" is not a UUID, "at" not a number, or
    // the content is given but not a fingerprint and a known kind.
    static std::optional<Deletion> fromJson(const QJsonObject &object, QString *error = nullptr);
    // The content key of a fingerprint and a kind's raw name; empty when they name no
    // content (a kind this version does not know, an empty or overlong fingerprint).
    static QString contentOf(const QString &fingerprint, const QString &kind);
    // The fingerprint and kind to write; none when the content is unknown or not one
    // contentOf() would read back (such a tombstone is written with its id only).
    std::optional<std::pair<QString, QString>> contentParts() const;

    // The tombstone file: a compact JSON array.
    static QByteArray encodeList(const QList<Deletion> &deletions);
    // Element by element: an unreadable entry costs only itself.
    static JsonListDecoding<Deletion> decodeList(const QByteArray &json);
};
