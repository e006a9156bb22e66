// The shelf's grid with 1,000 picture clips: the first painted frame after switching to
// the grid (placeholders while the pictures decode, then the frame with every visible
// picture), and a scroll through the whole grid one step of the wheel at a time with a
// repaint each step, as a user's fling would. Pictures are decoded off the main thread
// at the size shown and kept by the thumbnail cache; frame_max_ms is the slowest
// frame of the scroll. Runs on the offscreen platform; peak_rss_mb is the process's peak.
#include "BenchMain.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "shelf/ShelfView.h"
#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ShelfGridView.h"
#include "shelfcards/ShelfItemsModel.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "shelfcards/ShelfFilter.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int clipCount = 1'000;

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A screenshot-sized picture, different for every clip.
QByteArray picture(int seed)
{
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 230));
    QPainter painter(&image);
    painter.fillRect(QRect(40 + seed % 300, 40, 600, 300), QColor::fromHsv(seed * 91 % 360, 200, 120));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct PictureGrid {
    PictureGrid()
    {
        preferences.setHistoryLimit(clipCount + 10);
        QList<ClipItem> clips;
        for (int i = 0; i < clipCount; ++i) {
            ClipItem item;
            item.kind = ClipItem::Kind::image;
            item.setImage(picture(i));
            item.source = QStringLiteral("Screenshot");
            item.fingerprint = ClipItem::digest(*item.image());
            item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-i - 10);
            clips.append(item);
        }
        store.applySynced(clips);
        preferences.setShelfMode(ShelfMode::grid);
    }

    std::unique_ptr<ShelfView> makeView()
    {
        auto view = std::make_unique<ShelfView>(shelf, clipboard, shortcuts, preferences);
        view->resize(1220, 560);
        view->show();
        return view;
    }

    // Paints the view once, as the screen would.
    static void paint(ShelfView &view, QImage &frame)
    {
        QPainter painter(&frame);
        view.render(&painter);
    }

    static bool waitForPictures()
    {
        QElapsedTimer clock;
        clock.start();
        while (ClipThumbnailCache::shared().pending() > 0 && clock.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ClipThumbnailCache::shared().pending() == 0;
    }

    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store{preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); }};
    ClipboardWriter clipboard{store, pasteboard, workspace};
    ShelfFilter shelf{store};
};

void gridFirstPaint(benchmark::State &state)
{
    PictureGrid grid;
    QImage frame(1220, 560, QImage::Format_ARGB32_Premultiplied);
    qint64 picturesNs = 0;
    int runs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        // Every run starts with no decoded picture.
        ClipThumbnailCache::shared().clear();
        state.ResumeTiming();
        clock.start();
        auto view = grid.makeView();
        view->setActive(true);
        QCoreApplication::processEvents();
        PictureGrid::paint(*view, frame);
        state.PauseTiming();
        // Until the visible pictures are in, painted once more.
        if (!PictureGrid::waitForPictures())
            state.SkipWithError("pictures did not decode");
        PictureGrid::paint(*view, frame);
        picturesNs += clock.nsecsElapsed();
        ++runs;
        if (view->page() != ShelfView::Page::grid || view->model()->rowCount() != clipCount)
            state.SkipWithError("the grid did not show every clip");
        view.reset();
        state.ResumeTiming();
    }
    state.counters["with_pictures_ms"] = double(picturesNs) / 1e6 / std::max(1, runs);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(gridFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void gridFullScroll(benchmark::State &state)
{
    PictureGrid grid;
    QImage frame(1220, 560, QImage::Format_ARGB32_Premultiplied);
    auto view = grid.makeView();
    view->setActive(true);
    QCoreApplication::processEvents();
    QScrollBar *bar = view->grid()->verticalScrollBar();
    qint64 slowest = 0;
    int frames = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        bar->setValue(0);
        for (int value = 0; value <= bar->maximum(); value += 120) {
            clock.start();
            bar->setValue(value);
            QCoreApplication::processEvents();
            PictureGrid::paint(*view, frame);
            slowest = std::max(slowest, clock.nsecsElapsed());
            ++frames;
        }
        state.PauseTiming();
        PictureGrid::waitForPictures();
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["frame_max_ms"] = double(slowest) / 1e6;
    state.counters["peak_rss_mb"] = peakRssMb();
    if (bar->maximum() <= 0)
        state.SkipWithError("the grid did not scroll");
}
BENCHMARK(gridFullScroll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    return BenchMain::run(argc, argv, setup);
}
