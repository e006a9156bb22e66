// What the shelf shows of the history: its query and its three filters, the group
// cycle of its keys and the choices of its filter panel.
#include "StoreTestSupport.h"
#include "settings/Localization.h"
#include "shelfcards/ShelfFilter.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

using ShelfFilterTest = StoreTest;

} // namespace

// The filters are added one after another without clearing the earlier ones, so each expected list
// also depends on what is still set.
TEST_F(ShelfFilterTest, ShelfItemsPassTheQueryAndAllThreeFilters)
{
    ClipGroup group;
    group.name = QStringLiteral("G");
    ClipItem link = storedTextClip(QStringLiteral("https://example.com/a"), 10);
    link.source = QStringLiteral("Firefox");
    ClipItem grouped = storedTextClip(QStringLiteral("grouped text"), 20);
    grouped.setGroupID(group.id);
    ClipItem decomposed = storedTextClip(QStringLiteral("from cafe"), 30);
    // An e followed by a combining accent, whereas the filter below is given as "Café". The two
    // are canonically equivalent and must match although their code units may differ.
    decomposed.source = QStringLiteral("Cafe\u0301");
    ClipboardStore &s = storeWith({link, grouped, decomposed, storedTextClip(QStringLiteral("plain"), 40)});
    ShelfFilter f(s);
    s.saveGroup(group);

    EXPECT_FALSE(f.shelfFilterActive());
    // Spaces alone do not count as a query, so all four clips stay.
    f.setShelfQuery(QStringLiteral("   "));
    EXPECT_FALSE(f.shelfQueryActive());
    EXPECT_EQ(f.shelfItems().size(), 4);

    f.setShelfTypeFilter(CaptureType::link);
    EXPECT_TRUE(f.shelfFilterActive());
    EXPECT_EQ(texts(f.shelfItems()), QStringList{QStringLiteral("https://example.com/a")});
    f.setShelfTypeFilter(CaptureType::text);
    // The three clips that are not links: grouped, decomposed and plain.
    EXPECT_EQ(f.shelfItems().size(), 3);

    // The source must be equal, up to canonical equivalence, and case matters.
    f.setShelfSourceFilter(QStringLiteral("Café"));
    EXPECT_EQ(texts(f.shelfItems()), QStringList{QStringLiteral("from cafe")});
    f.setShelfSourceFilter(QStringLiteral("café"));
    EXPECT_TRUE(f.shelfItems().isEmpty());
    f.setShelfSourceFilter(std::nullopt);

    f.setShelfGroupFilter(group.id);
    // The text type filter is still on, so this clip passes both filters at once.
    EXPECT_EQ(texts(f.shelfItems()), QStringList{QStringLiteral("grouped text")});
    f.setShelfQuery(QStringLiteral("nothing like it"));
    EXPECT_TRUE(f.shelfQueryActive());
    EXPECT_TRUE(f.shelfItems().isEmpty());

    int queryChanged = 0;
    // Connected only now, so the count leaves out the earlier query changes and covers just the
    // clearing below.
    QObject::connect(&f, &ShelfFilter::shelfQueryChanged, [&queryChanged] { ++queryChanged; });
    f.setShelfSearchActive(true);
    f.clearShelfFilters();
    EXPECT_FALSE(f.shelfFilterActive());
    EXPECT_FALSE(f.shelfSearchActive());
    EXPECT_TRUE(f.shelfQuery().isEmpty());
    // One signal for the query going from text to empty; turning the search on must not emit it.
    EXPECT_EQ(queryChanged, 1);
    EXPECT_EQ(f.shelfItems().size(), 4);
}

TEST_F(ShelfFilterTest, CyclingTheShelfGroupWrapsThroughNoGroup)
{
    ClipboardStore &s = makeStore();
    ShelfFilter f(s);
    f.cycleShelfGroup(false);
    EXPECT_FALSE(f.shelfGroupFilter().has_value()); // no groups: nothing happens

    ClipGroup a;
    a.name = QStringLiteral("A");
    ClipGroup b;
    b.name = QStringLiteral("B");
    s.saveGroup(a);
    s.saveGroup(b);
    QList<std::optional<QUuid>> forward;
    // Two groups and the state without a group make a cycle of three, so the fourth step has to
    // arrive at the first group again.
    for (int i = 0; i < 4; ++i) {
        f.cycleShelfGroup(false);
        forward.append(f.shelfGroupFilter());
    }
    EXPECT_EQ(forward, (QList<std::optional<QUuid>>{a.id, b.id, std::nullopt, a.id}));

    f.setShelfGroupFilter(std::nullopt);
    f.cycleShelfGroup(true);
    // Going backwards from no group leads to the last group, the mirror image of the step from the
    // last group to none.
    EXPECT_EQ(f.shelfGroupFilter(), b.id);

    // A filter naming a group that is gone counts as the start of the cycle.
    f.setShelfGroupFilter(QUuid::createUuid());
    f.cycleShelfGroup(false);
    EXPECT_EQ(f.shelfGroupFilter(), a.id);
}

TEST_F(ShelfFilterTest, AvailableTypesAndSourcesAreOrderedForTheFilterPanel)
{
    QList<ClipItem> clips;
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.setFilePaths(QStringList{QStringLiteral("/tmp/a.bin")});
    files.fingerprint = ClipItem::digest("files");
    clips.append(files); // the newest
    clips.append(imageClip(QStringLiteral("image"), 1, 10));
    // Numbers each text so that clips of one source stay distinct. The second argument grows with
    // the list, so no two of these clips share it.
    const auto add = [&clips](const QString &source, int count) {
        for (int i = 0; i < count; ++i) {
            ClipItem clip = storedTextClip(source + QString::number(i), 100 + clips.size());
            clip.source = source;
            clips.append(clip);
        }
    };
    add(QStringLiteral("X"), 3);
    add(QStringLiteral("Z"), 5);
    add(QStringLiteral("Y"), 3);
    ClipboardStore &s = storeWith(clips);
    ShelfFilter f(s);

    // The files clip is the newest yet comes last, so the types follow a fixed order and not the
    // order of the clips.
    EXPECT_EQ(f.availableTypes(), (QList<CaptureType>{CaptureType::text, CaptureType::image, CaptureType::files}));
    const QStringList sources = f.availableSources();
    // Z leads with five clips although X was added first. X and Y tie at three, and X comes before
    // Y.
    EXPECT_EQ(sources.mid(0, 3), (QStringList{QStringLiteral("Z"), QStringLiteral("X"), QStringLiteral("Y")}));
    EXPECT_EQ(sources.size(), 5); // with the files' and the image's sources

    EXPECT_TRUE(ShelfFilter(storeWith({})).availableTypes().isEmpty());
}

// Clips an AI run saved under either interface language are one source in the filter
// panel, named in the language in use, and the filter shows them all.
TEST_F(ShelfFilterTest, SourcesSavedUnderAnotherLanguageAreOneSourceInTheFilter)
{
    // The installed language outlives the test, so the destructor puts the source language back
    // however the test is left.
    struct LanguageGuard {
        ~LanguageGuard() { Localization::install(Localization::sourceLanguage); }
    } guard;
    Localization::install(QStringLiteral("en"));
    QList<ClipItem> clips;
    const QStringList saved{QStringLiteral("AI · 总结"), QStringLiteral("AI · Summarize"), QStringLiteral("AI · 总结"),
                            QStringLiteral("Firefox")};
    for (const QString &source : saved) {
        ClipItem clip = storedTextClip(QStringLiteral("clip ") + QString::number(clips.size()), 100 + clips.size());
        clip.source = source;
        clips.append(clip);
    }
    ShelfFilter f(storeWith(clips));
    // The first three clips fold into one entry under the English name, although two of them were
    // saved under the Chinese one.
    EXPECT_EQ(f.availableSources(), (QStringList{QStringLiteral("AI · Summarize"), QStringLiteral("Firefox")}));
    f.setShelfSourceFilter(QStringLiteral("AI · Summarize"));
    // The filter has to fold sources in the same way as the panel: two clips saved in Chinese and
    // one in English make three.
    EXPECT_EQ(f.shelfItems().size(), 3);
}
