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
// - BM_CopiedTables/0 and /1: the pictures of bench/tablesets (the tuning half, where
//   changes are tried, and the measured half, which none is tuned on): tables as real
//   renderers draw them (Chromium screenshots styled as common sites and office exports,
//   LibreOffice Calc and Writer prints, photo-like copies: tilted, blurred, JPEG), made
//   by bench/tablesets/make_tablesets.py. For each half: the share of cells read
//   exactly, the grids exactly right, the numbers changed without a mark (a cell whose
//   text holds a digit, read otherwise and not marked for the user to check), the cells
//   read right and marked all the same (marked_right: marks that tell the user nothing),
//   and the median time per table, beside their targets.
//
// usage: TableRecognitionBench [Google Benchmark flags]
#include "BenchMain.h"
#include "LocalTableRecognizer.h"
#include "TableRecognitionSet.h"
#include "support/MemoryAdvice.h"

#include <QApplication>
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

// One table read back: its cells read exactly, and whether its grid (rows, columns and
// merged cells) came out exactly.
struct Score {
    int cells = 0;
    int exact = 0;
    bool grid = false;
    double seconds = 0;
    double cpu = 0;
};

Score score(const TableDrawing &drawing, const TableResult<QList<RecognizedTable>> &result, QStringList *misreads)
{
    Score s;
    s.cells = int(drawing.cells.size());
    if (!result.ok() || result.value().size() != 1) {
        if (misreads)
            misreads->append(result.ok() ? QStringLiteral("%1 tables").arg(result.value().size())
                                         : QStringLiteral("error %1").arg(int(result.error().kind)));
        return s;
    }
    const TableResult<RecognizedTable::Worksheet> got = result.value().first().worksheet();
    const RecognizedTable::Worksheet want = drawing.expected().worksheet().value();
    if (!got.ok())
        return s;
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
        if (read == cell.text)
            ++s.exact;
        else if (misreads)
            misreads->append(QStringLiteral("\"%1\" -> \"%2\"").arg(cell.text, read));
    }
    return s;
}

struct Tally {
    int cells = 0;
    int exact = 0;
    int tables = 0;
    int grids = 0;
    void add(const Score &s)
    {
        cells += s.cells;
        exact += s.exact;
        ++tables;
        grids += s.grid ? 1 : 0;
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
    std::printf("  median time per table: %.2f s (< 2), slowest %.2f s; CPU median %.2f s, most %.2f s\n", median,
                seconds.empty() ? 0 : seconds.back(), medianCpu, cpu.empty() ? 0 : cpu.back());
    std::printf("  load average before %s, after %s (%d cores)\n", qPrintable(loadBefore), qPrintable(loadAverage()),
                QThread::idealThreadCount());
    state.counters["tables"] = all.tables;
    state.counters["cell_accuracy"] = all.cellShare() / 100;
    state.counters["grids"] = all.gridShare() / 100;
    state.counters["ruled_cells"] = lined.cellShare() / 100;
    state.counters["borderless_cells"] = borderless.cellShare() / 100;
    state.counters["median_s"] = median;
    state.counters["median_cpu_s"] = medianCpu;
}
BENCHMARK(BM_TableSet)->Unit(benchmark::kSecond)->Iterations(1);

// One picture of bench/tablesets read back against its truth.
struct CopiedScore {
    int cells = 0;
    int exact = 0;
    int silentNumbers = 0; // cells holding a digit, read otherwise, not marked
    int marked = 0;
    int markedRight = 0; // cells read exactly and marked all the same: a mark that tells nothing
    bool grid = false;
    bool refused = false;
};

CopiedScore scoreCopied(const QJsonObject &truth, const TableResult<QList<RecognizedTable>> &result, QStringList *misreads)
{
    CopiedScore s;
    QList<QStringList> want;
    for (const QJsonValue &row : truth[QStringLiteral("rows")].toArray()) {
        QStringList texts;
        for (const QJsonValue &text : row.toArray())
            texts.append(text.toString());
        want.append(texts);
    }
    std::set<QString> wantMerges;
    for (const QJsonValue &merge : truth[QStringLiteral("merges")].toArray())
        wantMerges.insert(merge.toString());
    for (const QStringList &row : want)
        s.cells += int(std::count_if(row.begin(), row.end(), [](const QString &t) { return !t.isEmpty(); }));
    std::optional<RecognizedTable::Worksheet> got;
    if (result.ok() && result.value().size() == 1) {
        if (TableResult<RecognizedTable::Worksheet> sheet = result.value().first().worksheet(); sheet.ok())
            got = std::move(sheet).value();
    }
    if (!got) {
        // Refused or no table: the user is told, nothing changes silently.
        s.refused = true;
        if (misreads)
            misreads->append(result.ok() ? QStringLiteral("%1 tables").arg(result.value().size())
                                         : QStringLiteral("refused (error %1)").arg(int(result.error().kind)));
        return s;
    }
    const QList<QStringList> &rows = got->rows;
    const std::set<QString> merges(got->merges.begin(), got->merges.end());
    s.grid = rows.size() == want.size() && !rows.isEmpty() && rows.first().size() == want.first().size() && merges == wantMerges;
    if (misreads && !s.grid) {
        misreads->append(QStringLiteral("grid %1x%2 for %3x%4, merges [%5] for [%6]")
                             .arg(rows.size()).arg(rows.isEmpty() ? 0 : rows.first().size())
                             .arg(want.size()).arg(want.first().size())
                             .arg(got->merges.join(u' '), QStringList(wantMerges.begin(), wantMerges.end()).join(u' ')));
    }
    QSet<std::pair<int, int>> marks;
    for (const RecognizedTable::Position &p : got->unread)
        marks.insert({p.row, p.column});
    s.marked = int(marks.size());
    for (int r = 0; r < want.size(); ++r) {
        for (int c = 0; c < want[r].size(); ++c) {
            const QString &text = want[r][c];
            if (text.isEmpty())
                continue;
            const QString read = r < rows.size() && c < rows[r].size() ? rows[r][c] : QStringLiteral("(none)");
            if (read == text) {
                ++s.exact;
                if (marks.contains({r, c})) {
                    ++s.markedRight;
                    if (misreads)
                        misreads->append(QStringLiteral("\"%1\" marked though right").arg(text));
                }
                continue;
            }
            const bool marked = marks.contains({r, c});
            if (!marked && std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); }))
                ++s.silentNumbers;
            if (misreads)
                misreads->append(QStringLiteral("\"%1\" -> \"%2\"%3").arg(text, read, marked ? QStringLiteral(" (marked)") : QString()));
        }
    }
    return s;
}

// The pictures of bench/tablesets/<half>: VASTEL_TABLE_MISREADS=1 prints what was read
// wrong, VASTEL_TABLE_ONLY=<part of a name>[,...] reads only those pictures.
void BM_CopiedTables(benchmark::State &state)
{
    if (!recognizer().status().available()) {
        state.SkipWithError("the Tesseract language data (chi_sim, eng) is missing");
        return;
    }
    const QString half = state.range(0) == 0 ? QStringLiteral("tuning") : QStringLiteral("measured");
    // VASTEL_TABLE_FOLDER: another set to try changes on, read in place of the tuning half.
    const QString other = qEnvironmentVariable("VASTEL_TABLE_FOLDER");
    const QString folder = state.range(0) == 0 && !other.isEmpty() ? other
                                                                   : QStringLiteral(VASTEL_SOURCE_DIR "/bench/tablesets/") + half;
    QFile file(folder + QStringLiteral("/truth.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("bench/tablesets has no truth.json");
        return;
    }
    const QJsonObject truths = QJsonDocument::fromJson(file.readAll()).object();
    const bool misreads = !qEnvironmentVariableIsEmpty("VASTEL_TABLE_MISREADS");
    const QStringList only = qEnvironmentVariable("VASTEL_TABLE_ONLY").split(u',', Qt::SkipEmptyParts);
    recognizer().setKeptFor(LocalTableRecognizer::keptFor);
    int tables = 0, cells = 0, exact = 0, grids = 0, silent = 0, refused = 0, marked = 0, markedRight = 0;
    std::map<QString, std::pair<int, int>> bySource; // exact, cells
    std::vector<double> seconds;
    const QString loadBefore = loadAverage();
    for (auto _ : state) {
        for (auto it = truths.begin(); it != truths.end(); ++it) {
            const QString name = it.key();
            if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString &part) { return name.contains(part); }))
                continue;
            const QImage picture(folder + u'/' + name);
            const auto started = std::chrono::steady_clock::now();
            const TableResult<QList<RecognizedTable>> result = recognizer().recognize(picture, {});
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            QStringList wrong;
            const CopiedScore s = scoreCopied(it.value().toObject(), result, misreads ? &wrong : nullptr);
            ++tables;
            cells += s.cells;
            exact += s.exact;
            grids += s.grid ? 1 : 0;
            silent += s.silentNumbers;
            refused += s.refused ? 1 : 0;
            marked += s.marked;
            markedRight += s.markedRight;
            const QString source = name.startsWith(QStringLiteral("photo-")) ? QStringLiteral("photo-like copies")
                : name.startsWith(QStringLiteral("calc-")) || name.startsWith(QStringLiteral("writer-"))
                ? QStringLiteral("LibreOffice prints")
                : QStringLiteral("browser screenshots");
            bySource[source].first += s.exact;
            bySource[source].second += s.cells;
            if (misreads && !wrong.isEmpty())
                std::printf("%s: %s\n", qPrintable(name), qPrintable(wrong.join(QStringLiteral("; "))));
        }
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    const double cellShare = 100.0 * exact / std::max(1, cells);
    std::printf("%s half of the copied tables: %d pictures, %d cells\n", qPrintable(half), tables, cells);
    for (const auto &[source, tally] : bySource)
        std::printf("  %-22s %5.1f %% cells exact (%d / %d)\n", qPrintable(source), 100.0 * tally.first / std::max(1, tally.second),
                    tally.first, tally.second);
    std::printf("  cells exact:              %5.1f %% (%d / %d)   target >= 97 %%\n", cellShare, exact, cells);
    std::printf("  grids right:              %d / %d   target every one (%d refused)\n", grids, tables, refused);
    std::printf("  numbers changed unmarked: %d   target none (%d cells marked for checking, %d of them read right)\n",
                silent, marked, markedRight);
    std::printf("  median time per table:    %.2f s, slowest %.2f s   target < 1 s\n", median,
                seconds.empty() ? 0 : seconds.back());
    std::printf("  load average before %s, after %s (%d cores)\n", qPrintable(loadBefore), qPrintable(loadAverage()),
                QThread::idealThreadCount());
    state.counters["pictures"] = tables;
    state.counters["cell_accuracy"] = cellShare / 100;
    state.counters["grids"] = double(grids) / std::max(1, tables);
    state.counters["silent_numbers"] = silent;
    state.counters["marked_right"] = markedRight;
    state.counters["median_s"] = median;
}
BENCHMARK(BM_CopiedTables)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    setup.tuneAllocator = true;
    setup.strictArguments = true;
    return BenchMain::run(argc, argv, setup);
}
