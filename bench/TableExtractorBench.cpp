// Table extraction from copied HTML: a large spreadsheet copy, and crafted markup that
// makes a backtracking scan quadratic. The complexity fit (BigO) of the crafted cases
// should read N (linear), never N^2.
#include "BenchMain.h"
#include "documents/TableExtractor.h"

#include <benchmark/benchmark.h>

namespace {

// Row 3, column 7 holds "单元 3 &amp; 7", so the cells mix attributes, multi-byte UTF-8 text and an
// entity, ten to a row.
QByteArray spreadsheetCopy(int rows)
{
    QByteArray html = "<meta charset=\"utf-8\"><table style=\"border-collapse:collapse\"><tbody>";
    for (int r = 0; r < rows; ++r) {
        html += "<tr style=\"height:21px;\">";
        for (int c = 0; c < 10; ++c)
            html += "<td style=\"padding:2px 3px;vertical-align:bottom;\">单元 " + QByteArray::number(r) + " &amp; "
                + QByteArray::number(c) + "</td>";
        html += "</tr>\n";
    }
    return html + "</tbody></table>";
}

void spreadsheet(benchmark::State &state)
{
    // Built once, outside the timed loop, so only the extraction is measured.
    const QByteArray html = spreadsheetCopy(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TableExtractor::rows(std::nullopt, html));
    // The size is in UTF-8 bytes, not characters, and is multiplied by the iterations because the
    // rate covers the whole run.
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(spreadsheet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void crafted(benchmark::State &state, const QString &unit, const QString &prefix, const QString &suffix)
{
    const QString html = prefix + unit.repeated(state.range(0)) + suffix;
    for (auto _ : state)
        benchmark::DoNotOptimize(TableExtractor::htmlRows(html));
    // N counts repeated units, not characters. Prefix and suffix appear once, so length still
    // grows linearly with N.
    state.SetComplexityN(state.range(0));
}
// Runs 4096, 16384, 65536 and 262144 units. A scan that sought a closing tag from each opening one
// would reach the end every time.
BENCHMARK_CAPTURE(crafted, unclosedTables, QStringLiteral("<table>"), QString(), QString())
    ->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crafted, unclosedRows, QStringLiteral("<tr><td>"), QStringLiteral("<table>"),
    QStringLiteral("</table>"))
    ->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity()->Unit(benchmark::kMillisecond);
// The only semicolon follows the whole run, so looking for an entity's end from each ampersand
// without a bound would be quadratic.
BENCHMARK_CAPTURE(crafted, ampersands, QStringLiteral("&"), QStringLiteral("<table><tr><td>"),
    QStringLiteral(";</td></tr></table>"))
    ->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity()->Unit(benchmark::kMillisecond);
// Each short row claims 1000 × 65534 = 65,534,000 grid positions, overlapping the rows below, so
// cost must follow the markup rather than the claimed area.
BENCHMARK_CAPTURE(crafted, spans, QStringLiteral("<tr><td colspan=1000 rowspan=65534>x</td></tr>"),
    QStringLiteral("<table>"), QStringLiteral("</table>"))
    ->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain::run(argc, argv, {});
}
