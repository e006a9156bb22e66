// The office writers side by side with the programs people would otherwise use, on the
// same input in one run:
//   - a Word document from about 1 MB of Markdown, against `pandoc -f gfm -t docx`
//     (target: at least 80 times faster);
//   - a workbook of 200,000 cells, against the same workbook written by libxlsxwriter
//     (target: at most 1.5 times its time);
//   - the Excel export of a Markdown table of 5,000 to 20,000 columns, parsing included
//     (target: time linear in the number of cells; Google Benchmark prints the fit).
// The ratios are printed after the table.
//
// usage: OfficeBench [MARKDOWN_FILE] [--docx=PATH] [--xlsx=PATH] [--xmind=PATH]
//                    [Google Benchmark flags]
// Without a file a generated document is used. The --docx, --xlsx and --xmind paths
// receive what the writers made of the Markdown, so that their output can be checked
// on documents nobody here wrote.
#include "BenchMain.h"
#include "office/DOCXWriter.h"
#include "documents/MarkdownDocument.h"
#include "office/XLSXWriter.h"
#include "office/XMindWriter.h"
#include "styles/TableStyle.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <dlfcn.h>

#include <cstdio>
#include <map>

namespace {

// Both are set by beforeRun in main(). Our writers parse markdownText; markdownPath names the same
// text on disk, which is what pandoc reads.
QString markdownText;
QString markdownPath;
QTemporaryDir *scratch = nullptr;

constexpr int sheetRows = 10000;
constexpr int sheetColumns = 20; // 200,000 cells

// Adds whole sections until the text has at least 1,048,576 UTF-16 units. In UTF-8 it is larger
// than that, since a Chinese character is one unit here but three bytes there. The number in
// heading, link and table keeps the sections from being identical.
QString generatedMarkdown()
{
    QString text;
    for (int n = 1; text.size() < 1024 * 1024; ++n) {
        const QString i = QString::number(n);
        text += QStringLiteral("## Section ") + i + QStringLiteral(" 第") + i + QStringLiteral("节\n\n")
            + QStringLiteral("A paragraph with **bold**, *italic*, ~~struck~~ and `inline code`, a "
                             "[link](https://example.com/page/") + i
            + QStringLiteral(") and some 中文内容，用来检查宽字符的处理。 Lorem ipsum dolor sit amet, consectetur "
                             "adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.\n\n"
                             "- first point\n- second point\n  - nested detail\n  - another detail\n"
                             "- [x] done task\n- [ ] open task\n\n"
                             "3. three\n4. four\n\n"
                             "| Name | Count | Note |\n|:---|---:|:---:|\n| 苹果 | ")
            + i + QStringLiteral(" | fresh |\n| Pear | 4 | ripe |\n| Plum | 7 | sour |\n\n"
                                 "> A quoted remark with *emphasis*.\n\n"
                                 "```cpp\nint main() {\n    return 0;\n}\n```\n\n---\n\n");
    }
    return text;
}

// Row 0 is the header. In the other rows every fifth column holds a Chinese label with the row
// number, the same text four times per row, and the rest a running number as text: row 1, column 1
// gives 21, the last cell 199,999.
QList<QStringList> largeTable()
{
    QList<QStringList> rows;
    rows.reserve(sheetRows);
    for (int r = 0; r < sheetRows; ++r) {
        QStringList row;
        row.reserve(sheetColumns);
        for (int c = 0; c < sheetColumns; ++c) {
            if (r == 0)
                row.append(QStringLiteral("列 ") + QString::number(c + 1));
            else if (c % 5 == 0)
                row.append(QStringLiteral("项目 ") + QString::number(r));
            else
                row.append(QString::number(r * sheetColumns + c));
        }
        rows.append(row);
    }
    return rows;
}

// Built on the first call and then shared, so that both workbook writers get the same cells. Both
// call it before their timed loop, which keeps the building out of the results.
const QList<QStringList> &table()
{
    static const QList<QStringList> rows = largeTable();
    return rows;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- Word

void BM_DocxVastel(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        // Parsing is inside the loop because pandoc's time includes it too.
        const MarkdownDocument document(markdownText);
        const QByteArray docx
            = DOCXWriter::docx(document, QStringLiteral("Arial"), TableStyle(), ExportTemplateStyle::standard());
        bytes = docx.size();
        benchmark::DoNotOptimize(docx.constData());
    }
    state.counters["docx_kb"] = double(bytes) / 1024.0;
    state.SetBytesProcessed(state.iterations() * markdownText.toUtf8().size());
}

// The writer alone, from a parsed document: what the export spends beyond parsing.
void BM_DocxVastelWriter(benchmark::State &state)
{
    const MarkdownDocument document(markdownText);
    for (auto _ : state) {
        const QByteArray docx
            = DOCXWriter::docx(document, QStringLiteral("Arial"), TableStyle(), ExportTemplateStyle::standard());
        benchmark::DoNotOptimize(docx.constData());
    }
}

void BM_DocxPandoc(benchmark::State &state)
{
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty()) {
        state.SkipWithError("pandoc is not installed");
        return;
    }
    const QString out = scratch->filePath(QStringLiteral("pandoc.docx"));
    for (auto _ : state) {
        // Each pass measures a whole process: start-up, reading the Markdown from disk,
        // converting, and writing the document.
        QProcess process;
        process.start(pandoc, {QStringLiteral("-f"), QStringLiteral("gfm"), QStringLiteral("-t"), QStringLiteral("docx"),
                                  QStringLiteral("-o"), out, markdownPath});
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("pandoc failed");
            return;
        }
    }
}

// ---- Excel

void BM_XlsxVastel(benchmark::State &state)
{
    const QString out = scratch->filePath(QStringLiteral("vastel.xlsx"));
    const XLSXWriter::Sheet sheet {.name = QStringLiteral("表格1"), .rows = table(), .bordered = true};
    for (auto _ : state) {
        // Writing the file belongs to the measured time, since libxlsxwriter also ends with a file
        // on disk.
        if (!writeFile(out, XLSXWriter::archive({sheet}, TableStyle()))) {
            state.SkipWithError("could not write the workbook");
            return;
        }
    }
    state.counters["cells"] = double(sheetRows * sheetColumns);
    state.counters["file_kb"] = double(QFile(out).size()) / 1024.0;
}

// One Markdown table of `columns` columns: a header, its delimiter row and three rows
// of short numbers (about 380 KB at 20,000 columns).
QString wideMarkdownTable(int columns)
{
    QString text;
    // Row -2 is the header, -1 the delimiter and 0 to 2 the numbers, so that r can go straight
    // into the formula below: column 3 of row 1 holds 22. The modulo keeps the numbers to three
    // digits at any width, so the text grows nearly in step with the columns.
    for (int r = -2; r < 3; ++r) {
        for (int c = 0; c < columns; ++c) {
            text += QLatin1Char('|');
            if (r == -2)
                text += QLatin1Char('h') + QString::number(c);
            else if (r == -1)
                text += QStringLiteral("---");
            else
                text += QString::number((c * 7 + r) % 1000);
        }
        text += QStringLiteral("|\n");
    }
    return text;
}

void BM_XlsxWideMarkdownTable(benchmark::State &state)
{
    const int columns = int(state.range(0));
    const QString markdown = wideMarkdownTable(columns);
    for (auto _ : state) {
        const QByteArray book = XLSXWriter::workbook(markdown, std::nullopt, TableStyle());
        benchmark::DoNotOptimize(book.constData());
    }
    // Five lines per column, the delimiter included: 20,000 columns count as 100,000. The constant
    // factor does not change whether the fit is linear.
    state.SetComplexityN(qint64(columns) * 5);
    state.counters["markdown_kb"] = double(markdown.toUtf8().size()) / 1024.0;
}

// libxlsxwriter is loaded at run time, so that only this benchmark depends on it.
struct Libxlsxwriter {
    // decltype only takes the types from the header and does not refer to the functions, so the
    // program links without the library.
    decltype(&workbook_new) newWorkbook = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_pattern) setPattern = nullptr;
    decltype(&format_set_bg_color) setBackground = nullptr;
    decltype(&format_set_border) setBorder = nullptr;
    decltype(&format_set_border_color) setBorderColor = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&format_set_text_wrap) setWrap = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;

    // True only when the library and all thirteen functions were found. After false some pointers
    // may be null, so none should be called. The library is not closed again, which keeps the
    // pointers valid until the program ends.
    bool load()
    {
        // The plain name often comes only with the development package; the second try takes the
        // versioned name of the runtime library. RTLD_NOW makes unresolved symbols fail here and
        // not in the middle of a measurement.
        void *library = dlopen("libxlsxwriter.so", RTLD_NOW);
        if (!library)
            library = dlopen("libxlsxwriter.so.4", RTLD_NOW);
        if (!library)
            return false;
        // The pointer type is taken from the member passed in. decltype of a reference parameter
        // is itself a reference, to which the void pointer from dlsym() cannot be cast, so the
        // reference is removed.
        auto get = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        return get(newWorkbook, "workbook_new") && get(addWorksheet, "workbook_add_worksheet")
            && get(addFormat, "workbook_add_format") && get(close, "workbook_close")
            && get(setBold, "format_set_bold") && get(setPattern, "format_set_pattern")
            && get(setBackground, "format_set_bg_color") && get(setBorder, "format_set_border")
            && get(setBorderColor, "format_set_border_color") && get(setAlign, "format_set_align")
            && get(setWrap, "format_set_text_wrap") && get(writeString, "worksheet_write_string")
            && get(setColumn, "worksheet_set_column");
    }
};

void BM_XlsxLibxlsxwriter(benchmark::State &state)
{
    Libxlsxwriter lxw;
    if (!lxw.load()) {
        state.SkipWithError("libxlsxwriter could not be loaded");
        return;
    }
    // The same cells as text, in memory before the clock starts, as for our writer.
    std::vector<std::vector<QByteArray>> cells;
    for (const QStringList &row : table()) {
        cells.emplace_back();
        for (const QString &cell : row)
            cells.back().push_back(cell.toUtf8());
    }
    const QByteArray out = QFile::encodeName(scratch->filePath(QStringLiteral("libxlsxwriter.xlsx")));
    const QByteArray name = QStringLiteral("表格1").toUtf8();
    for (auto _ : state) {
        // A new workbook for each pass, since closing it frees it together with its sheets and
        // formats.
        lxw_workbook *workbook = lxw.newWorkbook(out.constData());
        lxw_worksheet *sheet = lxw.addWorksheet(workbook, name.constData());
        lxw_format *header = lxw.addFormat(workbook);
        lxw.setBold(header);
        lxw.setPattern(header, LXW_PATTERN_SOLID);
        lxw.setBackground(header, 0xEEF3F3);
        lxw_format *body = lxw.addFormat(workbook);
        for (lxw_format *format : {header, body}) {
            lxw.setBorder(format, LXW_BORDER_THIN);
            lxw.setBorderColor(format, 0x404040);
            // Horizontal and vertical alignment are stored apart, so the second call adds to the
            // first instead of replacing it.
            lxw.setAlign(format, LXW_ALIGN_CENTER);
            lxw.setAlign(format, LXW_ALIGN_VERTICAL_CENTER);
            lxw.setWrap(format);
        }
        for (lxw_col_t c = 0; c < sheetColumns; ++c)
            lxw.setColumn(sheet, c, c, 12.0, nullptr);
        for (size_t r = 0; r < cells.size(); ++r) {
            for (size_t c = 0; c < cells[r].size(); ++c)
                lxw.writeString(sheet, lxw_row_t(r), lxw_col_t(c), cells[r][c].constData(), r == 0 ? header : body);
        }
        // The file is put together and written here; until then the library has mostly collected
        // cells. Leaving this call out of the timing would miss much of the work.
        if (lxw.close(workbook) != LXW_NO_ERROR) {
            state.SkipWithError("libxlsxwriter failed");
            return;
        }
    }
    state.counters["file_kb"] = double(QFile(QString::fromLocal8Bit(out)).size()) / 1024.0;
}

// printRatio() finds the results by these function names, so renaming one means changing main() as
// well; otherwise its ratio is printed as not measured.
BENCHMARK(BM_DocxVastel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DocxVastelWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// Two fixed passes, as a conversion by pandoc takes long. Wall time, because the work is done in
// another process, whose CPU time is not counted as ours.
BENCHMARK(BM_DocxPandoc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_XlsxVastel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_XlsxLibxlsxwriter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_XlsxWideMarkdownTable)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Complexity(benchmark::oN);

// Keeps the time of each benchmark so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Wall time of one iteration, by benchmark name without its options. The unit is the one set
    // at registration, so ratios are right only between benchmarks that use the same one, here
    // milliseconds.
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Benchmarks that ended with an error, such as pandoc when it is not installed, leave
            // no entry. The fitted complexity and other aggregates are left out as well, since
            // they are not times of a run.
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const std::string name = run.benchmark_name();
                // A name like "BM_DocxVastel/min_time:1.000/real_time" is stored as
                // "BM_DocxVastel". Benchmarks with arguments share one key, where the last size
                // overwrites the earlier ones.
                times[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Divides the time of slow by that of fast: 2,400 ms against 30 ms prints 80.00x. The target
    // is only printed next to the ratio, not checked.
    void printRatio(const char *label, const std::string &slow, const std::string &fast, const char *target) const
    {
        const auto s = times.find(slow);
        const auto f = times.find(fast);
        if (s == times.end() || f == times.end() || f->second <= 0) {
            std::printf("%s: not measured\n", label);
            return;
        }
        std::printf("%s: %.2fx (%s)\n", label, s->second / f->second, target);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // dir and reporter are captured by reference below and have to live until BenchMain::run()
    // returns; as locals of main() they do.
    QTemporaryDir dir;
    scratch = &dir;
    RatioReporter reporter;
    BenchMain::Setup setup;
    setup.reporter = &reporter;
    // Returns 0 when the input is ready, 2 for arguments or input that cannot be used, and 1 for
    // an output that cannot be written.
    setup.beforeRun = [&dir](int argc, char **argv) {
        QString docxOut, xlsxOut, xmindOut;
        // An argument with "--" that is none of the three is refused, so Google Benchmark's own
        // flags have to be out of argv by now. Of several file names the last one counts.
        for (int i = 1; i < argc; ++i) {
            const QString argument = QString::fromLocal8Bit(argv[i]);
            // 7 is the length of "--docx=" and "--xlsx="; "--xmind=" has 8.
            if (argument.startsWith(QStringLiteral("--docx=")))
                docxOut = argument.mid(7);
            else if (argument.startsWith(QStringLiteral("--xlsx=")))
                xlsxOut = argument.mid(7);
            else if (argument.startsWith(QStringLiteral("--xmind=")))
                xmindOut = argument.mid(8);
            else if (!argument.startsWith(QStringLiteral("--")))
                markdownPath = argument;
            else {
                std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
                return 2;
            }
        }

        if (markdownPath.isEmpty()) {
            markdownText = generatedMarkdown();
            markdownPath = dir.filePath(QStringLiteral("generated.md"));
            writeFile(markdownPath, markdownText.toUtf8());
        } else {
            QFile file(markdownPath);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(markdownPath));
                return 2;
            }
            markdownText = QString::fromUtf8(file.readAll());
        }
        std::printf("Markdown: %s (%lld bytes)\n", qPrintable(markdownPath), qlonglong(markdownText.toUtf8().size()));

        const MarkdownDocument document(markdownText);
        struct Output { QString path; QByteArray bytes; };
        // A conversion runs only when its path was given; the empty entries are skipped in the
        // loop. The requested outputs are all made before the first is written.
        for (const Output &o : {Output {docxOut, docxOut.isEmpty() ? QByteArray()
                                           : DOCXWriter::docx(document, QStringLiteral("Arial"), TableStyle(), ExportTemplateStyle::standard())},
                 Output {xlsxOut, xlsxOut.isEmpty() ? QByteArray() : XLSXWriter::workbook(markdownText, std::nullopt, TableStyle())},
                 Output {xmindOut, xmindOut.isEmpty() ? QByteArray() : XMindWriter::xmind(document, QStringLiteral("Vastel"))}}) {
            if (o.path.isEmpty())
                continue;
            if (!writeFile(o.path, o.bytes)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(o.path));
                return 1;
            }
            std::printf("wrote %s\n", qPrintable(o.path));
        }

        // One conversion before the clock starts, so that the first measured iteration does
        // not pay for first-touch page faults alone (a run of a second has one iteration).
        benchmark::DoNotOptimize(
            DOCXWriter::docx(document, QStringLiteral("Arial"), TableStyle(), ExportTemplateStyle::standard()).size());
        return 0;
    };
    setup.afterRun = [&reporter] {
        reporter.printRatio("DOCX: pandoc time / Vastel time (parse and write)", "BM_DocxPandoc", "BM_DocxVastel",
            "target: at least 80x");
        reporter.printRatio("DOCX: pandoc time / Vastel writer time (parsed document)", "BM_DocxPandoc",
            "BM_DocxVastelWriter", "for reference");
        // The order is turned round here: our time is divided by the library's, so smaller is
        // better and below 1 means faster than the library.
        reporter.printRatio("XLSX: Vastel time / libxlsxwriter time", "BM_XlsxVastel", "BM_XlsxLibxlsxwriter",
            "target: at most 1.5x");
    };
    return BenchMain::run(argc, argv, setup);
}
