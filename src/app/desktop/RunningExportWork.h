#pragma once

#include <atomic>

// Export work under way on the pool, cancelled or not: held by each piece of it while it
// runs. Export work only makes bytes and pages, and what it makes is written on the main
// thread, so once its export is cancelled nothing it does is waited for: the end of the
// program need not wait for a step that cannot stop (Qt's HTML parser takes seconds on a
// long page). The table readers loaded ahead of a picture are such work too: nothing is
// written from them.
class RunningExportWork {
public:
    RunningExportWork() { ++s_count; }
    ~RunningExportWork() { --s_count; }
    RunningExportWork(const RunningExportWork &) = delete;
    RunningExportWork &operator=(const RunningExportWork &) = delete;
    static int count() { return s_count; }

private:
    static inline std::atomic<int> s_count{0};
};
