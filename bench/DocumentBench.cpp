// Converts one GitHub-flavoured Markdown document to HTML and to RTF through the
// document model, beside cmark-gfm parsing and rendering the same text to HTML on its
// own, and prints how many times cmark-gfm's own time each conversion takes.
//
//   DocumentBench [file.md] [--html-out=path] [--rtf-out=path] [--convert-only] [benchmark flags]
//
// Without a file a generated document of about 1 MB is used. --html-out and --rtf-out
// write what the conversions produced; --convert-only writes them and skips timing.

#include "styles/DocumentStyle.h"
#include "documents/MarkdownDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FastestReporter.h"

namespace {

QString g_markdown;
QByteArray g_utf8;

DocumentStyle benchStyle()
{
    return DocumentStyle(QStringLiteral("Arial"), 12, TableStyle());
}

// A document with every construct the converters handle, tables in good measure.
QString generatedDocument(qsizetype targetBytes)
{
    QString section;
    section += QStringLiteral("## 第 %1 节：Quarterly report\n\n");
    section += QStringLiteral("This paragraph has **bold**, *italic*, ~~struck~~ and `inline code`, a [link](https://example.com/a?b=1&c=2), "
                              "an unsafe [one](javascript:void(0)) and \"smart quotes\" -- dashes... 中文内容也在这里，包括标点：逗号、句号。\n"
                              "It continues on a second line with an ![image](https://example.com/x.png) reference.\n\n");
    section += QStringLiteral("| 项目 | Quantity | Price | Note |\n|:-----|:-------:|------:|------|\n");
    for (int r = 0; r < 12; ++r)
        section += QStringLiteral("| item %1 | %2 | %3.50 | *remark* with `code` |\n").arg(r).arg(r * 7).arg(r * 13);
    section += QStringLiteral("\n- first point\n- second point with **emphasis**\n  1. nested one\n  2. nested two\n"
                              "- [x] done task\n- [ ] open task\n\n");
    section += QStringLiteral("> A quoted remark\n> over two lines.\n\n```cpp\nint main() {\n    return 0; // <ok>\n}\n```\n\n---\n\n");
    QString out = QStringLiteral("# Generated benchmark document\n\n");
    for (int i = 0; out.size() < targetBytes; ++i)
        out += section.arg(i);
    return out;
}

void cmarkHtml(const QByteArray &utf8)
{
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS);
    for (const char *name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    char *html = cmark_render_html(document, CMARK_OPT_SMART, cmark_parser_get_syntax_extensions(parser));
    benchmark::DoNotOptimize(html);
    free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
}

void BM_CmarkGfmHtml(benchmark::State &state)
{
    for (auto _ : state)
        cmarkHtml(g_utf8); // the text is UTF-8 already: cmark-gfm's own input
    state.SetBytesProcessed(state.iterations() * g_utf8.size());
}

void BM_DocumentHtml(benchmark::State &state)
{
    const DocumentStyle style = benchStyle();
    for (auto _ : state) {
        const QString html = MarkdownDocument(g_markdown).html(style, false);
        benchmark::DoNotOptimize(html.constData());
    }
    state.SetBytesProcessed(state.iterations() * g_utf8.size());
}

void BM_DocumentRtf(benchmark::State &state)
{
    const DocumentStyle style = benchStyle();
    for (auto _ : state) {
        const QByteArray rtf = MarkdownDocument(g_markdown).rtf(style);
        benchmark::DoNotOptimize(rtf.constData());
    }
    state.SetBytesProcessed(state.iterations() * g_utf8.size());
}

// Each runs several times; the ratios use the fastest repetition of each, which is
// what the code costs when the machine is not busy with something else. The
// repetitions of the three are interleaved in random order (unless the command line
// says otherwise): run one after another, a busy spell of a few seconds could fall on
// every repetition of one of them and on none of another's.
BENCHMARK(BM_CmarkGfmHtml)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_DocumentHtml)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_DocumentRtf)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    cmark_gfm_core_extensions_ensure_registered();

    QString input;
    QString htmlOut;
    QString rtfOut;
    bool convertOnly = false;
    std::vector<char *> benchmarkArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--html-out=")))
            htmlOut = arg.mid(11);
        else if (arg.startsWith(QLatin1String("--rtf-out=")))
            rtfOut = arg.mid(10);
        else if (arg == QLatin1String("--convert-only"))
            convertOnly = true;
        else if (arg.startsWith(QLatin1String("--")))
            benchmarkArgs.push_back(argv[i]);
        else
            input = arg;
    }

    if (input.isEmpty()) {
        g_markdown = generatedDocument(1 << 20);
    } else {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(input), qPrintable(file.errorString()));
            return 1;
        }
        g_markdown = QString::fromUtf8(file.readAll());
    }
    if (MarkdownDocument::isTooLarge(g_markdown)) {
        std::fprintf(stderr, "%s\n", qPrintable(MarkdownDocument::tooLargeMessage()));
        return 1;
    }
    g_utf8 = g_markdown.toUtf8();

    const DocumentStyle style = benchStyle();
    if (!htmlOut.isEmpty() && !writeFile(htmlOut, MarkdownDocument(g_markdown).html(style, false).toUtf8()))
        return 1;
    if (!rtfOut.isEmpty() && !writeFile(rtfOut, MarkdownDocument(g_markdown).rtf(style)))
        return 1;
    if (convertOnly)
        return 0;

    std::printf("document: %s, %lld bytes of UTF-8\n", input.isEmpty() ? "generated" : qPrintable(input),
                static_cast<long long>(g_utf8.size()));
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(benchmarkArgs.begin(), benchmarkArgs.end(), [](const char *arg) {
            return std::strncmp(arg, "--benchmark_enable_random_interleaving", 38) == 0;
        }))
        benchmarkArgs.push_back(interleaved);
    int benchmarkArgc = int(benchmarkArgs.size());
    benchmark::Initialize(&benchmarkArgc, benchmarkArgs.data());
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto cmark = reporter.cpu.find("BM_CmarkGfmHtml");
    if (cmark != reporter.cpu.end() && cmark->second > 0) {
        for (const char *name : {"BM_DocumentHtml", "BM_DocumentRtf"}) {
            const auto it = reporter.cpu.find(name);
            if (it != reporter.cpu.end())
                std::printf("%s / cmark-gfm HTML: %.2fx (fastest CPU time; target at most 1.5x)\n", name,
                            it->second / cmark->second);
        }
    }
    return 0;
}
