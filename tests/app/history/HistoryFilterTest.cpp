/*
 * Checks how clips are filtered, counted, shown as list rows and classified, using small
 * hand-built clips instead of a real history. Each test makes its own ClipFacts and passes it to
 * the filter or the list model, which need it to tell one kind of clip from another. The expected
 * values depend on the exact clips built at the top of each test, so adding or changing a clip
 * there means working out the counts and lists again.
 */
#include "history/ClipFacts.h"
#include "history/HistoryCounts.h"
#include "history/HistoryFilter.h"
#include "history/HistoryListModel.h"
#include "StoreTestSupport.h"

using namespace storetest;

namespace {

ClipItem fileListClip(const QStringList &paths)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::files;
    clip.setFilePaths(paths);
    clip.source = QStringLiteral("Files");
    // The digest covers the paths joined by newlines, so the same paths in another order give
    // another fingerprint.
    clip.fingerprint = ClipItem::digest(paths.join(QLatin1Char('\n')).toUtf8());
    return clip;
}

} // namespace

TEST(HistoryFilterTest, EachFilterLetsThroughItsClipsInTheirOrder)
{
    const QUuid work = QUuid::createUuid();
    ClipItem note = storedTextClip(QStringLiteral("plain note"));
    ClipItem link = storedTextClip(QStringLiteral("https://example.com/a"));
    link.setFavorite(true);
    ClipItem grouped = storedTextClip(QStringLiteral("# 标题\n\n- 一\n- 二"));
    grouped.setGroupID(work);
    ClipItem unmarked = storedTextClip(QStringLiteral("favourite unset"));
    // An explicit false must act like a flag that was never set, as on the plain note: neither
    // clip may pass the favorites filter or raise its count.
    unmarked.setFavorite(false);
    const ClipItem picture = imageClip(QStringLiteral("p"), 10);
    // The upper-case extension is deliberate: the video case below passes only if the extension's
    // case is ignored.
    const ClipItem movie = fileListClip({QStringLiteral("/tmp/a.MP4")});
    const ClipItem report = fileListClip({QStringLiteral("/tmp/r.pdf")});
    const QList<ClipItem> visible{note, link, grouped, unmarked, picture, movie, report};
    // Turns clips into comparable labels: the text if there is one, else the first path, else a
    // fixed word for the image. A file clip must hold at least one path, because first() on an
    // empty list is invalid.
    const auto names = [&](const QList<ClipItem> &clips) {
        QStringList result;
        for (const ClipItem &clip : clips)
            result << (clip.text ? *clip.text : clip.filePaths() ? clip.filePaths()->first() : QStringLiteral("picture"));
        return result;
    };

    struct Case {
        QString filter;
        QStringList expected;
    };
    const QStringList everything = names(visible);
    const Case cases[] = {
        {QStringLiteral("recent"), everything},
        {QStringLiteral("favorites"), {QStringLiteral("https://example.com/a")}},
        {HistoryFilter::groupTag(work), {QStringLiteral("# 标题\n\n- 一\n- 二")}},
        // The UUID must be the upper-case text; a lower-case one names no group.
        {QStringLiteral("group:") + work.toString(QUuid::WithoutBraces), {}},
        {HistoryFilter::groupTag(QUuid::createUuid()), {}},
        {QStringLiteral("text"), {QStringLiteral("plain note"), QStringLiteral("# 标题\n\n- 一\n- 二"), QStringLiteral("favourite unset")}},
        {QStringLiteral("link"), {QStringLiteral("https://example.com/a")}},
        {QStringLiteral("image"), {QStringLiteral("picture")}},
        {QStringLiteral("video"), {QStringLiteral("/tmp/a.MP4")}},
        {QStringLiteral("pdf"), {QStringLiteral("/tmp/r.pdf")}},
        {QStringLiteral("audio"), {}},
        {QStringLiteral("Text"), everything}, // not a raw value: every clip
        {QString(), everything},
    };
    // One cache serves all the cases, so later filters run on facts that earlier ones may have
    // filled in.
    ClipFacts facts;
    for (const Case &c : cases)
        EXPECT_EQ(names(HistoryFilter::filtered(visible, c.filter, facts)), c.expected) << c.filter.toStdString();

    HistoryCounts counted;
    counted.recount(visible);
    const HistoryFilter::Counts &counts = counted.counts();
    EXPECT_EQ(counts.all, 7);
    EXPECT_EQ(counts.favorites, 1);
    // Three clips count as text: the plain note, the grouped Markdown and the unmarked one. Link,
    // picture, movie and report add one each, so 3+1+1+1+1 gives the total of 7.
    EXPECT_EQ(counts.types, (std::array<int, 7>{3, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(counts.groups.value(work), 1);
}

TEST(HistoryFilterTest, RowsShowTheKindTheSourceAndTheRightIcon)
{
    ClipFacts facts;
    ClipItem markdown = storedTextClip(QStringLiteral("# Plan\n\n- a\n- b"));
    markdown.source = QStringLiteral("Firefox");
    ClipItem pinnedMarkdown = markdown;
    // Only the pin differs from the clip above, so the changed icon with an unchanged subtitle
    // shows that pinning overrides the kind's icon alone.
    pinnedMarkdown.pinned = true;
    ClipItem nameless = storedTextClip(QStringLiteral("just words"));
    nameless.source = QString();
    const ClipItem picture = imageClip(QStringLiteral("p"), 10);
    struct Case {
        ClipItem clip;
        QString subtitle;
        QString symbol;
    };
    const Case cases[] = {
        {markdown, QStringLiteral("Markdown · Firefox"), QStringLiteral("text.document")},
        {pinnedMarkdown, QStringLiteral("Markdown · Firefox"), QStringLiteral("pin.fill")},
        // An empty source still shows the kind and the separator.
        {nameless, QStringLiteral("文本 · "), QStringLiteral("text.alignleft")},
        {picture, QStringLiteral("图片 · Viewer"), QStringLiteral("photo")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HistoryListModel::subtitle(c.clip, facts), c.subtitle);
        EXPECT_EQ(HistoryListModel::symbol(c.clip, facts), c.symbol);
    }
    const QList<ClipItem> listed{markdown, picture};
    HistoryListModel model(facts, listed);
    model.setRows({0, 1});
    EXPECT_TRUE(model.data(model.index(0), HistoryListModel::MarkdownRole).toBool());
    EXPECT_FALSE(model.data(model.index(1), HistoryListModel::FavoriteRole).toBool());
    EXPECT_EQ(model.rowOf(picture.id), 1);
    // An id that is not in the list gives -1, not a valid row.
    EXPECT_EQ(model.rowOf(QUuid::createUuid()), -1);
}

TEST(HistoryFilterTest, TheFactsCacheForgetsClipsThatAreGone)
{
    ClipFacts facts;
    QList<ClipItem> items;
    for (int i = 0; i < 5; ++i)
        items << storedTextClip(QStringLiteral("clip %1").arg(i));
    // Called only to fill the cache; the returned type is not needed here.
    for (const ClipItem &clip : items)
        facts.type(clip);
    EXPECT_EQ(facts.size(), 5);
    items.removeFirst();
    items.removeFirst();
    // Clips 0 and 1 have left the list, so their entries must go: 5 - 2 = 3.
    facts.keepOnly(items);
    EXPECT_EQ(facts.size(), 3);
    // New content under an old id is looked at again.
    ClipItem changed = items.first();
    changed.text = QStringLiteral("https://example.com/");
    // The copy keeps the id of "clip 2", which is already cached. The fingerprint is a separate
    // field, so it is recomputed here to match the new text.
    changed.fingerprint = ClipItem::digest(changed.text->toUtf8());
    EXPECT_EQ(facts.type(changed), CaptureType::link);
}
