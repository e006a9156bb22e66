#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <variant>
#include <vector>

// Writes the history tools' answers as JSON text, byte for byte as Qt's JSON writer
// writes them pretty-printed (four-space indents, keys sorted, UTF-8 with only quotes,
// backslashes, control characters and unpaired surrogates escaped), without building
// QJsonObjects first: an answer is written for every agent request, and building the
// objects took most of the time. Pure; safe on any thread.
class ToolJsonWriter {
public:
    using Value = std::variant<bool, qint64, QString, QStringList>;
    struct Member {
        QLatin1StringView key;
        Value value;
    };
    // An object's members in any order; they are written sorted by key.
    using Object = std::vector<Member>;

    // "[", the objects, "]" and a line end, as QJsonDocument(array).toJson() gives.
    static QByteArray array(std::vector<Object> objects);
    // One object and a line end, as QJsonDocument(object).toJson() gives.
    static QByteArray object(Object members);
    // The same members as a QJsonObject.
    static QJsonObject toJsonObject(const Object &members);

    // A string as Qt's writer escapes it, quotes included.
    static void appendString(QByteArray &out, QStringView text);
};
