// The poll of the clipboard every 0.6 s when nothing was copied: the common case, which
// must cost no clipboard access at all.
#include "BenchMain.h"
#include "platform/fake/FakeWorkspace.h"
#include "store/PasteboardCapture.h"
#include "platform/x11/X11Pasteboard.h"

#include <QGuiApplication>
#include <QMimeData>

#include <benchmark/benchmark.h>

static void pollWithoutChange(benchmark::State &state)
{
    X11Pasteboard pasteboard;
    FakeWorkspace workspace;
    PasteboardCapture capture(pasteboard, workspace);
    PasteboardCapture::Settings settings;
    settings.captureTypes = {CaptureType::text};
    auto *mime = new QMimeData;
    mime->setText(QStringLiteral("already seen"));
    QGuiApplication::clipboard()->setMimeData(mime);
    qint64 lastCount = -1;
    capture.poll(lastCount, settings); // the copy is seen once
    const int reads = pasteboard.clipboardReads();
    for (auto _ : state)
        benchmark::DoNotOptimize(capture.poll(lastCount, settings));
    state.counters["clipboard_reads"] = double(pasteboard.clipboardReads() - reads);
    if (pasteboard.clipboardReads() != reads)
        state.SkipWithError("a poll without a change read the clipboard");
}
BENCHMARK(pollWithoutChange);

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::gui;
    return BenchMain::run(argc, argv, setup);
}
