#pragma once

#include <QDateTime>

// Dates in every stored JSON document are seconds since 2001-01-01 00:00:00 UTC.
class ReferenceDate {
public:
    static double toSeconds(const QDateTime &date);
    static QDateTime fromSeconds(double seconds);
    static double nowSeconds();
};
