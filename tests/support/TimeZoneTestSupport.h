#pragma once

#include "views/ShownTimes.h"

#include <QByteArray>
#include <QWidget>

#include <ctime>

// The test process's time zone, as a user changes the computer's while the program runs:
// the C library reads TZ again at the next local time, and so does Qt. The zone it
// replaced comes back when this goes.
class TimeZoneSwitch {
public:
    explicit TimeZoneSwitch(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        set(zone);
    }
    ~TimeZoneSwitch()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    void set(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_had;
    QByteArray m_before;
};

// The times every part of `root` shows look at the clock every `ms` instead of once a
// minute.
inline void lookAtShownTimesEvery(QWidget &root, int ms)
{
    for (ShownTimes *times : root.findChildren<ShownTimes *>()) {
        times->setLongestWait(ms);
        times->timesChanged();
    }
}
