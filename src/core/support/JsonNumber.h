#pragma once

#include <QJsonValue>

#include <optional>

// A JSON number read as a whole number: present, without a fractional part and within
// the signed 64-bit range (2^63 and beyond count as out of range). Anything else,
// numbers in strings included, gives none.
std::optional<qint64> jsonWholeNumber(const QJsonValue &value);
