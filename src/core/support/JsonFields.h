#pragma once

#include "support/EnumCases.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonValue>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Reads the fields of one stored JSON object with the rules every stored record
// follows: a required key must be present with the right type; an optional key may be
// absent or null; a present value of the wrong type, an unparsable UUID or invalid
// Base64 fails the whole record. The first failure is kept; once failed, every later
// read returns an empty value, so a decoder reads all its fields and checks ok() once.
class JsonFields {
public:
    explicit JsonFields(const QJsonObject &object) : m_object(object) {}
    // A value that is not an object fails the whole record.
    explicit JsonFields(const QJsonValue &value);

    QString string(QLatin1StringView key);
    std::optional<QString> optionalString(QLatin1StringView key);
    bool boolean(QLatin1StringView key);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    double number(QLatin1StringView key);
    std::optional<double> optionalNumber(QLatin1StringView key);
    // A JSON number without a fraction; values beyond the 64-bit range saturate.
    qint64 integer(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    std::optional<QJsonArray> array(QLatin1StringView key);

    // One of the raw strings of E (case-sensitive).
    template <HasEnumCases E>
    E enumeration(QLatin1StringView key)
    {
        const QString text = string(key);
        if (!ok())
            return E {};
        const std::optional<E> value = fromRawValue<E>(text);
        if (!value)
            fail(key, QStringLiteral("unknown value"));
        return value.value_or(E {});
    }

    // A nested record read by T::fromJson(QJsonValue, QString *error); its failure is
    // reported under the key, as in "style": "body": "size": expected an integer.
    template <typename T>
    std::optional<T> record(QLatin1StringView key)
    {
        QJsonValue value;
        if (!present(key, true, &value))
            return std::nullopt;
        QString inner;
        std::optional<T> result = T::fromJson(value, &inner);
        if (!result)
            fail(key, inner);
        return result;
    }
    QUuid uuid(QLatin1StringView key);
    std::optional<QUuid> optionalUuid(QLatin1StringView key);
    // Base64, standard alphabet.
    std::optional<QByteArray> optionalData(QLatin1StringView key);
    std::optional<QStringList> optionalStringList(QLatin1StringView key);

    // Records a failure found by the caller (an unknown enumeration value, ...).
    void fail(QLatin1StringView key, const QString &reason);

    bool ok() const { return m_error.isEmpty(); }
    // Hands error() to the caller's out-parameter when reading failed; returns ok().
    bool finish(QString *error) const;
    // Names the key and the reason; never the value, which may be clip content.
    QString error() const { return m_error; }

    // Strict padded standard Base64; `ok` false for anything else.
    static QByteArray decodeBase64(QStringView text, bool *ok);
    static QByteArray decodeBase64(QByteArrayView text, bool *ok);

private:
    // The value under key when it may be read: false when absent/null (a failure
    // when required) or when an earlier read already failed.
    bool present(QLatin1StringView key, bool required, QJsonValue *value);
    bool expect(QLatin1StringView key, bool condition, const char *what);

    QJsonObject m_object;
    QString m_error;
};
