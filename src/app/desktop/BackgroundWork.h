#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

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
