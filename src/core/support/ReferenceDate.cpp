#include "support/ReferenceDate.h"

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
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

double ReferenceDate::nowSeconds()
{
    return toSeconds(QDateTime::currentDateTimeUtc());
}
