// What one look at the history window costs for the rest of the day: the real `vastel`
// on a private Xvfb with 10,000 clips, measured idle, then with the history window open
// on the newest clip's rendered preview (a Markdown table with Chinese text), then one
// minute after the window was closed as its title bar's close button closes it. Reports
// VmRSS of the program (and of everything it started, the preview's processes included)
// at each step, beside the target: one minute after, within 20 MiB of the idle figure.
#include "BenchMain.h"
#include "BenchProgram.h"
#include "clips/ClipItem.h"
#include "platform/x11/XcbConnection.h"
#include "support/MemoryAdvice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int historySize = 10'000;
constexpr double targetMiB = 20;
constexpr int afterCloseSeconds = 60;

// The newest clip: its preview is what the window shows first.
const char *const newestMarkdown = "## 季度表格\n\n| 地区 | 收入 | Note |\n|---|---|---|\n| 华东 | 120 | steady |\n"
                                   "| South | 98 | 增长 15% |\n\n正文：**本季度**收入上升，详见上表。\n";
// The colour of the preview's table header in the light scheme.
constexpr quint32 headerColour = 0xEEF3F3;

QByteArray history()
{
    QList<ClipItem> clips;
    clips.reserve(historySize);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < historySize; ++i) {
        ClipItem clip;
        switch (i % 10) {
        case 0:
            clip.text = QString::fromUtf8(newestMarkdown);
            if (i > 0)
                clip.text = *clip.text + QStringLiteral("\n第 %1 份\n").arg(i);
            break;
        case 1:
            clip.text = QStringLiteral("https://example.com/article/%1?utm_source=feed").arg(i);
            break;
        default:
            clip.text = QStringLiteral("第 %1 条会议记录 meeting notes %1\n- action item for week %2\n").arg(i).arg(i % 52);
        }
        clip.source = i % 3 == 0 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor");
        clip.createdAt = now.addSecs(-i - 60);
        clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
        clips.append(clip);
    }
    return ClipItem::encodeList(clips);
}

QByteArray windowName(XcbConnection &x, xcb_window_t window)
{
    const std::optional<XcbConnection::Property> name = x.property(window, x.atom("_NET_WM_NAME"));
    return name ? name->value : QByteArray();
}

// The program's shown top-level window of one of those titles (the screen has no window
// manager, so top-levels are the root's children), or none.
xcb_window_t topLevel(XcbConnection &x, const QList<QByteArray> &titles)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x.handle(), xcb_query_tree(x.handle(), x.root()), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        if (!titles.contains(windowName(x, children[i])))
            continue;
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            x.handle(), xcb_get_window_attributes(x.handle(), children[i]), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            found = children[i];
        std::free(attributes);
    }
    std::free(tree);
    return found;
}

// How many pixels of the screen are within a few steps of `colour`.
int pixelsOf(XcbConnection &x, quint32 colour)
{
    const xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(x.handle(), xcb_get_geometry(x.handle(), x.root()), nullptr);
    if (!geometry)
        return 0;
    const quint16 width = geometry->width, height = geometry->height;
    std::free(const_cast<xcb_get_geometry_reply_t *>(geometry));
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        x.handle(), xcb_get_image(x.handle(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), 0, 0, width, height, ~0u), nullptr);
    if (!image)
        return 0;
    const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image));
    const int count = xcb_get_image_data_length(image) / 4;
    const auto near = [](quint32 a, quint32 b, int shift) { return qAbs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 3; };
    int found = 0;
    for (int i = 0; i < count; ++i)
        found += near(pixels[i], colour, 16) && near(pixels[i], colour, 8) && near(pixels[i], colour, 0);
    std::free(image);
    return found;
}

// What the title bar's close button sends.
void askToClose(XcbConnection &x, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.atom("WM_PROTOCOLS");
    message.data.data32[0] = x.atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x.handle(), false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(x.handle());
}

bool waitFor(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QThread::msleep(200);
    }
    return true;
}

void historyWindowThenClosed(benchmark::State &state)
{
    const BenchProgram::PrivateDisplay display;
    if (display.name().isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    const std::unique_ptr<XcbConnection> x = XcbConnection::open();
    if (!x) {
        state.SkipWithError("cannot reach the private display");
        return;
    }
    // In the interface's language: Chinese, or English where the locale says so.
    const QList<QByteArray> title{QStringLiteral("Vastel · 剪贴板").toUtf8(), QByteArrayLiteral("Vastel · Clipboard")};
    const QByteArray clips = history();
    double before = 0, during = 0, duringAll = 0, after = 0, afterAll = 0;
    int processesAfter = 0;
    for (auto _ : state) {
        // A later launch that keeps all 10,000 clips.
        BenchProgram::Run program(display.name(), clips, QByteArrayLiteral("{\"hasOpened\": true, \"historyLimit\": 10000}\n"));
        if (!program.error().isEmpty()) {
            state.SkipWithError(qPrintable(program.error()));
            return;
        }
        before = BenchProgram::settled([&] { return program.rssMiB(); });
        if (!program.launchAgain({QStringLiteral("--show-history")})) {
            state.SkipWithError("the second launch did not hand its request over");
            return;
        }
        // The window is up, and its preview drew the table. (The window is looked for
        // once the preview is there: the web engine may make the X window anew.)
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!waitFor([&] { return pixelsOf(*x, headerColour) > 400; }, 60000)) {
            state.SkipWithError("the history window never showed the preview");
            return;
        }
        during = BenchProgram::settled([&] { return program.rssMiB(); });
        duringAll = program.treeMiB();
        if ((window = topLevel(*x, title)) == XCB_WINDOW_NONE) {
            state.SkipWithError("the history window is not on the screen");
            return;
        }
        askToClose(*x, window);
        if (!waitFor([&] { return topLevel(*x, title) == XCB_WINDOW_NONE; }, 10000)) {
            state.SkipWithError("the history window did not close");
            return;
        }
        QThread::sleep(afterCloseSeconds);
        after = program.rssMiB();
        afterAll = program.treeMiB();
        processesAfter = int(BenchProgram::descendants(program.pid()).size());
        if (!program.running()) {
            state.SkipWithError("vastel ended during the run");
            return;
        }
    }
    state.counters["idle_MiB"] = before;
    state.counters["window_open_MiB"] = during;
    state.counters["window_open_with_children_MiB"] = duringAll;
    state.counters["minute_after_MiB"] = after;
    state.counters["minute_after_with_children_MiB"] = afterAll;
    state.counters["children_after"] = processesAfter;
    state.counters["above_idle_MiB"] = afterAll - before;
    state.counters["target_above_idle_MiB"] = targetMiB;
    state.counters["met"] = afterAll - before <= targetMiB;
    std::printf("VmRSS: idle %.1f MiB; window open with its preview %.1f MiB (%.1f MiB with the processes it started);"
                " one minute after closing %.1f MiB (%.1f MiB with %d processes it started), %.1f MiB above idle"
                " (target: at most %.0f MiB above idle) %s\n",
                before, during, duringAll, after, afterAll, processesAfter, afterAll - before, targetMiB,
                afterAll - before <= targetMiB ? "met" : "NOT met");
}
BENCHMARK(historyWindowThenClosed)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.tuneAllocator = true;
    setup.strictArguments = true;
    return BenchMain::run(argc, argv, setup);
}
