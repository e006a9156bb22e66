// The settings window on a long-used history of 10,000 clips: how long the first
// request takes from making the window to its first painted frame and what it adds to
// the resident memory, how long a switch to each page takes until painted, and what the
// open overview adds to a capture. Runs on the offscreen platform; peak_rss_mb is the
// process's peak, window_rss_mb what the first showing added.
#include "BenchMain.h"
#include "mcpserver/MCPAgentConnections.h"
#include "commands/CommandRouter.h"
#include "desktop/WindowPresenter.h"
#include "historysync/ICloudSyncService.h"
#include "imagetables/LocalTableEngineLoader.h"
#include "mcpserver/MCPServer.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSyncFolder.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/freedesktop/DesktopEntries.h"
#include "settings/UserDefaults.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsServices.h"
#include "settingswindow/SettingsView.h"
#include "settingswindow/SettingsWindowController.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "store/ImageExportTemplateStore.h"
#include "support/MemoryAdvice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchMemory.h"

namespace {

constexpr int historySize = 10'000;

using BenchMemory::currentRssMb;
using BenchMemory::peakRssMb;

ClipItem clip(int i)
{
    ClipItem item;
    const QString text = i % 7 == 3 ? QStringLiteral("https://example.com/articles/%1?ref=feed").arg(i)
                                    : QStringLiteral("第 %1 条会议记录 meeting notes %1\n- action item for week %2\n")
                                          .arg(i)
                                          .arg(i % 52)
                                          .repeated(1 + i % 5);
    item.text = text;
    item.source = i % 3 == 0 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor");
    item.pinned = i % 500 == 0;
    if (i % 40 == 0)
        item.setFavorite(true);
    item.fingerprint = ClipItem::digest(text.toUtf8());
    item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-i - 10);
    return item;
}

// The program's services on the in-memory clipboard and desktop, with a long history.
struct Services {
    Services()
    {
        preferences.setHistoryLimit(historySize);
        QList<ClipItem> clips;
        clips.reserve(historySize);
        for (int i = 0; i < historySize; ++i)
            clips.append(clip(i));
        store.applySynced(clips);
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store{preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); }};
    ClipboardWriter clipboard{store, pasteboard, workspace};
    CommandRouter router{store, clipboard};
    MCPServer mcp{store, preferences};
    MCPAgentConnections agents{preferences, mcp};
    FakeSecretStore secrets;
    FakeSyncFolder syncFolder;
    ICloudSyncService sync{preferences, syncFolder, folder.filePath(QStringLiteral("deletions.json"))};
    FakeFileChooser fileChooser;
    FakeLoginItem loginItem;
    ImageExportTemplateStore imageStyles{defaults};
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    // This machine's table recogniser, loaded when the OCR page is first shown.
    LocalTableEngineLoader localTables;
    // The privacy page lists this machine's installed applications, as the program does.
    DesktopEntries applications;
    SettingsServices services{preferences, shortcuts, store, mcp, agents, secrets, sync, router, fileChooser, workspace, loginItem,
                              imageStyles, localTables, applications, [] {}, [](QString *) { return false; }};
};

// Shows the window and paints it once, as the screen would.
QImage showAndPaint(SettingsWindowController &controller)
{
    controller.showSettings();
    QCoreApplication::processEvents();
    return controller.window()->grab().toImage();
}

void openSettingsFirstTime(benchmark::State &state)
{
    Services s;
    const double before = currentRssMb();
    double added = 0;
    // The very first of the process also loads fonts, styles and symbols; the library
    // runs this function more than once, so it is kept from its first run.
    static double firstMs = -1;
    static double firstAdded = 0;
    bool first = true;
    QElapsedTimer clock;
    for (auto _ : state) {
        // The first request of a run: the window is made, laid out and painted.
        clock.start();
        auto controller = std::make_unique<SettingsWindowController>(s.services, s.router, s.presenter);
        const QImage frame = showAndPaint(*controller);
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        if (first) {
            added = currentRssMb() - before;
            if (firstMs < 0) {
                firstMs = double(clock.nsecsElapsed()) / 1e6;
                firstAdded = added;
            }
            first = false;
        }
        controller.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = firstMs;
    state.counters["first_rss_mb"] = firstAdded;
    state.counters["window_rss_mb"] = added;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(openSettingsFirstTime)->Unit(benchmark::kMillisecond);

void switchToPage(benchmark::State &state)
{
    const SettingsPage page = SettingsPages::all().value(int(state.range(0)));
    state.SetLabel(SettingsPages::rawValue(page).toStdString());
    Services s;
    SettingsWindowController controller(s.services, s.router, s.presenter);
    showAndPaint(controller);
    const SettingsPage other = page == SettingsPage::about ? SettingsPage::ocr : SettingsPage::about;
    for (auto _ : state) {
        state.PauseTiming();
        controller.selectPage(other);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // A click on the item: the page is made and the window painted.
        controller.selectPage(page);
        QCoreApplication::processEvents();
        const QImage frame = controller.window()->grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
    }
    if (controller.navigation().page() != page)
        state.SkipWithError("the page did not show");
}
BENCHMARK(switchToPage)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

void captureWhileOverviewIsOpen(benchmark::State &state)
{
    Services s;
    std::unique_ptr<SettingsWindowController> controller;
    if (state.range(0) == 1) {
        controller = std::make_unique<SettingsWindowController>(s.services, s.router, s.presenter);
        showAndPaint(*controller);
    }
    int n = 0;
    for (auto _ : state) {
        s.store.add(clip(historySize + n++));
        QCoreApplication::processEvents();
    }
    state.SetLabel(state.range(0) == 1 ? "overview open" : "no settings window");
}
BENCHMARK(captureWhileOverviewIsOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    setup.tuneAllocator = true;
    setup.privateHome = true;
    return BenchMain::run(argc, argv, setup);
}
