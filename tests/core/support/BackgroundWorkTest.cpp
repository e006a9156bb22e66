#include "support/BackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace {

bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// The work runs off the main thread and its result comes back on it, with a context
// or, as a print that may be abandoned has it, with none.
TEST(BackgroundWorkTest, HandsTheResultBackOnTheMainThread)
{
    QObject context;
    for (QObject *owner : {&context, static_cast<QObject *>(nullptr)}) {
        std::atomic<Qt::HANDLE> worker = nullptr;
        std::optional<int> result;
        Qt::HANDLE delivered = nullptr;
        const QPointer<QObject> watcher = inBackground<int>(
            owner,
            [&worker] {
                worker = QThread::currentThreadId();
                return 42;
            },
            [&](const int &value) {
                result = value;
                delivered = QThread::currentThreadId();
            });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, 42);
        EXPECT_NE(worker.load(), QThread::currentThreadId());
        EXPECT_EQ(delivered, QThread::currentThreadId());
        // The watcher goes once it has handed the result over.
        EXPECT_TRUE(waitUntil([&] { return watcher.isNull(); }));
    }
}

// A context that is gone, or a watcher deleted (an export cancelled), drops the result;
// the work itself still runs to its end.
TEST(BackgroundWorkTest, DropsTheResultOfWorkNobodyWaitsFor)
{
    std::atomic<bool> release = false;
    std::atomic<int> ran = 0;
    bool handed = false;
    const auto work = [&] {
        while (!release)
            QThread::msleep(1);
        return ++ran;
    };
    auto context = std::make_unique<QObject>();
    inBackground<int>(context.get(), work, [&](const int &) { handed = true; });
    context.reset();
    QObject other;
    delete inBackground<int>(&other, work, [&](const int &) { handed = true; });
    release = true;
    ASSERT_TRUE(waitUntil([&] { return ran == 2; }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(handed);
}

// A future that ended without a result hands over the default value; one without a
// value at all calls its follow-up.
TEST(BackgroundWorkTest, FuturesWithoutAResult)
{
    QObject context;
    QPromise<QString> promise;
    promise.start();
    promise.finish();
    std::optional<QString> result;
    whenFinished<QString>(&context, promise.future(), [&](const QString &value) { result = value; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QString());

    bool done = false;
    whenFinished(&context, runOnPool<void>([] {}), [&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }));
}
