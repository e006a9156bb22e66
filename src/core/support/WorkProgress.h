#pragma once

#include <QtGlobal>

#include <atomic>

// How far one piece of background work has come, and whether it is still wanted. The
// thread doing the work reports steps and looks at isCancelled() between them; the
// thread that shows it reads the steps and may cancel it. Shared between the two
// (hold it in a std::shared_ptr); every call is safe on any thread.
class WorkProgress {
public:
    // Asks the work to stop at its next step; it cannot be taken back.
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

    // `done` of `total` steps; a total of 0 says the amount is not known (yet).
    void report(qint64 done, qint64 total);
    qint64 done() const { return m_done.load(); }
    qint64 total() const { return m_total.load(); }

private:
    std::atomic<bool> m_cancelled = false;
    std::atomic<qint64> m_done = 0;
    std::atomic<qint64> m_total = 0;
};
