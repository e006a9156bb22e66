/*
 * Reads typed fields out of one JSON object and sorts trouble into two kinds: m_error, which fails
 * the record, and m_defaulted, which notes fields that were replaced. A reader first asks
 * present(), which refuses once the record has failed, and then checks the type through usable(),
 * accept() or expect(). finish() reports the outcome at the end. The Base64 decoder uses none of
 * this state; optionalData() calls it, and it can be called directly.
 */
#include "support/JsonFields.h"

#include "support/UuidText.h"

#include <QJsonArray>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <limits>

JsonFields::JsonFields(const QJsonValue &value)
    : m_object(value.toObject())
{
    // toObject() gives an empty object for any other type, so the error set here is what tells a
    // wrong value from an object without fields.
    if (!value.isObject())
        m_error = QStringLiteral("expected an object");
}

bool JsonFields::finish(QString *error) const
{
    // A failure hides the notes. When there is neither, `error` is left as it was, so the caller
    // should pass an empty string, as record() does.
    if (error && !ok())
        *error = m_error;
    else if (error && !m_defaulted.isEmpty())
        *error = QStringLiteral("defaulted ") + m_defaulted.join(QStringLiteral(", "));
    return ok();
}

QString JsonFields::withoutDefaultedPrefix(const QString &note)
{
    // Must match the word finish() writes. record() strips it from the inner note because the
    // outer finish() adds it again; otherwise it would repeat at each level of nesting.
    const QLatin1StringView prefix("defaulted ");
    return note.startsWith(prefix) ? note.mid(prefix.size()) : note;
}

bool JsonFields::usable(QLatin1StringView key, const QJsonValue &value, bool condition, const char *what)
{
    // Tested first because null also fails the type condition and would then be merely noted by
    // accept().
    if (value.isNull())
        return expect(key, false, what);
    return accept(key, condition, what);
}

bool JsonFields::present(QLatin1StringView key, bool required, QJsonValue *value)
{
    if (!ok())
        return false;
    *value = m_object.value(key);
    // A null under a required key counts as present here, and the reader's own check then fails
    // it. Under an optional key it reads as absent, without a note.
    if (value->isUndefined() || (!required && value->isNull())) {
        if (required)
            fail(key, QStringLiteral("missing"));
        return false;
    }
    return true;
}

bool JsonFields::expect(QLatin1StringView key, bool condition, const char *what)
{
    if (!condition)
        fail(key, QStringLiteral("expected %1").arg(QLatin1String(what)));
    return condition;
}

bool JsonFields::accept(QLatin1StringView key, bool condition, const char *what)
{
    if (!condition)
        defaultField(key, QStringLiteral("expected %1").arg(QLatin1String(what)));
    return condition;
}

void JsonFields::defaultField(QLatin1StringView key, const QString &reason)
{
    m_defaulted.append(QStringLiteral("\"%1\": %2").arg(key, reason));
}

void JsonFields::fail(QLatin1StringView key, const QString &reason)
{
    // Later reasons are dropped, so the message names the first key that went wrong.
    if (ok())
        m_error = QStringLiteral("\"%1\": %2").arg(key, reason);
}

QString JsonFields::string(QLatin1StringView key, const QString &fallback)
{
    QJsonValue value;
    if (!present(key, true, &value))
        return {};
    // When usable() says no, ok() tells the two cases apart: still true means another type was
    // found and the fallback applies, false means a null has just failed the record.
    return usable(key, value, value.isString(), "a string") ? value.toString() : (ok() ? fallback : QString());
}

std::optional<QString> JsonFields::optionalString(QLatin1StringView key)
{
    QJsonValue value;
    if (!present(key, false, &value) || !accept(key, value.isString(), "a string"))
        return std::nullopt;
    return value.toString();
}

bool JsonFields::boolean(QLatin1StringView key, bool fallback)
{
    QJsonValue value;
    if (!present(key, true, &value))
        return false;
    return usable(key, value, value.isBool(), "a boolean") ? value.toBool() : ok() && fallback;
}

std::optional<bool> JsonFields::optionalBoolean(QLatin1StringView key)
{
    QJsonValue value;
    if (!present(key, false, &value) || !accept(key, value.isBool(), "a boolean"))
        return std::nullopt;
    return value.toBool();
}

namespace {

// Saturates instead of converting out of range (undefined behaviour).
qint64 saturated(double value)
{
    // The limit lies just below 2^63 (about 9.223e18), so the cast below stays in range. NaN does
    // not get here, as the callers' trunc comparison is false for it.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace

double JsonFields::number(QLatin1StringView key, double fallback)
{
    QJsonValue value;
    if (!present(key, true, &value))
        return 0;
    return usable(key, value, value.isDouble(), "a number") ? value.toDouble() : (ok() ? fallback : 0);
}

std::optional<double> JsonFields::optionalNumber(QLatin1StringView key)
{
    QJsonValue value;
    if (!present(key, false, &value) || !accept(key, value.isDouble(), "a number"))
        return std::nullopt;
    return value.toDouble();
}

qint64 JsonFields::integer(QLatin1StringView key, qint64 fallback)
{
    QJsonValue value;
    if (!present(key, true, &value))
        return 0;
    // 3.0 passes as 3; 3.5 and "3" are noted and give the fallback.
    if (!usable(key, value, value.isDouble() && std::trunc(value.toDouble()) == value.toDouble(), "an integer"))
        return ok() ? fallback : 0;
    return saturated(value.toDouble());
}

std::optional<qint64> JsonFields::optionalInteger(QLatin1StringView key)
{
    QJsonValue value;
    if (!present(key, false, &value)
        || !accept(key, value.isDouble() && std::trunc(value.toDouble()) == value.toDouble(), "an integer"))
        return std::nullopt;
    return saturated(value.toDouble());
}

std::optional<QJsonArray> JsonFields::array(QLatin1StringView key)
{
    QJsonValue value;
    if (!present(key, true, &value))
        return std::nullopt;
    // No value therefore means that the record has failed, while an empty array may be real or
    // defaulted; defaulted() shows which.
    if (!usable(key, value, value.isArray(), "an array"))
        return ok() ? std::optional<QJsonArray>(QJsonArray()) : std::nullopt;
    return value.toArray();
}

QUuid JsonFields::uuid(QLatin1StringView key)
{
    // The record's identity: without it there is no record.
    QJsonValue value;
    if (!present(key, true, &value) || !expect(key, value.isString(), "a UUID"))
        return {};
    const std::optional<QUuid> id = UuidText::parse(value.toString());
    if (!expect(key, id.has_value(), "a UUID"))
        return {};
    return *id;
}

std::optional<QUuid> JsonFields::optionalUuid(QLatin1StringView key)
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    const std::optional<QUuid> id = UuidText::parse(*text);
    // The result can be ignored because `id` is already empty when the check fails. A value that
    // is not a string was noted by optionalString(), so a field is not noted twice.
    accept(key, id.has_value(), "a UUID");
    return id;
}

std::optional<QByteArray> JsonFields::optionalData(QLatin1StringView key)
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    // Bad text and empty text both decode to an empty array; only this flag tells them apart.
    bool valid = false;
    QByteArray bytes = decodeBase64(*text, &valid);
    if (!accept(key, valid, "Base64 data"))
        return std::nullopt;
    return bytes;
}

std::optional<QStringList> JsonFields::optionalStringList(QLatin1StringView key)
{
    QJsonValue value;
    if (!present(key, false, &value) || !accept(key, value.isArray(), "an array of strings"))
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue element : array) {
        // One element of another type drops the whole list, not just that element.
        if (!accept(key, element.isString(), "an array of strings"))
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

namespace {

// Padded standard Base64 only: no line breaks, no URL alphabet, no missing "=".
// Table-driven because Qt's decoder takes ~10 ms per megabyte, which a history with a
// few dozen images pays at every start.
template <typename Char>
QByteArray decodeStrictBase64(const Char *in, qsizetype size, bool *ok)
{
    static const std::array<qint8, 256> values = [] {
        std::array<qint8, 256> table;
        table.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            table[uchar(alphabet[i])] = qint8(i);
        return table;
    }();
    const auto value = [](Char c) -> qint32 {
        // Made unsigned before indexing: a plain char above 127 may be negative. UTF-16 units from
        // 256 up have no table entry and are refused.
        const auto unit = std::make_unsigned_t<Char>(c);
        return unit < 256 ? values[unit] : -1;
    };
    *ok = false;
    // The flag is already false, so each early return below reports failure; `ok` must not be
    // null.
    if (size % 4 != 0)
        return {};
    // Counts one or two closing "=": 1 for "TWE=", 2 for "TQ==". Any other "=" is treated as data
    // and refused, since it is not in the alphabet. For "TWE=" the output size is 4 / 4 * 3 - 1 =
    // 2.
    const qsizetype padding = size == 0 ? 0 : (in[size - 1] == Char('=')) + (in[size - 1] == Char('=') && in[size - 2] == Char('='));
    QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
    char *o = out.data();
    // Every group but the last has four data characters.
    const qsizetype fullGroups = size == 0 ? 0 : size / 4 - 1;
    // Shared by both loops: after the byte loop it equals fullGroups and the general loop does
    // nothing, while for UTF-16 text the general loop does all the full groups.
    qsizetype g = 0;
    if constexpr (sizeof(Char) == 1) {
        // Bytes (the history file's images): one table per position holds each value
        // already shifted into place, and a character outside the alphabet sets a bit
        // above the 24 of a group, so a group is four loads, three ORs and one test.
        static const std::array<std::array<quint32, 256>, 4> shifted = [] {
            std::array<std::array<quint32, 256>, 4> tables;
            for (int position = 0; position < 4; ++position) {
                for (int c = 0; c < 256; ++c) {
                    // The shifts are 18, 12, 6 and 0. The largest valid entry, 63 << 18, is
                    // 0xFC0000, so bit 24 is set by an invalid character alone.
                    tables[position][c] = values[c] < 0 ? 0x1000000u : quint32(values[c]) << (18 - 6 * position);
                }
            }
            return tables;
        }();
        const auto *bytes = reinterpret_cast<const uchar *>(in);
        for (; g < fullGroups; ++g, bytes += 4, o += 3) {
            const quint32 group = shifted[0][bytes[0]] | shifted[1][bytes[1]] | shifted[2][bytes[2]] | shifted[3][bytes[3]];
            if (group & 0x1000000u)
                return {};
            o[0] = char(group >> 16);
            o[1] = char(group >> 8);
            o[2] = char(group);
        }
        in += 4 * fullGroups;
    }
    // A character outside the alphabet makes its value negative, which shows in the
    // combined group.
    for (; g < fullGroups; ++g, in += 4, o += 3) {
        const qint32 group = (value(in[0]) << 18) | (value(in[1]) << 12) | (value(in[2]) << 6) | value(in[3]);
        if (group < 0)
            return {};
        o[0] = char(group >> 16);
        o[1] = char(group >> 8);
        o[2] = char(group);
    }
    // The last group, the only one that may be padded; `in` and `o` have been moved up to it.
    // Padding adds zero bits: "TWE=" has the values 19, 22 and 4, the group becomes 0x4D6100, and
    // its top two bytes give "Ma".
    if (size > 0) {
        quint32 group = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            qint32 v = 0;
            if (k < 4 - padding) {
                v = value(in[k]);
                if (v < 0)
                    return {};
            }
            group = (group << 6) | quint32(v);
        }
        for (qsizetype k = 0; k < 3 - padding; ++k)
            o[k] = char((group >> (16 - 8 * k)) & 0xff);
    }
    *ok = true;
    return out;
}

} // namespace

QByteArray JsonFields::decodeBase64(QStringView text, bool *ok)
{
    // UTF-16 text takes the general loop.
    return decodeStrictBase64(text.utf16(), text.size(), ok);
}

QByteArray JsonFields::decodeBase64(QByteArrayView text, bool *ok)
{
    // Bytes take the faster loop with the shifted tables.
    return decodeStrictBase64(text.data(), text.size(), ok);
}
