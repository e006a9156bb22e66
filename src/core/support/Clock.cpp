/*
 * Gives the current UTC time plus an offset that the environment may set, zero when it is unset or
 * unusable.
 */
#include "support/Clock.h"

#include <QtGlobal>


std::optional<qint64> Clock::offsetMSecs(const QByteArray &value)
{
    bool ok = false;
    const qint64 seconds = value.trimmed().toLongLong(&ok);
    // The bounds come before the multiplication, so the product cannot overflow: "-90" gives
    // -90000, "1.5" gives none.
    if (!ok || seconds < -largestOffsetSeconds || seconds > largestOffsetSeconds)
        return std::nullopt;
    return seconds * 1000;
}

qint64 Clock::offset()
{
    // Read once: dates are taken for every clip made, thousands at a time.
    static const qint64 offset = offsetMSecs(qgetenv(offsetVariable)).value_or(0);
    return offset;
}

qint64 Clock::nowMSecs()
{
    return QDateTime::currentMSecsSinceEpoch() + offset();
}

QDateTime Clock::now()
{
    const qint64 offset = Clock::offset();
    const QDateTime real = QDateTime::currentDateTimeUtc();
    return offset == 0 ? real : real.addMSecs(offset);
}
