#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <atomic>
#include <functional>

// Runs `work` on Qt Concurrent's pool and hands its result to `then` on the main thread,
// unless `context` is gone by then. Deleting the returned watcher drops the result (the
// work itself runs to its end). The exports and the table recognition build their bytes
// this way.
template <typename T>
QObject *inBackground(QObject *context, std::function<T()> work, std::function<void(const T &)> then)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, then] {
        then(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
    return watcher;
}

// Export work under way on the pool, cancelled or not: held by each piece of it while it
// runs. Export work only makes bytes and pages, and what it makes is written on the main
// thread, so once its export is cancelled nothing it does is waited for: the end of the
// program need not wait for a step that cannot stop (Qt's HTML parser takes seconds on a
// long page).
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
