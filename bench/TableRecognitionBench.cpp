// On-device table recognition (OpenCV finds the grid, Tesseract reads the cells):
//
// - BM_Recognize20x6: one ruled table of 20 rows and 6 columns (Chinese, English,
//   digits), drawn as a screenshot shows it; the time of one recognition, readers
//   loaded and freed as in the program, and the process's peak resident memory
//   (peak_rss_mb) and what it holds afterwards (rss_after_mb).
// - BM_CellAccuracy/<rules>: generated tables of varied fonts (Noto Sans and Serif CJK,
//   DejaVu Sans and Serif, a fixed-width CJK font), sizes (13 to 24 pixels), paddings,
//   colours, alignments, 3 to 10 rows and 2 to 6 columns, ruled ones also with headers
//   over two columns: the share of cells read exactly (cell_accuracy) and of tables whose
//   grid and merged cells came out exactly (structure). Prints a line per kind and, at
//   the end, the figure over all tables.
//
// usage: TableRecognitionBench [Google Benchmark flags]
#include "LocalTableRecognizer.h"
#include "TableImages.h"
#include "support/MemoryAdvice.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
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
    for (auto _ : state) {
        const TableResult<QList<RecognizedTable>> tables = recognizer().recognize(picture, {});
        if (!tables.ok() || tables.value().size() != 1) {
            state.SkipWithError("the table was not recognised");
            return;
        }
        benchmark::DoNotOptimize(tables.value().first().cells.size());
    }
    state.counters["peak_rss_mb"] = residentMiB("VmHWM:");
    state.counters["rss_after_mb"] = residentMiB("VmRSS:");
    state.counters["cells"] = 120;
}
BENCHMARK(BM_Recognize20x6)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Tally {
    int cells = 0;
    int exact = 0;
    int tables = 0;
    int structures = 0;
};
Tally overall;

// One generated table read back: exact cells and whether its structure came out.
void score(const TableDrawing &drawing, const TableResult<QList<RecognizedTable>> &result, Tally &tally)
{
    ++tally.tables;
    tally.cells += int(drawing.cells.size());
    if (!result.ok() || result.value().size() != 1)
        return;
    const TableResult<RecognizedTable::Worksheet> got = result.value().first().worksheet();
    const RecognizedTable::Worksheet want = drawing.expected().worksheet().value();
    if (!got.ok())
        return;
    const QList<QStringList> &rows = got.value().rows;
    const bool sameShape = rows.size() == want.rows.size() && !rows.isEmpty()
        && rows.first().size() == want.rows.first().size();
    // A table without lines shows no merged cells, so only its grid counts.
    if (sameShape && (drawing.rules != TableDrawing::Rules::grid || got.value().merges == want.merges))
        ++tally.structures;
    for (const TableDrawing::Cell &cell : drawing.cells) {
        if (cell.row < rows.size() && cell.column < rows[cell.row].size() && rows[cell.row][cell.column] == cell.text)
            ++tally.exact;
    }
}

void BM_CellAccuracy(benchmark::State &state, TableDrawing::Rules rules, int count, unsigned seed, const char *name)
{
    if (!recognizer().status().available()) {
        state.SkipWithError("the Tesseract language data (chi_sim, eng) is missing");
        return;
    }
    Tally tally;
    for (auto _ : state) {
        std::mt19937 rng(seed);
        for (int i = 0; i < count; ++i) {
            const TableDrawing drawing = TableDrawing::random(rng, rules);
            score(drawing, recognizer().recognize(drawing.draw(), {}), tally);
        }
    }
    state.counters["tables"] = tally.tables;
    state.counters["cells"] = tally.cells;
    state.counters["cell_accuracy"] = double(tally.exact) / std::max(1, tally.cells);
    state.counters["structure"] = double(tally.structures) / std::max(1, tally.tables);
    std::printf("%s: %d tables, %d cells, %.1f %% of cells read exactly, %.1f %% of grids exact\n", name, tally.tables,
                tally.cells, 100.0 * tally.exact / std::max(1, tally.cells),
                100.0 * tally.structures / std::max(1, tally.tables));
    overall.cells += tally.cells;
    overall.exact += tally.exact;
    overall.tables += tally.tables;
    overall.structures += tally.structures;
}
BENCHMARK_CAPTURE(BM_CellAccuracy, ruled, TableDrawing::Rules::grid, 40, 101u, "ruled tables")
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_CellAccuracy, rules_only, TableDrawing::Rules::horizontal, 10, 202u, "tables with rules only")
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_CellAccuracy, borderless, TableDrawing::Rules::none, 10, 303u, "tables without lines")
    ->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    MemoryAdvice::tuneAllocator();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (overall.tables > 0) {
        std::printf("all: %d tables, %d cells: %.1f %% of cells read exactly, %.1f %% of grids exact\n", overall.tables,
                    overall.cells, 100.0 * overall.exact / std::max(1, overall.cells),
                    100.0 * overall.structures / std::max(1, overall.tables));
    }
    return 0;
}
