#pragma once

#include "RawEnum.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <optional>

// Typed reading of the fields of one stored JSON object. The first problem wins and
// is kept as a message naming the key path ("style.body.size: expected an integer");
// after it every read returns a neutral value, so a reader reads all its fields
// unconditionally and checks ok() once at the end.
class JsonFields {
public:
    explicit JsonFields(const QJsonValue &value);

    bool ok() const { return !m_failed; }
    // "key.path: message", or only the message when the problem is the value itself.
    QString error() const;
    // Hands the message to the caller's out-parameter; returns ok().
    bool finish(QString *error) const;

    QString string(const char *key);
    bool boolean(const char *key);
    // A finite JSON number.
    double number(const char *key);
    // A JSON number without a fraction; values beyond the 64-bit range saturate.
    qint64 integer(const char *key);

    // Missing and null both mean absent.
    std::optional<QString> optionalString(const char *key);
    std::optional<qint64> optionalInteger(const char *key);
    // Standard Base64 with padding; anything else fails.
    std::optional<QByteArray> optionalBase64(const char *key);

    template <typename E>
    E enumeration(const char *key)
    {
        const QString text = string(key);
        if (!ok())
            return E {};
        const std::optional<E> value = fromRawValue<E>(text);
        if (!value) {
            fail(key, QStringLiteral("unknown value \"%1\"").arg(text));
            return E {};
        }
        return *value;
    }

    // A nested record read by T::fromJson(value, &error); its message is prefixed
    // with the key.
    template <typename T>
    std::optional<T> record(const char *key)
    {
        const QJsonValue value = required(key);
        if (!ok())
            return std::nullopt;
        return recordFrom<T>(value, QString::fromLatin1(key));
    }

    // A nested record in an array element, for messages like "headings[1].size".
    template <typename T>
    std::optional<T> recordFrom(const QJsonValue &value, const QString &path)
    {
        QString message;
        std::optional<T> result = T::fromJson(value, &message);
        if (!result)
            failNested(path, message);
        return result;
    }

    // The value of a key that must be present and not null.
    QJsonValue required(const char *key);
    void fail(const char *key, const QString &message);

private:
    void failNested(const QString &path, const QString &innerError);

    QJsonObject m_object;
    bool m_failed = false;
    QString m_path;
    QString m_message;
};
