// The history window on a long-used history of 10,000 clips: opening it until its first
// paint, one keystroke in the search field (the list filtered and repainted), switching
// the sidebar filter, and the memory the open window takes. A keystroke should fit in
// one 16 ms frame.
#include "BenchMain.h"
#include "history/HistoryFilter.h"
#include "commands/CommandRouter.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistorySidebar.h"
#include "history/HistoryView.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include "FastestReporter.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int historySize = 10'000;

ClipItem clip(int i)
{
    ClipItem item;
    static const QStringList sources{QStringLiteral("Firefox"), QStringLiteral("微信"), QStringLiteral("Text Editor"),
                                     QStringLiteral("Typora")};
    switch (i % 10) {
    case 0:
        item.text = QStringLiteral("https://example.com/article/%1?utm_source=feed").arg(i);
        break;
    case 1:
        item.text = QStringLiteral("# 第 %1 份周报\n\n- 完成 **导出**\n- 评审 history window\n").arg(i);
        break;
    default:
        item.text = QStringLiteral("第 %1 条会议记录 meeting notes %1\n- action item for week %2\n")
                        .arg(i)
                        .arg(i % 52)
                        .repeated(1 + i % 5);
    }
    item.source = sources[i % sources.size()];
    item.setFavorite(i % 97 == 0 ? std::optional<bool>(true) : std::nullopt);
    item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-i * 10);
    item.fingerprint = ClipItem::digest(item.text->toUtf8());
    return item;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A store of 10,000 clips in memory and everything the window is built with.
struct LongHistory {
    LongHistory()
    {
        preferences.setHistoryLimit(historySize);
        QList<ClipItem> clips;
        clips.reserve(historySize);
        for (int i = 0; i < historySize; ++i)
            clips.append(clip(i));
        store.applySynced(clips);
    }

    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    ClipboardStore store{preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); }};
    ClipboardWriter clipboard{store, pasteboard, workspace};
    CommandRouter router{store, clipboard};
};

// Paints the whole window once, as the screen would be.
void paint(HistoryView &view)
{
    QPixmap frame(view.size());
    view.render(&frame);
    benchmark::DoNotOptimize(frame);
}

void openWindowToFirstPaint(benchmark::State &state)
{
    LongHistory history;
    qint64 memory = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        auto view = std::make_unique<HistoryView>(history.store, history.shortcuts, history.router, history.workspace);
        view->show();
        QCoreApplication::processEvents();
        paint(*view);
        memory = std::max(memory, residentBytes() - before);
        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // What opening the window adds to the process (the web engine's renderer is a process
    // of its own), and the whole process with the window open.
    state.counters["window_MiB"] = double(memory) / (1024 * 1024);
    state.counters["process_MiB"] = double(residentBytes()) / (1024 * 1024);
}
BENCHMARK(openWindowToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// What changes on screen with a keystroke: the search field and the list (the selection,
// and so the detail, stays).
void paintList(HistoryView &view)
{
    QPixmap frame(view.list()->size());
    view.list()->render(&frame);
    QPixmap field(view.searchField()->size());
    view.searchField()->render(&field);
    benchmark::DoNotOptimize(frame);
}

// One keystroke: the field's text changes, the list is filtered and painted. The query
// is typed out and then deleted again character by character, as people correct it.
void searchKeystroke(benchmark::State &state, const QString &typed, const QString &filter)
{
    LongHistory history;
    HistoryView view(history.store, history.shortcuts, history.router, history.workspace);
    view.show();
    view.setFilter(filter);
    QCoreApplication::processEvents();
    paint(view);
    QStringList keystrokes;
    for (qsizetype length = 1; length <= typed.size(); ++length)
        keystrokes << typed.left(length);
    for (qsizetype length = typed.size() - 1; length >= 0; --length)
        keystrokes << typed.left(length);
    qsizetype next = 0;
    qint64 listed = 0;
    for (auto _ : state) {
        view.searchField()->setText(keystrokes[next++ % keystrokes.size()]);
        QCoreApplication::processEvents();
        paintList(view);
        listed += view.listModel()->rowCount();
    }
    benchmark::DoNotOptimize(listed);
}
BENCHMARK_CAPTURE(searchKeystroke, latin, QStringLiteral("meeting notes 42"), HistoryFilter::recent)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchKeystroke, chinese, QStringLiteral("会议记录"), HistoryFilter::recent)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchKeystroke, links_only, QStringLiteral("example.com/article/9"), QStringLiteral("link"))
    ->Unit(benchmark::kMillisecond);

void switchFilter(benchmark::State &state)
{
    LongHistory history;
    HistoryView view(history.store, history.shortcuts, history.router, history.workspace);
    view.show();
    QCoreApplication::processEvents();
    const QStringList filters{HistoryFilter::favorites, QStringLiteral("text"), QStringLiteral("link"),
                              HistoryFilter::recent};
    int i = 0;
    for (auto _ : state) {
        view.setFilter(filters[i++ % filters.size()]);
        QCoreApplication::processEvents();
        paint(view);
    }
}
BENCHMARK(switchFilter)->Unit(benchmark::kMillisecond);

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A capture while the window is open: the store adds the clip (with its trim), the
// window counts it, lists it and repaints the sidebar and the list, as it does on the
// screen, through its own backing store. (Rendering the list and the sidebar once more
// into pixmaps, as this did before, painted them twice per capture.) The counters say
// how many times each was painted per capture.
void captureWhileOpen(benchmark::State &state)
{
    LongHistory history;
    HistoryView view(history.store, history.shortcuts, history.router, history.workspace);
    view.show();
    QCoreApplication::processEvents();
    const PaintCounter list(view.list()->viewport());
    const PaintCounter sidebar(view.sidebar()->viewport());
    int n = 0;
    for (auto _ : state) {
        ClipItem item = clip(historySize + n++);
        item.createdAt = QDateTime::currentDateTimeUtc();
        history.store.add(item);
        QCoreApplication::processEvents();
    }
    state.counters["list_paints"] = benchmark::Counter(list.paints, benchmark::Counter::kAvgIterations);
    state.counters["sidebar_paints"] = benchmark::Counter(sidebar.paints, benchmark::Counter::kAvgIterations);
}
// Each runs several times; the line printed at the end gives the fastest, what a capture
// costs when the machine is not busy with something else.
BENCHMARK(captureWhileOpen)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same capture with no window open: what the store's own work costs.
void captureWithoutWindow(benchmark::State &state)
{
    LongHistory history;
    int n = 0;
    for (auto _ : state) {
        ClipItem item = clip(historySize + n++);
        item.createdAt = QDateTime::currentDateTimeUtc();
        history.store.add(item);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(captureWithoutWindow)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    FastestReporter reporter;
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    setup.reporter = &reporter;
    // Real time is what the user waits; on a busy machine it also counts the time other
    // programs had the processor, which CPU time leaves out.
    setup.afterRun = [&reporter] {
        const auto line = [&reporter](const char *name, const char *what, const char *target) {
            const auto real = reporter.real.find(name);
            const auto cpu = reporter.cpu.find(name);
            if (real != reporter.real.end() && cpu != reporter.cpu.end())
                std::printf("%s: %.2f ms (CPU %.2f ms)%s\n", what, real->second, cpu->second, target);
        };
        line("captureWhileOpen", "one capture with the history window open, 10,000 clips", " (target under 5 ms)");
        line("captureWithoutWindow", "one capture with the window closed", "");
    };
    return BenchMain::run(argc, argv, setup);
}
