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
// follows. What makes the record fails it: a required key that is absent, a required
// UUID that cannot be read, an unknown enumeration value, a nested record that fails.
// A value that is there but cannot be read as its field (another type, a fraction
// for an integer, invalid Base64, an optional UUID that is none) costs only that
// field: it reads as absent, or as the given fallback, and is noted in defaulted(), so
// that one mistyped field never takes the record's text with it. The first failure is
// kept; once failed, every later read returns an empty value, so a decoder reads all
// its fields and checks ok() once.
class JsonFields {
public:
    explicit JsonFields(const QJsonObject &object) : m_object(object) {}
    // A value that is not an object fails the whole record.
    explicit JsonFields(const QJsonValue &value);

    // `fallback` stands in for a value of another type.
    QString string(QLatin1StringView key, const QString &fallback = {});
    std::optional<QString> optionalString(QLatin1StringView key);
    bool boolean(QLatin1StringView key, bool fallback = false);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    double number(QLatin1StringView key, double fallback = 0);
    std::optional<double> optionalNumber(QLatin1StringView key);
    // A JSON number without a fraction; values beyond the 64-bit range saturate.
    qint64 integer(QLatin1StringView key, qint64 fallback = 0);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    // A value of another type reads as an empty array.
    std::optional<QJsonArray> array(QLatin1StringView key);

    // One of the raw strings of E (case-sensitive).
    template <HasEnumCases E>
    E enumeration(QLatin1StringView key)
    {
        QJsonValue stored;
        if (!present(key, true, &stored))
            return E {};
        const QString text = stored.toString();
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
        else if (!inner.isEmpty())
            defaultField(key, withoutDefaultedPrefix(inner));
        return result;
    }
    QUuid uuid(QLatin1StringView key);
    std::optional<QUuid> optionalUuid(QLatin1StringView key);
    // Base64, standard alphabet.
    std::optional<QByteArray> optionalData(QLatin1StringView key);
    std::optional<QStringList> optionalStringList(QLatin1StringView key);

    // Records a failure found by the caller (an unknown enumeration value, ...).
    void fail(QLatin1StringView key, const QString &reason);
    // Records a field the caller read as its default (a value it cannot use).
    void defaultField(QLatin1StringView key, const QString &reason);

    bool ok() const { return m_error.isEmpty(); }
    // Returns ok(). Hands error() to the caller's out-parameter when reading failed, and
    // the fields read as defaults when it did not: a record returned with a note beside
    // it was kept with those fields defaulted.
    bool finish(QString *error) const;
    // Names the key and the reason; never the value, which may be clip content.
    QString error() const { return m_error; }
    // The fields that could not be read and were defaulted, each as "key": reason.
    const QStringList &defaulted() const { return m_defaulted; }
    // A nested record's note as finish() wrote it, without its leading word.
    static QString withoutDefaultedPrefix(const QString &note);

    // Strict padded standard Base64; `ok` false for anything else.
    static QByteArray decodeBase64(QStringView text, bool *ok);
    static QByteArray decodeBase64(QByteArrayView text, bool *ok);

private:
    // The value under key when it may be read: false when absent/null (a failure
    // when required) or when an earlier read already failed.
    bool present(QLatin1StringView key, bool required, QJsonValue *value);
    bool expect(QLatin1StringView key, bool condition, const char *what);
    // Notes a field that is defaulted when `condition` does not hold.
    bool accept(QLatin1StringView key, bool condition, const char *what);
    // For a required key: null is no value (the record fails), another type is defaulted.
    bool usable(QLatin1StringView key, const QJsonValue &value, bool condition, const char *what);

    QJsonObject m_object;
    QString m_error;
    QStringList m_defaulted;
};
