// The clothesline shelf on a long-used history of 10,000 clips (mixed Chinese and
// English text, some pictures): how long the shelf takes from the hot key to its first
// painted frame, what it costs in memory, and how long the line takes to show a new
// capture while the shelf is up. Runs on the offscreen platform; peak_rss_mb is the
// process's peak, shelf_rss_mb what the first showing added to the resident memory.
#include "BenchMain.h"
#include "platform/fake/FakeFloatingPanel.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "commands/CommandRouter.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "shelf/ShelfController.h"
#include "shelf/ShelfPanel.h"
#include "shelf/ShelfView.h"
#include "shelfcards/ClotheslineStrip.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <QApplication>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchMemory.h"

namespace {

constexpr int historySize = 10'000;

using BenchMemory::currentRssMb;
using BenchMemory::peakRssMb;

QByteArray picture(int seed)
{
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 160, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ClipItem textClip(const QString &text, const QString &source)
{
    ClipItem item;
    item.text = text;
    item.source = source;
    item.fingerprint = ClipItem::digest(text.toUtf8());
    return item;
}

ClipItem imageClip(const QByteArray &png)
{
    ClipItem item;
    item.kind = ClipItem::Kind::image;
    item.setImage(png);
    item.source = QStringLiteral("Screenshot");
    item.fingerprint = ClipItem::digest(png);
    return item;
}

// The program's services on the in-memory clipboard and desktop.
struct Services {
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeFloatingPanel floating;
    ClipboardStore store{preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); }};
    ClipboardWriter clipboard{store, pasteboard, workspace};
    CommandRouter router{store, clipboard};
};

struct LongShelf {
    LongShelf()
    {
        f.preferences.setHistoryLimit(historySize);
        load();
        QCoreApplication::processEvents();
        historyRss = currentRssMb();
        controller = std::make_unique<ShelfController>(f.router, f.shortcuts, f.workspace, f.floating,
                                                       [](const std::optional<QUuid> &) {});
        f.router.setShelf(controller.get());
        controller->start();
    }

    // The history, its building list gone afterwards.
    void load()
    {
        QList<ClipItem> clips;
        clips.reserve(historySize);
        for (int i = 0; i < historySize; ++i) {
            ClipItem item = i % 50 == 7 ? imageClip(picture(i))
                                        : textClip(QStringLiteral("第 %1 条会议记录 meeting notes %1\n- action item for week %2\n")
                                                       .arg(i)
                                                       .arg(i % 52)
                                                       .repeated(1 + i % 5),
                                                   i % 3 == 0 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor"));
            item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-i - 10);
            clips.append(item);
        }
        f.store.applySynced(clips);
    }

    // Shows the shelf and paints it once, as the screen would.
    void showAndPaint()
    {
        controller->show();
        QCoreApplication::processEvents();
        frame = controller->panel()->grab().toImage();
    }

    Services f;
    // The resident memory with the history loaded, before the shelf exists.
    double historyRss = 0;
    std::unique_ptr<ShelfController> controller;
    QImage frame;
};

void showShelfWithLongHistory(benchmark::State &state)
{
    LongShelf shelf;
    bool first = true;
    double afterFirst = 0;
    for (auto _ : state) {
        shelf.showAndPaint();
        if (first) {
            afterFirst = currentRssMb();
            first = false;
        }
        state.PauseTiming();
        shelf.controller->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
    // What the shelf (its windows, its first paint, the pictures it decoded) added.
    state.counters["shelf_rss_mb"] = afterFirst - shelf.historyRss;
    if (shelf.controller->view()->page() != ShelfView::Page::clothesline)
        state.SkipWithError("the shelf did not show its clips");
}
BENCHMARK(showShelfWithLongHistory)->Unit(benchmark::kMillisecond);

void repaintAfterCapture(benchmark::State &state)
{
    LongShelf shelf;
    shelf.showAndPaint();
    ClotheslineStrip *strip = shelf.controller->view()->strip();
    int n = 0;
    qint64 addNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        shelf.f.store.add(textClip(QStringLiteral("新复制的内容 new copy %1").arg(n++), QStringLiteral("Editor")));
        addNs += clock.nsecsElapsed();
        // The line reads the store at the next turn of the event loop and repaints.
        QCoreApplication::processEvents();
    }
    // The store's own part (de-duplication, trimming, saving) beside the shelf's.
    state.counters["store_add_ms"] = double(addNs) / 1e6 / n;
    state.counters["peak_rss_mb"] = peakRssMb();
    if (strip->model()->data(strip->model()->index(0, 0), Qt::DisplayRole).toString()
        != QStringLiteral("新复制的内容 new copy %1").arg(n - 1))
        state.SkipWithError("the newest capture is not first on the line");
}
BENCHMARK(repaintAfterCapture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    return BenchMain::run(argc, argv, setup);
}
