// The clip store on a long-used history of 10,000 clips: adding one clip (with its
// de-duplication, trim and save), searching as the user types, and the 0.6 s poll when
// nothing was copied, which must not touch the clipboard at all.
#include "BenchMain.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "shelfcards/ShelfFilter.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"

#include "support/MemoryAdvice.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int historySize = 10'000;

ClipItem textClip(const QString &text, qint64 ageSeconds)
{
    ClipItem clip;
    clip.text = text;
    clip.source = ageSeconds % 3 == 0 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor");
    clip.createdAt = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    return clip;
}

// A store holding 10,000 clips of mixed length and script, with the count limit at
// exactly that, so that every add also trims one clip. With `capitals`, the texts are
// written as people write them, so that every one of them differs from its folded form.
struct LongHistory {
    explicit LongHistory(bool capitals = false)
    {
        preferences.setHistoryLimit(historySize);
        const QString path = folder.filePath(QStringLiteral("history.json"));
        store = std::make_unique<ClipboardStore>(preferences, [path](QString *) { return std::make_unique<HistoryStorage>(path); });
        QList<ClipItem> clips;
        clips.reserve(historySize);
        for (int i = 0; i < historySize; ++i) {
            const QString line = capitals ? QStringLiteral("第 %1 条会议记录 Meeting Notes %1\n- Action Item for Week %2\n")
                                          : QStringLiteral("第 %1 条会议记录 meeting notes %1\n- action item for week %2\n");
            clips.append(textClip(line.arg(i).arg(i % 52).repeated(1 + i % 5), i + 10));
        }
        store->applySynced(clips);
        clipboard = std::make_unique<ClipboardWriter>(*store, pasteboard, workspace);
        shelf = std::make_unique<ShelfFilter>(*store);
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    std::unique_ptr<ClipboardStore> store;
    std::unique_ptr<ClipboardWriter> clipboard;
    std::unique_ptr<ShelfFilter> shelf;
};

void addToLongHistory(benchmark::State &state)
{
    LongHistory history;
    int n = 0;
    for (auto _ : state)
        history.store->add(textClip(QStringLiteral("new copy %1").arg(n++), 0));
    if (history.store->items().size() != historySize)
        state.SkipWithError("the history did not stay at its limit");
}
BENCHMARK(addToLongHistory)->Unit(benchmark::kMillisecond);

// Types `typed` one character after the other, each keystroke setting the query with
// `setQuery` and recomputing the list with `list`, both of `owner`.
template <typename Owner>
void typeQuery(benchmark::State &state, Owner &owner, const QString &typed, void (Owner::*setQuery)(const QString &),
               QList<ClipItem> (Owner::*list)() const)
{
    qsizetype length = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        (owner.*setQuery)(typed.left(length));
        found += (owner.*list)().size();
    }
    benchmark::DoNotOptimize(found);
}

// One keystroke in the history window's search field.
void searchPerKeystroke(benchmark::State &state)
{
    LongHistory history;
    typeQuery(state, *history.store, QStringLiteral("action item for week 51"), &ClipboardStore::setSearch,
              &ClipboardStore::visibleItems);
}
BENCHMARK(searchPerKeystroke)->Unit(benchmark::kMillisecond);

// The same over texts with capitals, whose case the search must ignore.
void searchPerKeystrokeWithCapitals(benchmark::State &state)
{
    LongHistory history(true);
    typeQuery(state, *history.store, QStringLiteral("action item for week 51"), &ClipboardStore::setSearch,
              &ClipboardStore::visibleItems);
}
BENCHMARK(searchPerKeystrokeWithCapitals)->Unit(benchmark::kMillisecond);

// The same on the shelf, with a source filter set.
void shelfSearchPerKeystroke(benchmark::State &state)
{
    LongHistory history;
    history.shelf->setShelfSourceFilter(QStringLiteral("Firefox"));
    typeQuery(state, *history.shelf, QStringLiteral("会议记录 meeting"), &ShelfFilter::setShelfQuery, &ShelfFilter::shelfItems);
}
BENCHMARK(shelfSearchPerKeystroke)->Unit(benchmark::kMillisecond);

void pollWithoutChange(benchmark::State &state)
{
    LongHistory history;
    PasteboardContent content;
    content.text = QStringLiteral("already seen");
    history.pasteboard.setContent(content);
    history.clipboard->setMonitoring(true); // takes the current content as seen
    const int reads = history.pasteboard.reads();
    const int frontmostQueries = history.workspace.frontmostQueries();
    for (auto _ : state)
        history.clipboard->poll();
    state.counters["clipboard_reads"] = double(history.pasteboard.reads() - reads);
    if (history.pasteboard.reads() != reads || history.workspace.frontmostQueries() != frontmostQueries)
        state.SkipWithError("a poll without a change read the clipboard or the desktop");
}
BENCHMARK(pollWithoutChange);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.tuneAllocator = true;
    return BenchMain::run(argc, argv, setup);
}
