#pragma once

#include "support/JsonList.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

// One tombstone as files hold it: the clip with this id was deleted at this time. The
// shared sync file carries the live ones to the other computers, and the local
// "deletions.json" (a JSON array of them) keeps this computer's between runs.
// JSON: {"id": upper-case UUID, "at": seconds since 2001-01-01 as a double}.
class Deletion {
public:
    QUuid id;
    QDateTime at;

    bool operator==(const Deletion &other) const = default;

    QJsonObject toJson() const;
    // Fails (with the reason in `error`) when "id" is not a UUID or "at" not a number.
    static std::optional<Deletion> fromJson(const QJsonObject &object, QString *error = nullptr);

    // The tombstone file: a compact JSON array.
    static QByteArray encodeList(const QList<Deletion> &deletions);
    // Element by element: an unreadable entry costs only itself.
    static JsonListDecoding<Deletion> decodeList(const QByteArray &json);
};

// Tombstones in memory: clip id to deletion date, one date per id.
using Tombstones = QHash<QUuid, QDateTime>;
