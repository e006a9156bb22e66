#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Runs the event loop until `condition` holds or `milliseconds` have passed; returns
// whether it holds. Tests poll with a deadline instead of sleeping a fixed time.
inline bool waitUntil(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop for `milliseconds`; for checking that something does NOT happen.
inline void runEventLoopFor(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}
