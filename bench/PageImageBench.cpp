// Page images of a Markdown clip through the real export flow (the exporter with a file
// chooser that answers at once, PNG at scale 2): layout, drawing and encoding each page
// on the thread pool, staging the files, and moving them into place. Each case is the
// first `kib` KiB of one generated document (headings, paragraphs with Chinese text,
// lists, code, a table of 30 rows, rules between sections) and runs in a process of its
// own, so that its peak is its own: pages made, milliseconds per page, the resident
// memory before the export (rss_before_mb) and the process's peak (peak_rss_mb, from
// getrusage). The peak stays flat as the pages grow from a few to the 100-page cap:
// only one page's pixels exist at a time.
//
// usage: PageImageBench [Google Benchmark flags]
#include "BenchMain.h"
#include "documents/MarkdownDocument.h"
#include "export/ImageExporter.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ImageExportTemplateStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const int sizesKib[] = {4, 16, 64, 2048};

QString document(qsizetype bytes)
{
    QString text = QStringLiteral("# 长文档 Page images\n\n");
    for (int n = 1; text.toUtf8().size() < bytes; ++n) {
        const QString i = QString::number(n);
        text += QStringLiteral("## 第") + i + QStringLiteral("节 Section ") + i + QStringLiteral("\n\n")
            + QStringLiteral("这一段中文用来检查宽字符的换行与分页，**粗体**、*斜体*、`code` 和 [链接](https://example.com)。"
                             "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                             "incididunt ut labore et dolore magna aliqua.\n\n"
                             "- 第一点 first point\n- 第二点 second point\n  1. nested\n- [x] done\n\n"
                             "```\nlet total = items.reduce(0, +)\n```\n\n| # | 名称 | Note |\n|---|---|---|\n");
        for (int row = 1; row <= 30; ++row)
            text += QStringLiteral("| %1 | 第%1行 | note %2 |\n").arg(row).arg(i);
        text += QStringLiteral("\n---\n\n");
    }
    // Cut at a line's end and under the conversion cap.
    qsizetype cut = std::min(bytes, MarkdownDocument::maximumSourceBytes - 16);
    QByteArray utf8 = text.toUtf8().left(cut);
    utf8 = utf8.left(utf8.lastIndexOf('\n') + 1);
    return QString::fromUtf8(utf8);
}

double rssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void pages(benchmark::State &state, int kib)
{
    UserDefaults defaults;
    AppPreferences preferences(defaults);
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store(preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); });
    ImageExportTemplateStore styles(defaults);
    FakeFileChooser chooser;
    ImageExporter exporter(store, styles, chooser);
    exporter.setReplaceQuestion([](const QStringList &, std::function<void(bool)> answer) { answer(true); });
    QTemporaryDir folder;
    chooser.answerSaves(folder.filePath(QStringLiteral("Pages.png")));
    chooser.answerChoices({QStringLiteral("png"), QStringLiteral("2")});
    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = document(qsizetype(kib) * 1024);
    int made = 0;
    const double before = rssMb();
    QElapsedTimer timer;
    qint64 elapsed = 0;
    for (auto _ : state) {
        timer.start();
        QEventLoop loop;
        QObject::connect(&exporter, &ImageExporter::exportFinished, &loop, [&](const QStringList &written) {
            made = int(written.size());
            loop.quit();
        });
        exporter.exportImage(clip);
        loop.exec();
        elapsed = timer.elapsed();
        if (made == 0) {
            state.SkipWithError("no page was written");
            return;
        }
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = made;
    state.counters["ms_per_page"] = double(elapsed) / made;
    state.counters["rss_before_mb"] = before;
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["input_kb"] = double(clip.text->toUtf8().size()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    // Each size in a process of its own: their peak memory must not share a heap.
    QList<QByteArray> sizes;
    for (int kib : sizesKib)
        sizes.append("^PageImages/" + QByteArray::number(kib) + "/");
    if (const std::optional<int> status = BenchMain::runEachAlone(argc, argv, sizes))
        return *status;
    // The styles' folder of a throwaway home.
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    setup.privateHome = true;
    setup.beforeRun = [](int, char **) {
        for (int kib : sizesKib) {
            benchmark::RegisterBenchmark(QStringLiteral("PageImages/%1").arg(kib).toStdString().c_str(),
                                         [kib](benchmark::State &state) { pages(state, kib); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
        return 0;
    };
    return BenchMain::run(argc, argv, setup);
}
