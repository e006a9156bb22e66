#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// The program's one reading of the date and time: every date it records or weighs
// against a recorded one (a capture, a mark's decision, a tombstone, a sync pass, the
// stamp in a file name) comes from here, so that a single test switch moves them all.
// VASTEL_TEST_CLOCK_OFFSET_S=<seconds> runs the program as on a computer whose clock
// is that far off (negative: behind); it is read once. Durations are measured with
// monotonic timers instead, and ages of files against the kernel's clock, which stamps
// them. Any thread.
class Clock {
public:
    static inline const char *const offsetVariable = "VASTEL_TEST_CLOCK_OFFSET_S";
    // At most a hundred years either way; anything else in the switch is ignored.
    static constexpr qint64 largestOffsetSeconds = 3'155'760'000;

    // Now, in UTC.
    static QDateTime now();
    static qint64 nowMSecs();
    // The offset a value of the switch asks for, in milliseconds; none for text that is
    // no whole number of seconds within the bounds.
    static std::optional<qint64> offsetMSecs(const QByteArray &value);

private:
    static qint64 offset();
};
