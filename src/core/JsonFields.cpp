/*
 * Reads typed values out of one JSON object while a single failure state is shared by every
 * reader. The typed readers go through required(), so presence is checked before type, and the
 * optional ones test for absence first and then hand over to them. A nested record reports its
 * problem as text, which failNested() takes apart and joins to this object's path. Callers must
 * check ok() or finish() before relying on a value, since a neutral result looks like a real one.
 */
#include "JsonFields.h"

#include <limits>

JsonFields::JsonFields(const QJsonValue &value)
{
    if (value.isObject()) {
        m_object = value.toObject();
    } else {
        // The path stays empty here, so error() returns the bare message and an enclosing record
        // can put its own key in front.
        m_failed = true;
        m_message = QStringLiteral("expected an object");
    }
}

QString JsonFields::error() const
{
    if (!m_failed)
        return {};
    return m_path.isEmpty() ? m_message : m_path + QStringLiteral(": ") + m_message;
}

bool JsonFields::finish(QString *error) const
{
    // A null `error` is allowed, and on success the caller's string is left as it was.
    if (error && !ok())
        *error = this->error();
    return ok();
}

void JsonFields::fail(const char *key, const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_path = QString::fromLatin1(key);
    m_message = message;
}

void JsonFields::failNested(const QString &path, const QString &innerError)
{
    if (m_failed)
        return;
    m_failed = true;
    // Inner errors read "inner.path: message" or just "message"; paths never hold ": ".
    const qsizetype split = innerError.indexOf(QStringLiteral(": "));
    // With path "headings[1]", the inner text "size: missing" becomes path "headings[1].size" and
    // message "missing"; an inner text without a path, such as "expected an object", keeps
    // "headings[1]" alone.
    const bool hasPath = split > 0;
    const QString innerPath = hasPath ? innerError.left(split) : QString();
    m_message = hasPath ? innerError.mid(split + 2) : innerError;
    m_path = innerPath.isEmpty() ? path
        : path + (innerPath.startsWith(u'[') ? QString() : QStringLiteral(".")) + innerPath;
}

QJsonValue JsonFields::required(const char *key)
{
    if (!ok())
        return {};
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull()) {
        fail(key, QStringLiteral("missing"));
        return {};
    }
    return value;
}

QString JsonFields::string(const char *key)
{
    const QJsonValue value = required(key);
    if (!ok())
        return {};
    if (!value.isString()) {
        fail(key, QStringLiteral("expected a string"));
        return {};
    }
    return value.toString();
}

bool JsonFields::boolean(const char *key)
{
    const QJsonValue value = required(key);
    if (!ok())
        return false;
    if (!value.isBool()) {
        fail(key, QStringLiteral("expected true or false"));
        return false;
    }
    return value.toBool();
}

double JsonFields::number(const char *key)
{
    const QJsonValue value = required(key);
    if (!ok())
        return 0;
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        fail(key, QStringLiteral("expected a number"));
        return 0;
    }
    return value.toDouble();
}

qint64 JsonFields::integer(const char *key)
{
    const double number = this->number(key);
    if (!ok())
        return 0;
    // 3.0 passes as 3, while 3.5 fails.
    if (std::trunc(number) != number) {
        fail(key, QStringLiteral("expected an integer"));
        return 0;
    }
    // Saturate instead of converting out of range (undefined behaviour).
    if (number >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (number <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    // The bounds lie just inside the 64-bit limits of about 9.223e18, so whatever reaches this
    // cast fits.
    return static_cast<qint64>(number);
}

std::optional<QString> JsonFields::optionalString(const char *key)
{
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    // Absence has to be ruled out before string() is called, because required() would record it as
    // "missing".
    if (!ok() || value.isUndefined() || value.isNull())
        return std::nullopt;
    return string(key);
}

std::optional<qint64> JsonFields::optionalInteger(const char *key)
{
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    if (!ok() || value.isUndefined() || value.isNull())
        return std::nullopt;
    return integer(key);
}

std::optional<QByteArray> JsonFields::optionalBase64(const char *key)
{
    const std::optional<QString> text = optionalString(key);
    // An absent key and a value of the wrong type both end here; only ok() tells them apart.
    if (!text || !ok())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 would turn a non-Latin-1 character into "?", which the decoder rejects.
    if (!decoded) {
        fail(key, QStringLiteral("expected Base64 text"));
        return std::nullopt;
    }
    return decoded.decoded;
}
