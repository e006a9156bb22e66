// The source view of one-line clips as long as the capture takes (2 MiB): loading one
// into the editor until its first paint, a key typed at the end of the line, and a jump
// to the middle. Each should stay well under the 100 ms in which a window feels as if it
// answered at once; a plain paragraph of that length took minutes.
#include "BenchMain.h"
#include "views/LongLineTextEdit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype clipLength = 2 * 1024 * 1024;

QString oneLine(const QString &unit)
{
    return unit.repeated(clipLength / unit.size() + 1).left(clipLength);
}

const QString &input(int which)
{
    static const QString inputs[] = {oneLine(QStringLiteral("a")), oneLine(QStringLiteral("<div>")),
                                     oneLine(QStringLiteral("0123456789abcdef"))};
    return inputs[which];
}

void prepare(LongLineTextEdit &editor)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    editor.setFont(mono);
    editor.resize(700, 600);
    editor.show();
}

void loadToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        LongLineTextEdit editor;
        prepare(editor);
        editor.setText(input(int(state.range(0))));
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.grab());
    }
}
BENCHMARK(loadToFirstPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// As the detail pane does it: filled while hidden, then shown.
void loadHiddenThenShow(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(700, 600);
        window.show();
        QApplication::processEvents();
        LongLineTextEdit editor;
        editor.setText(input(int(state.range(0))));
        editor.setParent(&window);
        editor.resize(700, 600);
        editor.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(loadHiddenThenShow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void keyAtTheEnd(benchmark::State &state)
{
    LongLineTextEdit editor;
    prepare(editor);
    editor.setText(input(int(state.range(0))));
    editor.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        editor.textCursor().insertText(QStringLiteral("Z"));
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.grab());
        benchmark::DoNotOptimize(editor.text());
    }
}
BENCHMARK(keyAtTheEnd)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

void jumpToTheMiddle(benchmark::State &state)
{
    LongLineTextEdit editor;
    prepare(editor);
    editor.setText(input(int(state.range(0))));
    QApplication::processEvents();
    bool middle = false;
    for (auto _ : state) {
        QScrollBar *bar = editor.verticalScrollBar();
        bar->setValue((middle = !middle) ? bar->maximum() / 2 : 0);
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.grab());
    }
}
BENCHMARK(jumpToTheMiddle)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.application = BenchMain::Application::widgets;
    return BenchMain::run(argc, argv, setup);
}
