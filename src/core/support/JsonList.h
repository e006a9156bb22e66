#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The outcome of reading a stored JSON array of records element by element.
template <typename T>
struct JsonListDecoding {
    QList<T> items;        // the records that could be read, in stored order
    int skipped = 0;       // elements that were not valid records
    bool readable = false; // false: the document is not a JSON array at all
    QString error;         // why the document, or the first skipped element, failed (for the log)
    // Strings in which bytes that are not UTF-8 were read as U+FFFD.
    int repaired = 0;
    // Records kept with some fields read as their defaults (a value of another type).
    int defaulted = 0;
    QString defaultedNote; // which fields of the first such record (for the log)

    // Whether writing the list back would lose something that is stored now.
    bool lossy() const { return !readable || skipped > 0 || repaired > 0 || defaulted > 0; }
};

// Stored lists of records (clips, groups, templates, ...) are JSON arrays of objects.
// They are read element by element so that one bad record costs only itself.
class JsonList {
public:
    // T needs `QJsonObject toJson() const`.
    template <typename T>
    static QByteArray encode(const QList<T> &items)
    {
        QJsonArray array;
        for (const T &item : items)
            array.append(item.toJson());
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    }

    // T needs `static std::optional<T> fromJson(const QJsonObject &, QString *error)`.
    template <typename T>
    static JsonListDecoding<T> decode(const QByteArray &json)
    {
        JsonListDecoding<T> result;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            result.error = parseError.errorString();
            return result;
        }
        if (!document.isArray()) {
            result.error = QStringLiteral("not a JSON array");
            return result;
        }
        result.readable = true;
        const QJsonArray array = document.array();
        result.items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            QString why;
            std::optional<T> item;
            if (element.isObject())
                item = T::fromJson(element.toObject(), &why);
            else
                why = QStringLiteral("not an object");
            if (item) {
                // A note beside a record: some of its fields were defaulted.
                if (!why.isEmpty() && result.defaulted++ == 0)
                    result.defaultedNote = QStringLiteral("element %1: %2").arg(i).arg(why);
                result.items.append(std::move(*item));
            } else {
                if (result.skipped == 0)
                    result.error = QStringLiteral("element %1: %2").arg(i).arg(why);
                ++result.skipped;
            }
        }
        return result;
    }
};
