#include "support/ReferenceDate.h"

#include <algorithm>
#include <cmath>

namespace {
// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMs = 978307200000LL;
}

double ReferenceDate::toSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime ReferenceDate::fromSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    // A number beyond about 285,000 years reads as that far, so that the milliseconds
    // never overflow (no date of ours comes near).
    constexpr double farthestMs = 9.0e15;
    const double ms = std::clamp(seconds * 1000.0, -farthestMs, farthestMs);
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + qint64(std::llround(ms)), Qt::UTC);
}

bool ReferenceDate::isPlausible(const QDateTime &date)
{
    // 9999-12-31T23:59:59.999Z.
    constexpr qint64 latestMs = 253402300799999LL;
    if (!date.isValid())
        return false;
    const qint64 ms = date.toMSecsSinceEpoch();
    return ms >= 0 && ms <= latestMs;
}
