// The running program's resident memory: the real `vastel` started on a private Xvfb
// with temporary XDG folders, measured once idle with an empty history and once idle
// after loading 10,000 short text clips. Reports VmRSS in MiB and whether any part of
// the web engine or an OpenGL driver is mapped by the program (none should be: on X11 the
// previews draw in a helper process). "Idle" is a later launch: the first one opens the
// history window with a preview; that case is measured on its own.
#include "BenchMain.h"
#include "BenchProgram.h"
#include "clips/ClipItem.h"
#include "support/MemoryAdvice.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int historySize = 10'000;

struct Resident {
    double rssMiB = 0;
    bool webEngineMapped = false;
    bool openGLDriverMapped = false;
    QString error;
};

// Starts the program with `history` (none when empty), waits until its memory has
// settled, and measures it.
Resident measure(const QString &display, const QByteArray &history, bool firstLaunch)
{
    Resident result;
    BenchProgram::Run program(display, history, firstLaunch ? QByteArray() : QByteArrayLiteral("{\"hasOpened\": true}\n"));
    if (!program.error().isEmpty()) {
        result.error = program.error();
        return result;
    }
    result.rssMiB = BenchProgram::settled([&] { return program.rssMiB(); });
    const QByteArray mapped = program.maps();
    result.webEngineMapped = mapped.contains("WebEngine");
    result.openGLDriverMapped = mapped.contains("_dri.so") || mapped.contains("libGLX_mesa") || mapped.contains("libLLVM")
        || mapped.contains("libgallium");
    return result;
}

QByteArray shortTextHistory()
{
    QList<ClipItem> clips;
    clips.reserve(historySize);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < historySize; ++i) {
        ClipItem clip;
        clip.text = QStringLiteral("短文本 clip %1: meeting notes for week %2").arg(i).arg(i % 52);
        clip.source = i % 3 == 0 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor");
        clip.createdAt = now.addSecs(-i - 60);
        clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
        clips.append(clip);
    }
    return ClipItem::encodeList(clips);
}

void report(benchmark::State &state, const QByteArray &history, bool firstLaunch = false)
{
    const BenchProgram::PrivateDisplay display;
    if (display.name().isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    Resident resident;
    for (auto _ : state)
        resident = measure(display.name(), history, firstLaunch);
    if (!resident.error.isEmpty()) {
        state.SkipWithError(qPrintable(resident.error));
        return;
    }
    state.counters["rss_mib"] = resident.rssMiB;
    state.counters["web_engine_mapped"] = resident.webEngineMapped;
    state.counters["opengl_driver_mapped"] = resident.openGLDriverMapped;
}

void BM_IdleWithEmptyHistory(benchmark::State &state)
{
    report(state, {});
}
BENCHMARK(BM_IdleWithEmptyHistory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleWithTenThousandClips(benchmark::State &state)
{
    report(state, shortTextHistory());
}
BENCHMARK(BM_IdleWithTenThousandClips)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first launch: the history window is open with the newest clip's preview.
void BM_FirstLaunchWithTenThousandClips(benchmark::State &state)
{
    report(state, shortTextHistory(), true);
}
BENCHMARK(BM_FirstLaunchWithTenThousandClips)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.tuneAllocator = true;
    setup.strictArguments = true;
    return BenchMain::run(argc, argv, setup);
}
