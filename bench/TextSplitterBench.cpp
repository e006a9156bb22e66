// The word splitter on its largest text: 20,000 characters of mixed Chinese and English
// in lines of a paragraph each. The window splits on the main thread when it opens and
// whenever the unit or the punctuation choice changes, so each split should stay well
// under the 100 ms in which a click still feels immediate (target: word < 50 ms; the
// chips for the result, measured beside it, < 100 ms).
#include "BenchMain.h"
#include "splitter/BangChipArea.h"
#include "support/TextCut.h"
#include "text/TextSplitter.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QString mixedText(int characters)
{
    const QStringList sentences = {
        QStringLiteral("我们今天在北京大学讨论了 Qt 框架的跨平台开发。"),
        QStringLiteral("The clipboard manager keeps a searchable history of text, links and images. "),
        QStringLiteral("剪贴板管理器可以保存文本、链接和图片的历史记录，并支持全文搜索。"),
        QStringLiteral("Sticky notes float above other windows until you close them. "),
        QStringLiteral("使用 ICU 的词典对中文进行分词，效果比按字切分更自然。"),
    };
    QString text;
    int i = 0;
    while (text.size() < characters + 200) {
        text += sentences.at(i % sentences.size());
        if (++i % 4 == 0)
            text += u'\n';
    }
    return TextCut::prefix(text, characters);
}

void split(benchmark::State &state, SplitGranularity granularity)
{
    const QString text = mixedText(20'000);
    qsizetype pieces = 0;
    for (auto _ : state) {
        const QList<QStringList> sections = TextSplitter::sections(text, granularity, false);
        pieces = 0;
        for (const QStringList &section : sections)
            pieces += section.size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = double(pieces);
    state.SetItemsProcessed(state.iterations() * 20'000);
}
BENCHMARK_CAPTURE(split, word, SplitGranularity::word)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(split, character, SplitGranularity::character)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(split, sentence, SplitGranularity::sentence)->Unit(benchmark::kMillisecond);

// Measuring and laying out the chips of the word split in a 680-pixel window.
void chips(benchmark::State &state)
{
    const QList<QStringList> sections = TextSplitter::sections(mixedText(20'000), SplitGranularity::word, false);
    BangChipArea area;
    for (auto _ : state) {
        area.setSections(sections);
        benchmark::DoNotOptimize(area.heightForWidth(680));
    }
    state.counters["chips"] = double(area.chipCount());
}
BENCHMARK(chips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    return BenchMain::run(argc, argv, setup);
}
