// Exporting one 2 MiB Markdown clip to each format through the real export flow (the
// exporter with a file chooser that answers at once): the dialog's answer, building
// the bytes on the thread pool (for PDF the web engine's layout and printing), and the
// atomic write. Per format it reports the time to the written file, the longest time
// the main thread was busy in one stretch (main_stall_ms; the interface freezes that
// long), the resident memory of this process before and at its peak during the
// export (rss_before_mb, peak_rss_mb) and, for PDF, the peak of the web engine's
// helper processes together with this one (peak_tree_mb), sampled every 5 ms.
//
// usage: ExportBench [MARKDOWN_FILE] [Google Benchmark flags]
// Without a file a generated document of just under 2 MiB (UTF-8) is used. Without a
// --benchmark_filter each format runs in a process of its own, so that one format's
// memory does not count against the next.
#include "BenchMain.h"
#include "documents/MarkdownDocument.h"
#include "export/DocumentExporter.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstring>
#include <unistd.h>

namespace {

QString markdownText;

QString generatedMarkdown()
{
    QString text;
    for (int n = 1;; ++n) {
        const QString i = QString::number(n);
        const QString section = QStringLiteral("## Section ") + i + QStringLiteral(" 第") + i + QStringLiteral("节\n\n")
            + QStringLiteral("A paragraph with **bold**, *italic* and `inline code`, a [link](https://example.com/")
            + i
            + QStringLiteral(") and some 中文内容，用来检查宽字符的处理。 Lorem ipsum dolor sit amet, consectetur "
                             "adipiscing elit, sed do eiusmod tempor incididunt ut labore.\n\n"
                             "- first point\n- second point\n  - nested detail\n- [x] done task\n\n"
                             "| Name | Count | Note |\n|:---|---:|:---:|\n| 苹果 | ")
            + i + QStringLiteral(" | fresh |\n| Pear | 4 | ripe |\n\n> A quoted remark.\n\n"
                                 "```cpp\nint main() {\n    return 0;\n}\n```\n\n");
        if ((text + section).toUtf8().size() > MarkdownDocument::maximumSourceBytes)
            return text;
        text += section;
    }
}

// Resident memory of a process in MiB, from /proc/<pid>/status.
double statusMb(const QString &pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// This process and every process below it.
QStringList processTree()
{
    QStringList tree{QString::number(::getpid())};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(tree[i]));
        if (children.open(QIODevice::ReadOnly))
            tree += QString::fromLatin1(children.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return tree;
}

double treeRssMb()
{
    double sum = 0;
    for (const QString &pid : processTree())
        sum += statusMb(pid, "VmRSS:");
    return sum;
}

// Samples the resident memory on a thread of its own, so that a busy main thread
// does not hide a peak.
class MemorySampler {
public:
    explicit MemorySampler(bool wholeTree)
        : m_thread([this, wholeTree] {
            while (!m_stop) {
                m_peak = qMax(m_peak.load(), statusMb(QStringLiteral("self"), "VmRSS:"));
                if (wholeTree)
                    m_treePeak = qMax(m_treePeak.load(), treeRssMb());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    ~MemorySampler() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double peak() const { return m_peak; }
    double treePeak() const { return m_treePeak; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_peak{0};
    std::atomic<double> m_treePeak{0};
    std::thread m_thread;
};

void exportFormat(benchmark::State &state, ExportFormat format)
{
    UserDefaults defaults;
    AppPreferences preferences(defaults);
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store(preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); });
    FakeFileChooser chooser;
    DocumentExporter exporter(store, chooser);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.") + fileExtension(format));
    chooser.answerSaves(path);
    ClipItem clip;
    clip.text = markdownText;

    double stallMs = 0, peakRss = 0, peakTree = 0, before = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile::remove(path);
        before = statusMb(QStringLiteral("self"), "VmRSS:");
        MemorySampler sampler(format == ExportFormat::pdf);
        QEventLoop loop;
        bool written = false;
        QObject::connect(&exporter, &DocumentExporter::exportFinished, &loop, [&](const QString &, bool ok) {
            written = ok;
            loop.quit();
        });
        // A tick every 2 ms: the gap between two is how long the main thread was busy.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            longestGap = qMax(longestGap, sinceTick.restart());
        });
        ticker.start(2);
        sinceTick.start();
        QElapsedTimer stall;
        stall.start();
        exporter.exportClip(clip, format);
        longestGap = qMax(longestGap, stall.elapsed());
        loop.exec();
        ticker.stop();
        sampler.stop();
        if (!written) {
            state.SkipWithError("the export failed");
            return;
        }
        stallMs = qMax<double>(stallMs, double(longestGap));
        peakRss = qMax(peakRss, sampler.peak());
        peakTree = qMax(peakTree, sampler.treePeak());
        bytes = QFileInfo(path).size();
    }
    state.counters["main_stall_ms"] = stallMs;
    state.counters["rss_before_mb"] = before;
    state.counters["peak_rss_mb"] = peakRss;
    if (format == ExportFormat::pdf)
        state.counters["peak_tree_mb"] = peakTree;
    state.counters["file_kb"] = double(bytes) / 1024.0;
    state.counters["input_kb"] = double(markdownText.toUtf8().size()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    // Each format in a process of its own: their memory figures must not share a heap.
    QList<QByteArray> formats;
    for (ExportFormat format : allExportFormats())
        formats.append("^Export/" + fileExtension(format).toLatin1() + "/");
    if (const std::optional<int> status = BenchMain::runEachAlone(argc, argv, formats))
        return *status;

    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    setup.beforeRun = [](int argc, char **argv) {
        if (argc > 1) {
            QFile file(QString::fromLocal8Bit(argv[1]));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", argv[1]);
                return 2;
            }
            markdownText = QString::fromUtf8(file.readAll());
        } else {
            markdownText = generatedMarkdown();
        }
        for (ExportFormat format : allExportFormats()) {
            benchmark::RegisterBenchmark(QString(QStringLiteral("Export/") + fileExtension(format)).toStdString().c_str(),
                                         [format](benchmark::State &state) { exportFormat(state, format); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
        }
        return 0;
    };
    return BenchMain::run(argc, argv, setup);
}
