#pragma once

#include "clips/ClipMarks.h"
#include "support/JsonList.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The marks the user decided on a clip that this computer's history limits have since
// removed (an old clip un-pinned goes at once when the history is full), kept until a
// sync pass has carried them into the shared file, so that the other computers' older
// copies do not bring the old marks back. The local "departed.json" (a JSON array of
// them, beside "deletions.json") keeps them between runs, so that quitting before that
// pass loses nothing.
// JSON: {"fingerprint", "kind": the clip's content; "pinned", "pinnedChangedAt",
// "favorite", "favoriteChangedAt", "groupID", "groupChangedAt" as the clip had them}.
class DepartedMark {
public:
    // The content key (SyncMerge::contentKey).
    QString content;
    ClipMarks marks;

    bool operator==(const DepartedMark &other) const = default;

    QJsonObject toJson() const;
    static std::optional<DepartedMark> fromJson(const QJsonObject &object, QString *error = nullptr);
    static QByteArray encodeList(const QList<DepartedMark> &marks);
    static JsonListDecoding<DepartedMark> decodeList(const QByteArray &json);
};
