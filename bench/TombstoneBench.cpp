// A shared file holding a million deletion marks (a long-used set of computers, or a
// sync tool's runaway copy): the first pass over it, then what the user does with the
// marks held (a deletion while the file thread saves them, another at once, a deletion
// during a later pass and that pass's end, clearing the history), as the running service
// does them, measured on the main thread (the longest stall of a 2 ms timer; target
// under 50 ms) and the time until the pass ends. Also how many marks the service keeps
// (bounded) and the size of deletions.json then; and a launch beside a full mark file.
#include "BenchMain.h"
#include "historysync/ICloudSyncService.h"
#include "platform/freedesktop/LocalSyncFolder.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "sync/SyncPayload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include <time.h>

namespace {

constexpr int marks = 1'000'000;

const QByteArray &floodedFile()
{
    static const QByteArray bytes = [] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        SyncPayload payload;
        payload.deletions.reserve(marks);
        for (int i = 0; i < marks; ++i)
            payload.deletions.append(Deletion{QUuid::createUuid(), now.addMSecs(-qint64(i) * 100), {}, {}});
        payload.savedAt = now;
        return payload.encode();
    }();
    return bytes;
}

// The longest gap between two ticks of a 2 ms timer while `until` is false.
qint64 longestStallWhile(const std::function<bool()> &until)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 at = clock.elapsed();
        longest = std::max(longest, at - last - probe.interval());
        last = at;
    });
    probe.start();
    while (!until() && clock.elapsed() < 300'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return std::max(longest, clock.elapsed() - last - probe.interval());
}

void BM_AMillionMarks(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir root;
        const QString shared = QDir(root.path()).filePath(QStringLiteral("shared"));
        QDir().mkpath(QDir(shared).filePath(QStringLiteral("Vastel")));
        QFile file(QDir(shared).filePath(QStringLiteral("Vastel/history.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(floodedFile()) != floodedFile().size()) {
            state.SkipWithError("no shared file");
            return;
        }
        file.close();
        UserDefaults defaults;
        AppPreferences preferences(defaults);
        preferences.setSyncFolder(shared);
        preferences.setHistoryLimit(1000);
        ClipboardStore store(preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); });
        // A history of a thousand clips: some to delete one by one, the rest to clear.
        for (int i = 0; i < 1000; ++i) {
            ClipItem clip;
            clip.text = QStringLiteral("to be deleted %1").arg(i);
            clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
            store.add(clip);
        }
        LocalSyncFolder sharedFolder([&preferences] { return preferences.syncFolder(); });
        const QString tombstonePath = QDir(root.path()).filePath(QStringLiteral("deletions.json"));
        ICloudSyncService sync(preferences, sharedFolder, tombstonePath);
        store.onItemsRemoved = [&sync](const QList<ClipItem> &removed) { sync.recordDeletions(removed); };
        int ended = 0;
        QObject::connect(&sync, &ICloudSyncService::passEnded, [&ended] { ++ended; });
        // Each user action's time on the main thread: the wall clock, and the thread's own
        // processor time, which a loaded machine's scheduling does not add to.
        struct Took {
            double ms = 0;
            double cpuMs = 0;
        };
        const auto timed = [](const std::function<void()> &work) {
            const auto threadTime = [] {
                timespec at{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
                return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
            };
            QElapsedTimer clock;
            clock.start();
            const double cpuBefore = threadTime();
            work();
            return Took{double(clock.nsecsElapsed()) / 1e6, threadTime() - cpuBefore};
        };

        QElapsedTimer passClock;
        passClock.start();
        preferences.setICloudSync(true);
        sync.start(store);
        const qint64 passStall = longestStallWhile([&ended] { return ended >= 1; });
        const qint64 passMs = passClock.elapsed();

        // The pass's end handed the marks to the file thread, which is still writing them.
        const Took deletion = timed([&store] { store.deleteItem(store.items().first()); });
        const Took nextDeletion = timed([&store] { store.deleteItem(store.items().first()); });
        sync.waitForFiles();

        // A deletion while a pass over the shared file runs, and the end of that pass.
        sync.syncNow();
        const Took duringPass = timed([&store] { store.deleteItem(store.items().first()); });
        const qint64 passEndStall = longestStallWhile([&ended] { return ended >= 2; });

        const qsizetype cleared = store.items().size();
        const Took clear = timed([&store] { store.clear(true); });
        sync.waitForFiles();

        const auto count = [&state](const char *name, const Took &took) {
            state.counters[std::string(name) + "_ms"] = took.ms;
            state.counters[std::string(name) + "_cpu_ms"] = took.cpuMs;
        };
        count("deletion_main_thread", deletion);
        count("next_deletion", nextDeletion);
        count("deletion_during_pass", duringPass);
        count("clear_history", clear);
        state.counters["cleared_clips"] = double(cleared);
        state.counters["pass_with_deletion_longest_stall_ms"] = double(passEndStall);
        state.counters["pass_ms"] = double(passMs);
        state.counters["pass_longest_stall_ms"] = double(passStall);
        state.counters["stall_target_ms"] = 50;
        state.counters["marks_kept"] = double(sync.tombstones().size());
        state.counters["deletions_json_mb"] = double(QFileInfo(tombstonePath).size()) / (1024.0 * 1024.0);
        state.counters["shared_file_mb"] = double(floodedFile().size()) / (1024.0 * 1024.0);
        if (sync.status().kind() != SyncStatus::Case::done)
            state.SkipWithError("the pass did not end as done");
    }
}

// A launch with sync on and a full mark file beside the history (the 100,000 marks the
// service keeps, 30 days of a long-used set of computers) and no computer id yet: what
// start() costs the main thread, and the longest stall until the first pass has ended.
void BM_LaunchWithAFullMarkFile(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir root;
        const QString shared = QDir(root.path()).filePath(QStringLiteral("shared"));
        QDir().mkpath(QDir(shared).filePath(QStringLiteral("Vastel")));
        const QString tombstonePath = QDir(root.path()).filePath(QStringLiteral("deletions.json"));
        {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            QList<Deletion> deletions;
            deletions.reserve(Tombstones::maximumCount);
            for (int i = 0; i < Tombstones::maximumCount; ++i)
                deletions.append(Deletion{QUuid::createUuid(), now.addMSecs(-qint64(i) * 100), {}, {}});
            QFile file(tombstonePath);
            if (!file.open(QIODevice::WriteOnly) || file.write(Deletion::encodeList(deletions)) <= 0) {
                state.SkipWithError("no mark file");
                return;
            }
        }
        UserDefaults defaults;
        AppPreferences preferences(defaults);
        preferences.setSyncFolder(shared);
        preferences.setICloudSync(true);
        ClipboardStore store(preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); });
        LocalSyncFolder sharedFolder([&preferences] { return preferences.syncFolder(); });
        ICloudSyncService sync(preferences, sharedFolder, tombstonePath);
        int ended = 0;
        QObject::connect(&sync, &ICloudSyncService::passEnded, [&ended] { ++ended; });
        QElapsedTimer clock;
        clock.start();
        sync.start(store);
        const double startMs = double(clock.nsecsElapsed()) / 1e6;
        const qint64 stall = longestStallWhile([&ended] { return ended >= 1; });
        state.counters["start_call_ms"] = startMs;
        state.counters["start_longest_stall_ms"] = double(std::max<qint64>(stall, qint64(startMs)));
        state.counters["first_pass_ended_ms"] = double(clock.elapsed());
        state.counters["stall_target_ms"] = 50;
        if (sync.tombstones().size() != Tombstones::maximumCount || sync.status().kind() != SyncStatus::Case::done)
            state.SkipWithError("the marks were not all read, or the pass failed");
    }
}

} // namespace

BENCHMARK(BM_AMillionMarks)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LaunchWithAFullMarkFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.tuneAllocator = true;
    // The store and the preferences write; never into the user's folders.
    setup.privateHome = true;
    return BenchMain::run(argc, argv, setup);
}
