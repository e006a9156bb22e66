#pragma once

#include "clips/ClipItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The stored fields of one clip as they were found in JSON, before the rules of the
// stored form are applied. ClipItem::fromJson fills one from a JSON object and the
// history reader fills one from its reading events; toClip() is the one place the
// rules live: required keys, the type of every value, UUIDs, kinds and Base64.
class ClipRecord {
public:
    enum class Key { id, createdAt, kind, text, image, filePaths, originalHTML, originalRTF, source, pinned, favorite,
                     groupID, fingerprint, pinnedChangedAt, favoriteChangedAt, groupChangedAt };
    static constexpr int keyCount = 16;

    enum class Type { absent, null, string, number, boolean, array, object };
    struct Value {
        Type type = Type::absent;
        QString string;
        // A number the JSON reader could not represent (too large) counts as no number.
        double number = 0;
        bool numberValid = false;
        bool boolean = false;
        // An array's strings; false when it holds anything else.
        QStringList strings;
        bool onlyStrings = true;
        // The strings of the Base64 keys (image, originalHTML, originalRTF) are decoded
        // as they are read, so the text form is never kept.
        QByteArray data;
        bool dataValid = false;
    };

    // The key of a stored name; none for names the stored form does not know.
    static std::optional<Key> key(QByteArrayView name);
    static QLatin1StringView name(Key key);
    // Whether the key's string is Base64 data.
    static bool isData(Key key) { return key == Key::image || key == Key::originalHTML || key == Key::originalRTF; }

    // The keys the stored form does not know (written by a newer version), as they were.
    QJsonObject unknownFields;

    Value &operator[](Key key) { return m_values[size_t(key)]; }
    const Value &operator[](Key key) const { return m_values[size_t(key)]; }

    static ClipRecord fromJson(const QJsonObject &object);
    // The clip, or none with the first rule broken in `error` (names the key, never
    // the value, which may be clip content). Keys are checked in declaration order.
    std::optional<ClipItem> toClip(QString *error = nullptr) const;

private:
    std::array<Value, keyCount> m_values;
};
