#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Work on the application's thread pool with its result handed back on the main thread:
// the one way the program does this. Work that only makes a value takes inBackground();
// whenFinished() hands over the result of a future made elsewhere.

// Runs `work` on the global thread pool (the one the program's end waits for).
template <typename T>
QFuture<T> runOnPool(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        if constexpr (std::is_void_v<T>) {
            work();
        } else {
            promise->addResult(work());
        }
        promise->finish();
    });
    return future;
}

// Hands the result of `future` to `then` on `context`'s thread once it is there (a
// future that ended without one, cancelled, gives T() where there is one), unless `context` is gone by
// then; without a context the returned watcher is its own. Deleting the returned watcher
// drops the result (the work itself runs to its end). A generation counter in `then`
// drops results a newer request made stale.
template <typename T>
QObject *whenFinished(QObject *context, QFuture<T> future,
                      std::type_identity_t<std::function<void(const T &)>> then)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context ? context : watcher, [watcher, then] {
        if constexpr (std::is_default_constructible_v<T>)
            then(watcher->future().resultCount() > 0 ? watcher->result() : T());
        else
            then(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(std::move(future));
    return watcher;
}

inline QObject *whenFinished(QObject *context, QFuture<void> future, std::function<void()> then)
{
    auto *watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context ? context : watcher, [watcher, then] {
        then();
        watcher->deleteLater();
    });
    watcher->setFuture(std::move(future));
    return watcher;
}

// Lets go of `value` on the global pool: the last hold of tens of thousands of clips
// frees each one's parts and a list of megabytes, which is no work for the main thread.
// Only for values whose parts may be let go on any thread (implicitly shared ones).
template <typename T>
void releaseOnPool(T value)
{
    auto held = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([held] { *held = T(); });
}

// Runs `work` on the pool and hands its result to `then` as whenFinished() does.
template <typename T>
QObject *inBackground(QObject *context, std::type_identity_t<std::function<T()>> work,
                      std::type_identity_t<std::function<void(const T &)>> then)
{
    return whenFinished<T>(context, runOnPool<T>(std::move(work)), std::move(then));
}
