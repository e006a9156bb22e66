#pragma once

#include <QDateTime>

// Dates in every stored JSON document are seconds since 2001-01-01 00:00:00 UTC.
class ReferenceDate {
public:
    static double toSeconds(const QDateTime &date);
    static QDateTime fromSeconds(double seconds);
    // Whether the date lies from 1970 to the end of the year 9999: every date this
    // program writes. Dates from outside (another computer's files) are checked with
    // it once read.
    static bool isPlausible(const QDateTime &date);
};
