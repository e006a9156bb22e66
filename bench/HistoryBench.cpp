// Loading and saving a large history: 10,000 text clips plus 50 images of 1 MB, the
// shape of a long-used history near the store's content cap. Reports the time of each
// step and the process's peak resident memory (peak_rss_mb, from getrusage); the load
// also reports the peak of a process that does nothing but load the file
// (load_peak_rss_mb, and load_peak_per_file_size against the file's size).
#include "BenchMain.h"
#include "clips/ClipItem.h"
#include "clips/HistoryStorage.h"

#include "support/MemoryAdvice.h"

#include "BenchMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int textClips = 10'000;
constexpr int imageClips = 50;
constexpr qsizetype imageBytes = 1024 * 1024;

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

QList<ClipItem> largeHistory()
{
    QList<ClipItem> items;
    items.reserve(textClips + imageClips);
    QRandomGenerator random(42);
    for (int i = 0; i < textClips; ++i) {
        ClipItem clip;
        // Mixed scripts and escapes, a few hundred characters, like real copies.
        clip.text = QStringLiteral("## 第 %1 条剪贴\n- item \"%1\" with a path C:\\temp\\%1\n").arg(i).repeated(1 + i % 6);
        if (i % 4 == 0)
            clip.originalHTML = QStringLiteral("<p>clip %1 <b>bold</b></p>").arg(i).toUtf8();
        clip.source = QStringLiteral("Editor");
        clip.pinned = i % 100 == 0;
        if (i % 10 == 0)
            clip.setFavorite(true);
        clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
        items.append(clip);
    }
    for (int i = 0; i < imageClips; ++i) {
        QByteArray png(imageBytes, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(png.data()), png.size() / 4);
        ClipItem clip;
        clip.kind = ClipItem::Kind::image;
        clip.setImage(png);
        clip.source = QStringLiteral("Viewer");
        clip.fingerprint = ClipItem::digest(png);
        items.insert(i * (textClips / imageClips), clip);
    }
    return items;
}

const QList<ClipItem> &history()
{
    static const QList<ClipItem> items = largeHistory();
    return items;
}

void report(benchmark::State &state, qint64 bytes)
{
    state.counters["peak_rss_mb"] = peakRssMb();
    state.counters["file_mb"] = double(bytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_EncodeHistory(benchmark::State &state)
{
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray json = ClipItem::encodeList(history());
        size = json.size();
        benchmark::DoNotOptimize(json.constData());
    }
    report(state, size);
}

void BM_DecodeHistory(benchmark::State &state)
{
    const QByteArray json = ClipItem::encodeList(history());
    for (auto _ : state) {
        const JsonListDecoding<ClipItem> decoded = ClipItem::decodeList(json);
        if (decoded.items.size() != history().size())
            state.SkipWithError("history did not round-trip");
    }
    report(state, json.size());
}

// The whole write path: snapshot handed over, encoded and written atomically.
void BM_SaveHistoryFile(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryStorage storage(dir.filePath(QStringLiteral("history.json")));
    for (auto _ : state) {
        storage.save(history());
        storage.flush();
    }
    report(state, storage.storedBytes().value_or(0));
}

// What a fresh process measured: seconds, and its peak against the file's size.
struct LoadAlone {
    double seconds = -1;
    double peakPerFileSize = 0;
};
LoadAlone g_loadAlone;

// Start-up: the whole file read and decoded.
void BM_LoadHistoryFile(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryStorage storage(dir.filePath(QStringLiteral("history.json")));
    storage.save(history());
    storage.flush();
    for (auto _ : state) {
        const HistoryStorage::LoadResult loaded = storage.load();
        if (!loaded.canSave() || loaded.items.size() != history().size())
            state.SkipWithError("history did not load");
    }
    const qint64 bytes = storage.storedBytes().value_or(0);
    report(state, bytes);
    // This process holds the generated history besides; a fresh one holds only the load,
    // as the program does at start-up. It is run a few times: the fastest load and the
    // highest peak count.
    double fastest = 0;
    double peak = 0;
    for (int run = 0; run < 3; ++run) {
        QProcess alone;
        alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-only=") + storage.filePath()});
        if (!alone.waitForFinished(120000) || alone.exitCode() != 0) {
            state.SkipWithError("the load alone failed");
            return;
        }
        const QList<QByteArray> figures = alone.readAllStandardOutput().trimmed().split(' ');
        const double seconds = figures.value(0).toDouble();
        fastest = run == 0 ? seconds : std::min(fastest, seconds);
        peak = std::max(peak, figures.value(1).toDouble());
    }
    const double fileMb = double(bytes) / (1024.0 * 1024.0);
    state.counters["load_alone_ms"] = fastest * 1000;
    state.counters["load_peak_rss_mb"] = peak;
    state.counters["load_peak_per_file_size"] = peak / fileMb;
    g_loadAlone = {fastest, peak / fileMb};
}


} // namespace

BENCHMARK(BM_EncodeHistory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeHistory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveHistoryFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadHistoryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.tuneAllocator = true;
    setup.strictArguments = true;
    setup.instead = [](int argc, char **argv) -> std::optional<int> {
        if (argc != 2 || qstrncmp(argv[1], "--load-only=", 12) != 0)
            return std::nullopt;
        // Loads the file and prints the seconds it took and the peak resident size in MiB.
        HistoryStorage storage(QString::fromLocal8Bit(argv[1] + 12));
        QElapsedTimer timer;
        timer.start();
        const HistoryStorage::LoadResult loaded = storage.load();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%.4f %.1f\n", seconds, BenchMemory::ownPeakRssMb());
        return loaded.canSave() && !loaded.items.isEmpty() ? 0 : 1;
    };
    setup.beforeRun = [](int, char **) {
        history(); // built once, outside the timings
        return 0;
    };
    setup.afterRun = [] {
        if (g_loadAlone.seconds >= 0) {
            std::printf("history load in a process that only loads: %.3f s (target under 0.3 s), peak %.2fx the file "
                        "(target under 1.5x)\n",
                        g_loadAlone.seconds, g_loadAlone.peakPerFileSize);
        }
    };
    return BenchMain::run(argc, argv, setup);
}
