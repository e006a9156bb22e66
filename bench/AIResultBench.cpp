// A 1 MB reply of the chat service shown in the AI result window: from the request sent
// (to the scripted service of tests/support/fake_chat_server.py on the loopback
// interface) until the reply's first paint in the editor, and the longest time the main
// thread went without turning its event loop meanwhile (a pause over 100 ms is felt).
// Also split: the transfer and decoding, and the showing alone (the reply handed to the
// editor until its first paint).
#include "BenchMain.h"
#include "aiactions/AIResultModel.h"
#include "FakeChatServer.h"
#include "aiactions/AIResultView.h"
#include "views/LongLineTextEdit.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype replyBytes = 1'000'000;

// About 1 MB (UTF-8) of a long answer: paragraphs of mixed Chinese and English lines.
QString paragraphs()
{
    const QString line = QStringLiteral("第 %1 段：本季度收入增长 12%，the east region led growth with new accounts. ");
    QString text;
    int n = 0;
    while (text.toUtf8().size() < replyBytes) {
        QString paragraph;
        for (int i = 0; i < 6; ++i)
            paragraph += line.arg(n);
        text += paragraph + QStringLiteral("\n\n");
        ++n;
    }
    return text.trimmed();
}

// The same size on one line: the worst case for laying the text out.
QString oneLine()
{
    return QString(replyBytes, u'x');
}

// Counts the longest gap between two turns of the event loop.
class PauseWatch : public QObject {
public:
    PauseWatch()
    {
        m_tick.setInterval(2);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            if (m_clock.isValid())
                m_longest = std::max(m_longest, m_clock.nsecsElapsed());
            m_clock.start();
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_tick.start();
    }
    double stopMilliseconds()
    {
        m_tick.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed());
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Notes the first paint of the editor's page once `armed` holds.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *viewport, const bool &armed)
        : m_armed(armed)
    {
        viewport->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_armed && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }

private:
    const bool &m_armed;
};

struct Window {
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store{preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); }};
    ClipboardWriter clipboard{store, pasteboard, workspace};
};

void replyToFirstPaint(benchmark::State &state, const QString &reply)
{
    FakeChatServer server(QJsonArray{QJsonObject{{QStringLiteral("status"), 200},
                                                 {QStringLiteral("chat"), QJsonObject{{QStringLiteral("content"), reply}}}}});
    if (!server.isRunning()) {
        state.SkipWithError("the scripted chat service did not start");
        return;
    }
    Window window;
    ClipItem clip;
    clip.text = QStringLiteral("一段要总结的文字");
    clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
    double longestPause = 0;
    double showing = 0;
    double transfer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AIResultModel model(clip, QStringLiteral("AI · 总结"),
                            AIConfiguration{server.baseURL(), QStringLiteral("m"), QStringLiteral("k")},
                            QStringLiteral("Summarize."));
        // Connected before the window's own handler: the clock starts when the reply is
        // handed to the window.
        QElapsedTimer handedOver;
        bool arrived = false;
        QObject::connect(&model, &AIResultModel::resultChanged, [&](bool) {
            if (!model.result().isEmpty()) {
                handedOver.start();
                arrived = true;
            }
        });
        AIResultView view(model, window.clipboard);
        view.show();
        QCoreApplication::processEvents();
        FirstPaint firstPaint(view.editor()->viewport(), arrived);
        PauseWatch pauses;
        QElapsedTimer total;
        state.ResumeTiming();

        total.start();
        pauses.start();
        model.run();
        while (!firstPaint.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double pause = pauses.stopMilliseconds();

        state.PauseTiming();
        if (model.result().size() < reply.size() / 2)
            state.SkipWithError("the reply did not arrive whole");
        longestPause = std::max(longestPause, pause);
        showing = std::max(showing, double(handedOver.nsecsElapsed()) / 1e6);
        transfer = std::max(transfer, double(total.nsecsElapsed() - handedOver.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["longest_pause_ms"] = longestPause;
    state.counters["show_to_paint_ms"] = showing;
    state.counters["transfer_decode_ms"] = transfer;
    state.counters["reply_MB"] = double(reply.toUtf8().size()) / 1e6;
}
BENCHMARK_CAPTURE(replyToFirstPaint, paragraphs, paragraphs())->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(replyToFirstPaint, one_line, oneLine())->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    return BenchMain::run(argc, argv, setup);
}
