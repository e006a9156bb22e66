// Drawing the clothesline's scenery (the theme's wash and the decorated rope with its
// glows) for a 1196-point-wide shelf content area at device pixel ratio 1 and 2: what the
// first paint after showing the shelf or changing the theme costs, and what a later paint
// from the kept picture costs (hovering cards repaint the area beneath them). The target:
// a first paint well inside one frame (16 ms) for every theme; a kept paint far below it.
#include "BenchMain.h"
#include "settings/ClotheslineTheme.h"
#include "clothesline/ClotheslineScenery.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr QSize area(1196, 243);

void firstPaint(benchmark::State &state)
{
    const auto theme = ClotheslineTheme(state.range(0));
    const qreal ratio = qreal(state.range(1));
    QImage target(area * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        ClotheslineScenery scenery; // nothing kept: every round draws afresh
        QPainter painter(&target);
        scenery.paint(painter, area, theme, QPalette());
    }
    state.SetLabel(rawValue(theme).toStdString());
}
BENCHMARK(firstPaint)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {1, 2}})->Unit(benchmark::kMillisecond);

void keptPaint(benchmark::State &state)
{
    QImage target(area, QImage::Format_ARGB32_Premultiplied);
    ClotheslineScenery scenery;
    {
        QPainter painter(&target);
        scenery.paint(painter, area, ClotheslineTheme::christmas, QPalette());
    }
    for (auto _ : state) {
        QPainter painter(&target);
        scenery.paint(painter, area, ClotheslineTheme::christmas, QPalette());
    }
}
BENCHMARK(keptPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    return BenchMain::run(argc, argv, setup);
}
