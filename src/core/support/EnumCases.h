#pragma once

#include <QList>
#include <QString>

#include <optional>

// The stored and shown form of a closed set of values: each case has a raw string
// (what the settings file holds, compared case-sensitively), and optionally a Chinese
// title and summary that are also their localisation keys, and a number (for the
// cases whose stored form is a count). A type takes part by specialising EnumCases
// with a `cases` array in declaration order. The shown titles need the interface
// language, so they live one layer up, in settings/EnumTitles.h.
template <typename E>
struct EnumCase {
    E value;
    const char *raw;
    const char *title = nullptr;
    const char *summary = nullptr;
    qint64 number = 0;
};

template <typename E>
struct EnumCases;

template <typename E>
concept HasEnumCases = requires { EnumCases<E>::cases; };

template <HasEnumCases E>
const EnumCase<E> *enumCase(E value)
{
    for (const EnumCase<E> &c : EnumCases<E>::cases) {
        if (c.value == value)
            return &c;
    }
    return nullptr;
}

template <HasEnumCases E>
QString rawValue(E value)
{
    const EnumCase<E> *c = enumCase(value);
    return c ? QString::fromUtf8(c->raw) : QString();
}

// Exact, case-sensitive comparison with the raw strings; anything else gives none.
template <HasEnumCases E>
std::optional<E> fromRawValue(const QString &raw)
{
    for (const EnumCase<E> &c : EnumCases<E>::cases) {
        if (raw == QString::fromUtf8(c.raw))
            return c.value;
    }
    return std::nullopt;
}

// Every case in declaration order (the order of picker entries).
template <HasEnumCases E>
QList<E> allCases()
{
    QList<E> values;
    for (const EnumCase<E> &c : EnumCases<E>::cases)
        values.append(c.value);
    return values;
}
