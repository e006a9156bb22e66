#pragma once

#include <QByteArray>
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

    QString string(QLatin1StringView key);
    std::optional<QString> optionalString(QLatin1StringView key);
    bool boolean(QLatin1StringView key);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    double number(QLatin1StringView key);
    QUuid uuid(QLatin1StringView key);
    std::optional<QUuid> optionalUuid(QLatin1StringView key);
    // Base64, standard alphabet.
    std::optional<QByteArray> optionalData(QLatin1StringView key);
    std::optional<QStringList> optionalStringList(QLatin1StringView key);

    // Records a failure found by the caller (an unknown enumeration value, ...).
    void fail(QLatin1StringView key, const QString &reason);

    bool ok() const { return m_error.isEmpty(); }
    // Names the key and the reason; never the value, which may be clip content.
    QString error() const { return m_error; }

    // Strict padded standard Base64; `ok` false for anything else.
    static QByteArray decodeBase64(QStringView text, bool *ok);

private:
    // The value under key when it may be read: false when absent/null (a failure
    // when required) or when an earlier read already failed.
    bool present(QLatin1StringView key, bool required, QJsonValue *value);
    bool expect(QLatin1StringView key, bool condition, const char *what);

    QJsonObject m_object;
    QString m_error;
};
