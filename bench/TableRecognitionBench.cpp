// On-device table recognition (OpenCV finds the grid, Tesseract reads the cells):
//
// - BM_Recognize20x6: one ruled table of 20 rows and 6 columns (Chinese, English,
//   digits), drawn as a screenshot shows it; the time of one recognition with its readers
//   loaded for it (/0, cold: the first picture after a while) and with the readers the
//   picture before kept (/1, warm: the next picture copied), and the process's peak
//   resident memory (peak_rss_mb) and what it holds afterwards (rss_after_mb).
// - BM_TableSet: the tables of TableRecognitionSet (every kind people copy, letters 10
//   to 64 pixels, bold and regular, 1x, 2x and zoomed pictures), each recognised as the
//   program does: the share of cells read exactly and of grids (rows, columns, merged
//   cells) exactly right, by kind, by letter size, for bold tables and for all, the
//   median time per table (wall and CPU, all threads; the machine's load average
//   beside them, as wall time on a shared machine says little alone), and the figures
//   beside their targets. The tables are read one after another, as a user copying
//   them would: the readers of one are kept for the next, the first loads them.
// - BM_CopiedTables/0 to /3: the pictures of bench/tablesets, tables as real renderers
//   draw them (Chromium screenshots of tables and of whole windows, xterm, LibreOffice Calc
//   and Writer prints, photo-like copies: grain, resampling, tilt, blur, JPEG), made by
//   bench/tablesets/make_tablesets.py and make_kindsets.py (the measured kinds' own making in
//   measured_kinds.py, which tuning engineers never open). /0 and /1 are the halves split
//   picture by picture (every configuration drawn from two seeds: the tuning half, where
//   changes are tried, and the measured half); /2 and /3 the halves split by kind (every
//   kind wholly in one half, so the measured one holds kinds no change was tuned on). For
//   each set and each of its kinds (or sources): the share of cells read exactly, the grids
//   exactly right, the refusals, the numbers and marks changed without a comment (a cell
//   whose text holds a digit, or a ✓ or ✗, read otherwise and not marked for the user to
//   check), the cells read right and marked all the same (marks that tell the user
//   nothing), the median time per picture and the first picture's, which loads the
//   readers; the targets beside them. BM_CopiedTables/3 alone, with totals only, is what a
//   tuner reads: VASTEL_TABLE_TOTALS=1 TableRecognitionBench --benchmark_filter=Copied.
//   Beside the times, the processor time per picture (all threads), which load changes
//   less, and a digest of everything read (cells, marks, header and footer lines): a
//   change meant to make reading faster keeps every set's digest.
//
// usage: TableRecognitionBench [Google Benchmark flags]
#include "BenchMain.h"
#include "CopiedTableScore.h"
#include "LocalTableRecognizer.h"
#include "ScreenLine.h"
#include "TableRecognitionSet.h"
#include "TextLineNet.h"
#include "support/MemoryAdvice.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

namespace {

using CopiedTableScore::CopiedScore;
using CopiedTableScore::scoreCopied;

double residentMiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
    }
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return QString::fromStdString(one + ' ' + five + ' ' + fifteen);
}

// Everything a recognition gave, in one line: every table's cells with their places, the
// marked cells, the header and footer lines, the lines left unplaced; the error otherwise.
QByteArray readingOf(const TableResult<QList<RecognizedTable>> &result)
{
    if (!result.ok())
        return "error " + QByteArray::number(int(result.error().kind));
    QStringList parts;
    for (const RecognizedTable &table : result.value()) {
        parts.append(QStringLiteral("table"));
        for (const RecognizedCell &cell : table.cells) {
            parts.append(QStringLiteral("%1-%2,%3-%4 %5").arg(cell.rows.lower).arg(cell.rows.upper)
                             .arg(cell.columns.lower).arg(cell.columns.upper).arg(cell.text));
        }
        for (const RecognizedTable::Position &p : table.unread)
            parts.append(QStringLiteral("marked %1,%2").arg(p.row).arg(p.column));
        parts.append(QStringLiteral("header ") + table.header.join(u'|'));
        parts.append(QStringLiteral("footer ") + table.footer.join(u'|'));
        parts.append(QStringLiteral("unplaced %1").arg(table.unplaced));
    }
    return parts.join(u'\x1f').toUtf8();
}

TableDrawing table20x6()
{
    std::mt19937 rng(20);
    TableDrawing d;
    d.rows = 20;
    d.columns = 6;
    d.pixelSize = 16;
    const QStringList header = {QStringLiteral("编号"), QStringLiteral("城市 City"), QStringLiteral("负责人"),
                                QStringLiteral("销售额"), QStringLiteral("增长"), QStringLiteral("日期")};
    for (int c = 0; c < d.columns; ++c)
        d.cells.append({header[c], 0, c});
    for (int r = 1; r < d.rows; ++r)
        for (int c = 0; c < d.columns; ++c)
            d.cells.append({TableDrawing::cellText(rng, c), r, c});
    return d;
}

LocalTableRecognizer &recognizer()
{
    static LocalTableRecognizer instance;
    return instance;
}

void BM_Recognize20x6(benchmark::State &state)
{
    if (!recognizer().status().available()) {
        state.SkipWithError("the Tesseract language data (chi_sim, eng) is missing");
        return;
    }
    const QImage picture = table20x6().draw();
    const bool warm = state.range(0) != 0;
    recognizer().setKeptFor(warm ? LocalTableRecognizer::keptFor : std::chrono::milliseconds(0));
    if (warm)
        (void)recognizer().recognize(picture, {});
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        const TableResult<QList<RecognizedTable>> tables = recognizer().recognize(picture, {});
        if (!tables.ok() || tables.value().size() != 1) {
            state.SkipWithError("the table was not recognised");
            return;
        }
        benchmark::DoNotOptimize(tables.value().first().cells.size());
        cpu += cpuSeconds() - before;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["peak_rss_mb"] = residentMiB("VmHWM:");
    state.counters["rss_after_mb"] = residentMiB("VmRSS:");
    state.counters["cells"] = 120;
}
BENCHMARK(BM_Recognize20x6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// - BM_LineNet (below): the line network alone on lines as a table's cells hold them (short
//   figures, names, a long line), one after another on one thread: the processor time per
//   line. It reads nearly every one-line cell, and is the larger part of a picture's time
//   once the readers are loaded.
void BM_LineNet(benchmark::State &state)
{
    QString error;
    const std::unique_ptr<TextLineNet> net = TextLineNet::open(&error);
    if (!net) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QStringList texts = {QStringLiteral("1,280"), QStringLiteral("黎浩"), QStringLiteral("2026-12-16 15:00"),
                               QStringLiteral("¥18,000.00"), QStringLiteral("USB-C 扩展坞 8合1"), QStringLiteral("华东"),
                               QStringLiteral("Shanghai"), QStringLiteral("订单编号 商品 SKU 数量 实付金额 下单时间")};
    std::vector<cv::Mat> lines;
    for (int pixels : {13, 16, 24})
        for (const QString &text : texts)
            lines.push_back(screenLine(text, pixels));
    QStringList first;
    for (const cv::Mat &line : lines)
        first.append(net->read(line).text);
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLineNet::Reading reading = net->read(lines[i]);
            if (reading.text != first[qsizetype(i)]) {
                state.SkipWithError("a line read otherwise the second time");
                return;
            }
        }
        cpu += cpuSeconds() - before;
    }
    state.counters["cpu_ms_per_line"] = 1000 * cpu / double(state.iterations()) / double(lines.size());
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_LineNet)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// One table read back: its cells read exactly, and whether its grid (rows, columns and
// merged cells) came out exactly.
struct Score {
    int cells = 0;
    int exact = 0;
    bool grid = false;
    bool refused = false;
    int silent = 0; // numbers and marks read otherwise without a comment
    int markedRight = 0; // cells read right and marked all the same
    double seconds = 0;
    double cpu = 0;
};

Score score(const TableDrawing &drawing, const TableResult<QList<RecognizedTable>> &result, QStringList *misreads)
{
    Score s;
    s.cells = int(drawing.cells.size());
    if (!result.ok() || result.value().size() != 1) {
        s.refused = !result.ok() || result.value().isEmpty();
        if (misreads)
            misreads->append(result.ok() ? QStringLiteral("%1 tables").arg(result.value().size())
                                         : QStringLiteral("error %1").arg(int(result.error().kind)));
        return s;
    }
    const TableResult<RecognizedTable::Worksheet> got = result.value().first().worksheet();
    const RecognizedTable::Worksheet want = drawing.expected().worksheet().value();
    if (!got.ok()) {
        s.refused = true;
        return s;
    }
    // A cell with nothing read and one read in doubt are both commented for the user.
    QSet<std::pair<int, int>> commented;
    for (const RecognizedTable::Position &p : got.value().unread + got.value().doubted)
        commented.insert({p.row, p.column});
    const QList<QStringList> &rows = got.value().rows;
    s.grid = rows.size() == want.rows.size() && !rows.isEmpty() && rows.first().size() == want.rows.first().size()
        && got.value().merges == want.merges;
    if (misreads && !s.grid) {
        misreads->append(QStringLiteral("grid %1x%2 for %3x%4, merges [%5] for [%6]")
                             .arg(rows.size()).arg(rows.isEmpty() ? 0 : rows.first().size())
                             .arg(want.rows.size()).arg(want.rows.first().size())
                             .arg(got.value().merges.join(u' '), want.merges.join(u' ')));
    }
    for (const TableDrawing::Cell &cell : drawing.cells) {
        const QString read = cell.row < rows.size() && cell.column < rows[cell.row].size() ? rows[cell.row][cell.column]
                                                                                           : QStringLiteral("(none)");
        if (read == cell.text) {
            ++s.exact;
            s.markedRight += commented.contains({cell.row, cell.column}) ? 1 : 0;
            continue;
        }
        if (!commented.contains({cell.row, cell.column})
            && (cell.text == QStringLiteral("✓") || cell.text == QStringLiteral("✗")
                || std::any_of(cell.text.begin(), cell.text.end(), [](QChar ch) { return ch.isDigit(); })))
            ++s.silent;
        if (misreads)
            misreads->append(QStringLiteral("\"%1\" -> \"%2\"%3")
                                 .arg(cell.text, read,
                                      commented.contains({cell.row, cell.column}) ? QStringLiteral(" (marked)") : QString()));
    }
    return s;
}

struct Tally {
    int cells = 0;
    int exact = 0;
    int tables = 0;
    int grids = 0;
    int refused = 0;
    int silent = 0;
    int markedRight = 0;
    void add(const Score &s)
    {
        cells += s.cells;
        exact += s.exact;
        ++tables;
        grids += s.grid ? 1 : 0;
        refused += s.refused ? 1 : 0;
        silent += s.silent;
        markedRight += s.markedRight;
    }
    double cellShare() const { return 100.0 * exact / std::max(1, cells); }
    double gridShare() const { return 100.0 * grids / std::max(1, tables); }
};

void print(const char *what, const Tally &t)
{
    std::printf("  %-34s %3d tables %5d cells  %5.1f %% cells exact  %5.1f %% grids exact\n", what, t.tables, t.cells,
                t.cellShare(), t.gridShare());
}

// The benchmark's own tables; VASTEL_TABLE_SET=tuning reads the tuning set instead (for
// trying changes), VASTEL_TABLE_MISREADS=1 prints what was read wrong, and
// VASTEL_TABLE_PICTURES=<folder> keeps the pictures there, VASTEL_TABLE_ONLY=3,7 reads
// only those tables and prints the cells found.
void BM_TableSet(benchmark::State &state)
{
    if (!recognizer().status().available()) {
        state.SkipWithError("the Tesseract language data (chi_sim, eng) is missing");
        return;
    }
    namespace Set = TableRecognitionSet;
    const bool tuning = qgetenv("VASTEL_TABLE_SET") == "tuning";
    const bool misreads = !qEnvironmentVariableIsEmpty("VASTEL_TABLE_MISREADS");
    const QString pictures = qEnvironmentVariable("VASTEL_TABLE_PICTURES");
    const QList<Set::Table> tables = tuning ? Set::tuning() : Set::measured();
    Tally all, lined, borderless;
    std::map<Set::Kind, Tally> byKind;
    std::map<int, Tally> bySize;
    Tally bold;
    std::vector<double> seconds;
    std::vector<double> cpu;
    // The first table loads the readers, as the first picture after start does.
    recognizer().setKeptFor(std::chrono::milliseconds(0));
    recognizer().setKeptFor(LocalTableRecognizer::keptFor);
    const QString loadBefore = loadAverage();
    const QString only = qEnvironmentVariable("VASTEL_TABLE_ONLY");
    for (auto _ : state) {
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (!only.isEmpty() && !only.split(u',').contains(QString::number(i)))
                continue;
            const Set::Table &table = tables[i];
            const QImage picture = table.drawing.draw();
            if (!pictures.isEmpty())
                picture.save(QStringLiteral("%1/table-%2.png").arg(pictures).arg(i, 2, 10, QLatin1Char('0')));
            const auto started = std::chrono::steady_clock::now();
            const double cpuBefore = cpuSeconds();
            const TableResult<QList<RecognizedTable>> result = recognizer().recognize(picture, {});
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const double cpuTook = cpuSeconds() - cpuBefore;
            if (seconds.empty())
                std::printf("first table (readers loaded): %.2f s, CPU %.2f s\n", took, cpuTook);
            QStringList wrong;
            Score s = score(table.drawing, result, misreads ? &wrong : nullptr);
            s.seconds = took;
            s.cpu = cpuTook;
            seconds.push_back(took);
            cpu.push_back(cpuTook);
            all.add(s);
            (table.drawing.rules == TableDrawing::Rules::none && !table.drawing.stripe.isValid() ? borderless : lined).add(s);
            byKind[table.kind].add(s);
            bySize[table.letterPixels].add(s);
            if (table.drawing.boldHeader || table.drawing.boldBody)
                bold.add(s);
            if (!only.isEmpty()) {
                const LocalTableRecognizer::Layout layout =
                    LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(picture));
                std::printf("table %lld: text height %d\n", qint64(i), layout.textHeight);
                for (const TableGrid &grid : layout.grids) {
                    for (const TableGrid::Cell &cell : grid.cells) {
                        std::printf("  r%d-%d c%d-%d at %d,%d %dx%d\n", cell.rows.lower, cell.rows.upper, cell.columns.lower,
                                    cell.columns.upper, cell.box.x, cell.box.y, cell.box.width, cell.box.height);
                    }
                }
                // What was read, row by row; a cell marked for checking is starred.
                for (const RecognizedTable &read : result.ok() ? result.value() : QList<RecognizedTable>{}) {
                    for (const RecognizedCell &cell : read.cells) {
                        const bool marked = read.unread.contains(RecognizedTable::Position{cell.rows.lower, cell.columns.lower});
                        std::printf("  read r%d c%d%s \"%s\"\n", cell.rows.lower, cell.columns.lower, marked ? " *" : "",
                                    qPrintable(cell.text));
                    }
                }
            }
            if (misreads && !wrong.isEmpty()) {
                std::printf("table %lld (%s, %d px, %s, %gx%s): %s\n", qint64(i), Set::kindName(table.kind),
                            table.letterPixels, qPrintable(table.drawing.family), table.drawing.scale * table.drawing.zoom,
                            table.drawing.zoom > 1 ? " zoomed" : "", qPrintable(wrong.join(QStringLiteral("; "))));
            }
        }
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpu.begin(), cpu.end());
    const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    const double medianCpu = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    std::printf("%s set: %d tables, %d cells\n", tuning ? "tuning" : "benchmark", all.tables, all.cells);
    for (const auto &[kind, t] : byKind)
        print(Set::kindName(kind), t);
    for (const auto &[size, t] : bySize)
        print(qPrintable(QStringLiteral("letters %1 px").arg(size)), t);
    print("bold", bold);
    print("all", all);
    std::printf("targets:\n");
    std::printf("  ruled and striped: %5.1f %% cells (>= 97), %5.1f %% grids (100)\n", lined.cellShare(), lined.gridShare());
    std::printf("  without lines:     %5.1f %% cells (>= 90)\n", borderless.cellShare());
    std::printf("  grids right: %d / %d (%d refused); numbers and marks changed without a comment: %d (none); "
                "read right and marked all the same: %d\n",
                all.grids, all.tables, all.refused, all.silent, all.markedRight);
    std::printf("  median time per table: %.2f s (< 2), slowest %.2f s; CPU median %.2f s, most %.2f s\n", median,
                seconds.empty() ? 0 : seconds.back(), medianCpu, cpu.empty() ? 0 : cpu.back());
    std::printf("  load average before %s, after %s (%d cores)\n", qPrintable(loadBefore), qPrintable(loadAverage()),
                QThread::idealThreadCount());
    state.counters["tables"] = all.tables;
    state.counters["cell_accuracy"] = all.cellShare() / 100;
    state.counters["grids"] = all.gridShare() / 100;
    state.counters["ruled_cells"] = lined.cellShare() / 100;
    state.counters["borderless_cells"] = borderless.cellShare() / 100;
    state.counters["refused"] = all.refused;
    state.counters["silent_changes"] = all.silent;
    state.counters["marked_right"] = all.markedRight;
    state.counters["median_s"] = median;
    state.counters["median_cpu_s"] = medianCpu;
}
BENCHMARK(BM_TableSet)->Unit(benchmark::kSecond)->Iterations(1);

// The figures of a group of pictures (a half, one kind of it, one source).
struct CopiedTally {
    int pictures = 0;
    int cells = 0;
    int exact = 0;
    int grids = 0;
    int refused = 0;
    int several = 0;
    int silentNumbers = 0;
    int silentMarks = 0;
    int marked = 0;
    int markedRight = 0;
    std::vector<double> seconds;
    std::vector<double> cpu;
    void add(const CopiedScore &s, double took, double cpuTook)
    {
        cpu.push_back(cpuTook);
        ++pictures;
        cells += s.cells;
        exact += s.exact;
        grids += s.grid ? 1 : 0;
        refused += s.refused ? 1 : 0;
        several += s.extraTables > 0 ? 1 : 0;
        silentNumbers += s.silentNumbers;
        silentMarks += s.silentMarks;
        marked += s.marked;
        markedRight += s.markedRight;
        seconds.push_back(took);
    }
    double cellShare() const { return 100.0 * exact / std::max(1, cells); }
    static double medianOf(std::vector<double> sorted)
    {
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double median() const { return medianOf(seconds); }
    double medianCpu() const { return medianOf(cpu); }
    double slowest() const { return seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end()); }
};

// The four sets of bench/tablesets: the halves split picture by picture (every
// configuration drawn from two seeds), and the halves split by kind (every kind in one
// half only: the measured one holds kinds no change was tuned on).
struct CopiedSet {
    const char *title;
    const char *folder;
    bool byKind;
    bool measured;
    double cellTarget;
};

const CopiedSet copiedSets[] = {
    {"tuning half, split by picture", "tuning", false, false, 97},
    {"measured half, split by picture", "measured", false, true, 97},
    {"tuning half, split by kind", "kinds/tuning", true, false, 95},
    {"measured half, split by kind", "kinds/measured", true, true, 95},
};

QString sourceOf(const QString &name)
{
    return name.startsWith(QStringLiteral("photo-")) ? QStringLiteral("photo-like copies")
        : name.startsWith(QStringLiteral("calc-")) || name.startsWith(QStringLiteral("writer-"))
        ? QStringLiteral("LibreOffice prints")
        : QStringLiteral("browser screenshots");
}

// The pictures of one set: VASTEL_TABLE_MISREADS=1 prints what was read wrong (for the
// measured half split by kind only with VASTEL_TABLE_MISREADS=all: what it gets wrong is
// not looked at while tuning), VASTEL_TABLE_TOTALS=1 prints each set's totals only (no
// kinds, no pictures: what a tuner reads of the measured half), VASTEL_TABLE_ONLY=<part of
// a name>[,...] reads only those pictures, VASTEL_TABLE_FOLDER=<folder> reads another set
// in place of the first (one made by make_tablesets.py --half), VASTEL_TABLE_LAYOUT=1 with
// the misreads prints the grids each picture's layout found (where misreads are printed),
// VASTEL_TABLE_READINGS=<folder> writes what each picture read to <folder>/<set>.txt, a line
// each, to compare two builds.
void BM_CopiedTables(benchmark::State &state)
{
    if (!recognizer().status().available()) {
        state.SkipWithError("the Tesseract language data (chi_sim, eng) is missing");
        return;
    }
    const CopiedSet &set = copiedSets[state.range(0)];
    const QString other = qEnvironmentVariable("VASTEL_TABLE_FOLDER");
    const QString folder = state.range(0) == 0 && !other.isEmpty()
        ? other
        : QStringLiteral(VASTEL_SOURCE_DIR "/bench/tablesets/") + QLatin1String(set.folder);
    QFile file(folder + QStringLiteral("/truth.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the set has no truth.json");
        return;
    }
    const QJsonObject truths = QJsonDocument::fromJson(file.readAll()).object();
    const QByteArray misreadsAsked = qgetenv("VASTEL_TABLE_MISREADS");
    const bool totalsOnly = !qEnvironmentVariableIsEmpty("VASTEL_TABLE_TOTALS");
    const bool misreads = !totalsOnly && !misreadsAsked.isEmpty() && (!(set.byKind && set.measured) || misreadsAsked == "all");
    const QStringList only = qEnvironmentVariable("VASTEL_TABLE_ONLY").split(u',', Qt::SkipEmptyParts);
    const bool layouts = misreads && !qEnvironmentVariableIsEmpty("VASTEL_TABLE_LAYOUT");
    // Every set starts as the program's first picture does: its readers are loaded for it.
    recognizer().setKeptFor(std::chrono::milliseconds(0));
    recognizer().setKeptFor(LocalTableRecognizer::keptFor);
    CopiedTally all;
    std::map<QString, CopiedTally> groups;
    double first = 0;
    double firstCpu = 0;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QFile readings;
    if (const QString readingsFolder = qEnvironmentVariable("VASTEL_TABLE_READINGS"); !readingsFolder.isEmpty()) {
        readings.setFileName(readingsFolder + u'/' + QString::fromLatin1(set.folder).replace(u'/', u'-') + QStringLiteral(".txt"));
        if (!readings.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("VASTEL_TABLE_READINGS names a folder that cannot be written");
            return;
        }
    }
    const QString loadBefore = loadAverage();
    for (auto _ : state) {
        for (auto it = truths.begin(); it != truths.end(); ++it) {
            const QString name = it.key();
            if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString &part) { return name.contains(part); }))
                continue;
            const QImage picture(folder + u'/' + name);
            const auto started = std::chrono::steady_clock::now();
            const double cpuBefore = cpuSeconds();
            const TableResult<QList<RecognizedTable>> result = recognizer().recognize(picture, {});
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const double cpuTook = cpuSeconds() - cpuBefore;
            if (all.pictures == 0) {
                first = took;
                firstCpu = cpuTook;
            }
            const QByteArray reading = name.toUtf8() + '\t' + readingOf(result) + '\n';
            digest.addData(reading);
            if (readings.isOpen())
                readings.write(reading);
            QStringList wrong;
            const QJsonObject truth = it.value().toObject();
            const CopiedScore s = scoreCopied(truth, result, misreads ? &wrong : nullptr);
            all.add(s, took, cpuTook);
            groups[set.byKind ? truth[QStringLiteral("kind")].toString() : sourceOf(name)].add(s, took, cpuTook);
            if (misreads && !wrong.isEmpty())
                std::printf("%s: %s\n", qPrintable(name), qPrintable(wrong.join(QStringLiteral("; "))));
            if (layouts) {
                const LocalTableRecognizer::Layout layout =
                    LocalTableRecognizer::readableLayout(LocalTableRecognizer::prepared(picture).letters);
                std::printf("%s: text height %d\n", qPrintable(name), layout.textHeight);
                if (result.ok()) {
                    for (const RecognizedTable &table : result.value()) {
                        std::printf("  read: header [%s] footer [%s]\n", qPrintable(table.header.join(u'|')),
                                    qPrintable(table.footer.join(u'|')));
                        for (const RecognizedCell &cell : table.cells)
                            std::printf("    r%d c%d %s\n", cell.rows.lower, cell.columns.lower, qPrintable(cell.text));
                    }
                }
                for (const TableGrid &grid : layout.grids) {
                    std::printf("  grid %dx%d at %d,%d %dx%d\n", grid.rowCount, grid.columnCount, grid.bounds.x,
                                grid.bounds.y, grid.bounds.width, grid.bounds.height);
                    for (const TableGrid::Cell &cell : grid.cells) {
                        std::printf("    r%d-%d c%d-%d at %d,%d %dx%d\n", cell.rows.lower, cell.rows.upper, cell.columns.lower,
                                    cell.columns.upper, cell.box.x, cell.box.y, cell.box.width, cell.box.height);
                    }
                }
            }
        }
    }
    std::printf("%s (bench/tablesets/%s): %d pictures, %d cells\n", set.title, set.folder, all.pictures, all.cells);
    if (!totalsOnly) {
        for (const auto &[group, t] : groups) {
            std::printf("  %-26s %2d pictures %4d cells %5.1f %% exact  %2d / %-2d grids  %d refused  %d several tables  "
                        "%2d unmarked  median %.2f s\n",
                        qPrintable(group), t.pictures, t.cells, t.cellShare(), t.grids, t.pictures, t.refused, t.several,
                        t.silentNumbers + t.silentMarks, t.median());
        }
    }
    std::printf("  cells exact:              %5.1f %% (%d / %d)   target >= %.0f %%\n", all.cellShare(), all.exact, all.cells,
                set.cellTarget);
    std::printf("  grids right:              %d / %d   target every one (%d refused, %d with tables more than one)\n",
                all.grids, all.pictures, all.refused, all.several);
    std::printf("  changed without a comment: %d numbers, %d marks   target none (%d cells marked for checking, %d of them "
                "read right)\n",
                all.silentNumbers, all.silentMarks, all.marked, all.markedRight);
    std::printf("  median time per picture:  %.2f s, slowest %.2f s   target < 1 s (processor %.2f s)\n", all.median(),
                all.slowest(), all.medianCpu());
    std::printf("  first picture (readers loaded for it): %.2f s   target < 3 s (processor %.2f s)\n", first, firstCpu);
    std::printf("  readings digest:          %s\n", digest.result().toHex().left(16).constData());
    std::printf("  load average before %s, after %s (%d cores)\n", qPrintable(loadBefore), qPrintable(loadAverage()),
                QThread::idealThreadCount());
    state.counters["pictures"] = all.pictures;
    state.counters["cell_accuracy"] = all.cellShare() / 100;
    state.counters["grids"] = double(all.grids) / std::max(1, all.pictures);
    state.counters["refused"] = all.refused;
    state.counters["several_tables"] = all.several;
    state.counters["silent_numbers"] = all.silentNumbers;
    state.counters["silent_marks"] = all.silentMarks;
    state.counters["marked_right"] = all.markedRight;
    state.counters["median_s"] = all.median();
    state.counters["first_s"] = first;
    state.counters["median_cpu_s"] = all.medianCpu();
    state.counters["first_cpu_s"] = firstCpu;
}
BENCHMARK(BM_CopiedTables)->DenseRange(0, 3)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    setup.tuneAllocator = true;
    setup.strictArguments = true;
    return BenchMain::run(argc, argv, setup);
}
