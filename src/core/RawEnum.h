#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// Stored enumerations are written as fixed raw strings and parsed case-sensitively.
// An enumeration opts in by specialising RawEnumNames with its raw strings in
// declaration order (the enumerators must be 0, 1, 2, ... in that order):
//
//   template <> struct RawEnumNames<TemplateAlignment> {
//       static constexpr std::array names{"left", "center", "right", "justified"};
//   };
template <typename E>
struct RawEnumNames;

template <typename E>
concept HasRawEnumNames = requires { RawEnumNames<E>::names; };

template <HasRawEnumNames E>
QString rawValue(E value)
{
    const auto &names = RawEnumNames<E>::names;
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

template <HasRawEnumNames E>
std::optional<E> fromRawValue(QStringView text)
{
    const auto &names = RawEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text == QLatin1StringView(names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <HasRawEnumNames E>
QList<E> allCases()
{
    QList<E> values;
    for (std::size_t i = 0; i < RawEnumNames<E>::names.size(); ++i)
        values.append(static_cast<E>(i));
    return values;
}
