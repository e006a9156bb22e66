/*
 * Tests the path from the clipboard history to the cards: the filter produces an ordered list, the
 * model exposes its first part as rows, and the thumbnail cache supplies the pictures. The model
 * gathers changes until events are processed and reports them as a reset or as single row steps,
 * so tests change the store, process events and then count signals. The cache answers at once with
 * an image or nothing, decodes in the background and announces each finished attempt through a
 * signal.
 */
#include "ShelfTestSupport.h"
#include "PlatformTestSupport.h"

#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ShelfItemsModel.h"


#include <gtest/gtest.h>

namespace {

// A clip without text gives an empty string, so the result keeps one entry for each clip.
QStringList texts(const QList<ClipItem> &items)
{
    QStringList result;
    for (const ClipItem &item : items)
        result.append(item.text.value_or(QString()));
    return result;
}

TEST(ShelfItemsModelTest, FollowsTheShelfListOncePerTurnAndOnlyWhileActive)
{
    RouterFixture f;
    f.setHistory(numberedClips(5));
    ShelfItemsModel model(f.shelfFilter);
    // The history is already filled, but an inactive model holds no rows.
    EXPECT_EQ(model.rowCount(), 0);
    model.setLimit(3);
    model.setActive(true);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.clip(0).text, QStringLiteral("clip 1"));
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("文本：clip 1"));

    // Pinning moves a clip to the front; several changes cost one reset.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
    // The last item is clip 5, which lay outside the limit of three, so pinning must bring it into
    // the model.
    f.store.togglePin(f.store.items().last());
    f.shelfFilter.clearShelfFilters();
    // The two changes above are only taken in here, which is how they can share one reset.
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.clip(0).text, QStringLiteral("clip 5"));

    // Resting while the shelf is away; reading afresh when it comes back.
    model.setActive(false);
    f.shelfFilter.setShelfQuery(QStringLiteral("clip 2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 1);
    // Becoming active reads the list at once: the row count below is checked without processing
    // events.
    model.setActive(true);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.clip(0).text, QStringLiteral("clip 2"));
    model.setLimit(std::nullopt);
    EXPECT_EQ(model.row(model.clip(0).id), 0);
    // An unknown id gives no row at all, which callers must tell apart from row 0.
    EXPECT_EQ(model.row(QUuid::createUuid()), std::nullopt);
}

TEST(ShelfItemsModelTest, APartOfTheShelfListIsItsFirstPartPinnedClipsIncluded)
{
    RouterFixture f;
    QList<ClipItem> clips = numberedClips(40);
    // Index 39 holds clip 40 and index 20 holds clip 21, as the numbering starts at 1.
    clips[39].pinned = true; // the oldest, pinned: first on the shelf all the same
    clips[20].pinned = true;
    f.setHistory(clips);
    const QList<ClipItem> all = f.shelfFilter.shelfItems();
    // Covers nothing, fewer than and exactly the two pinned clips, a mix, the full length, and
    // more than there is; the last must give all 40 and no more.
    for (qsizetype limit : {0, 1, 2, 3, 30, 40, 50}) {
        const QList<ClipItem> part = f.shelfFilter.shelfItems(limit);
        ASSERT_EQ(part.size(), std::min<qsizetype>(limit, all.size())) << limit;
        for (qsizetype i = 0; i < part.size(); ++i)
            EXPECT_EQ(part[i].id, all[i].id) << limit << " " << i;
    }
    // Among pinned clips the newer one leads, so clip 21 stands before clip 40.
    EXPECT_EQ(all.first().text, QStringLiteral("clip 21"));
    EXPECT_EQ(all[1].text, QStringLiteral("clip 40"));
    // With a filter the part counts what passes.
    f.shelfFilter.setShelfQuery(QStringLiteral("clip 3"));
    // Eleven clips match, clip 3 and clips 30 to 39. Cutting the list to three before filtering
    // would have found none of them but clip 3.
    EXPECT_EQ(texts(f.shelfFilter.shelfItems(3)), (QStringList{QStringLiteral("clip 3"), QStringLiteral("clip 30"),
                                                        QStringLiteral("clip 31")}));
}

TEST(ShelfItemsModelTest, PicturesAreDecodedOnceInTheBackgroundAtTheirShownSize)
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const ClipItem picture = imageClip(encodedImage(wide, "png"));
    ClipThumbnailCache cache;
    int ready = 0;
    QObject::connect(&cache, &ClipThumbnailCache::ready, &cache, [&] { ++ready; });
    // The first request has nothing to return yet, but it starts the decoding that the pending
    // count below shows.
    EXPECT_EQ(cache.thumbnail(picture, QSize(160, 90), ClipThumbnailCache::Fit::inside), std::nullopt);
    EXPECT_EQ(cache.pending(), 1);
    // Asking again while it decodes starts nothing new.
    EXPECT_EQ(cache.thumbnail(picture, QSize(160, 90), ClipThumbnailCache::Fit::inside), std::nullopt);
    EXPECT_EQ(cache.pending(), 1);
    ASSERT_TRUE(waitUntil([&] { return ready == 1; }));
    const std::optional<QImage> inside = cache.thumbnail(picture, QSize(160, 90), ClipThumbnailCache::Fit::inside);
    ASSERT_TRUE(inside);
    // The width is the tighter bound: 160 / 400 = 0.4, and 100 * 0.4 = 40. The proportions are
    // kept and the box is not filled up.
    EXPECT_EQ(inside->size(), QSize(160, 40));
    // Still one, so the finished image came from the cache without a second decoding.
    EXPECT_EQ(ready, 1);

    // Filled and cut: a square from the middle.
    const std::optional<QImage> filled = ClipThumbnailCache::decode(*picture.image(), QSize(44, 44), ClipThumbnailCache::Fit::fill);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->size(), QSize(44, 44));
    // A small picture is never enlarged.
    QImage tiny(10, 10, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    // The box would allow enlarging nine times, yet the size stays 10 by 10. decode is called
    // directly here and returns its result without the cache or its signal.
    EXPECT_EQ(ClipThumbnailCache::decode(encodedImage(tiny, "png"), QSize(160, 90), ClipThumbnailCache::Fit::inside)->size(),
              QSize(10, 10));
}

TEST(ShelfItemsModelTest, BrokenOrHugePicturesGiveNothingAndAreNotRetried)
{
    ClipThumbnailCache cache;
    int ready = 0;
    QObject::connect(&cache, &ClipThumbnailCache::ready, &cache, [&] { ++ready; });
    // A valid PNG signature of 8 bytes followed by 10 bytes that are no PNG data. The length is
    // given because the data is binary.
    const ClipItem broken = imageClip(QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
    EXPECT_EQ(cache.thumbnail(broken, QSize(100, 100), ClipThumbnailCache::Fit::inside), std::nullopt);
    // The signal comes after a failed decoding too; without it a card would wait for ever.
    ASSERT_TRUE(waitUntil([&] { return ready == 1; }));
    EXPECT_EQ(cache.thumbnail(broken, QSize(100, 100), ClipThumbnailCache::Fit::inside), std::nullopt);
    // The second request found the remembered failure. Trying again would have left a decoding
    // pending and repeated the work at each paint.
    EXPECT_EQ(cache.pending(), 0);

    EXPECT_EQ(cache.refusal(broken, QSize(100, 100), ClipThumbnailCache::Fit::inside), ImageSafety::Refusal::unreadable);

    // A PNG header that claims 100,000 by 100,000 pixels is refused before decoding, and
    // said to be too large rather than damaged.
    const QByteArray huge = pngClaiming(100'000, 100'000);
    ImageSafety::Refusal why = ImageSafety::Refusal::none;
    EXPECT_EQ(ClipThumbnailCache::decode(huge, QSize(100, 100), ClipThumbnailCache::Fit::inside, &why), std::nullopt);
    EXPECT_EQ(why, ImageSafety::Refusal::tooLarge);
    const ClipItem stored = imageClip(pngClaiming(30'000, 30'000));
    // No refusal is known before the picture has been requested; asking for the reason does not
    // start a decoding.
    EXPECT_EQ(cache.refusal(stored, QSize(100, 100), ClipThumbnailCache::Fit::inside), ImageSafety::Refusal::none);
    cache.thumbnail(stored, QSize(100, 100), ClipThumbnailCache::Fit::inside);
    // The second signal overall, since the counter already stands at one from the broken picture.
    ASSERT_TRUE(waitUntil([&] { return ready == 2; }));
    EXPECT_EQ(cache.refusal(stored, QSize(100, 100), ClipThumbnailCache::Fit::inside), ImageSafety::Refusal::tooLarge);
    // A clip without a picture.
    EXPECT_EQ(cache.thumbnail(textClip(QStringLiteral("x")), QSize(100, 100), ClipThumbnailCache::Fit::inside),
              std::nullopt);
}

// A capture while the shelf is on screen is a card inserted at the front (and the card
// that no longer fits, removed at the end); the cards in between stay. A filter shows
// another list, read anew.
TEST(ShelfItemsModelTest, ACaptureIsACardInsertedAndAFilterIsANewList)
{
    RouterFixture f;
    f.setHistory(numberedClips(5));
    ShelfItemsModel model(f.shelfFilter);
    model.setLimit(3);
    model.setActive(true);
    int resets = 0;
    // Logs each step as a sign with its first and last row, so the order of insertions and
    // removals can be compared as well as their ranges.
    QStringList steps;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&](const QModelIndex &, int first, int last) {
        steps << QStringLiteral("+%1-%2").arg(first).arg(last);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, [&](const QModelIndex &, int first, int last) {
        steps << QStringLiteral("-%1-%2").arg(first).arg(last);
    });

    f.store.add(textClip(QStringLiteral("new")));
    QCoreApplication::processEvents();
    // The new card makes four rows for a moment, numbered 0 to 3, and then row 3 goes to bring the
    // model back to its limit of three.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("+0-0"), QStringLiteral("-3-3")}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(texts({model.clip(0), model.clip(1), model.clip(2)}),
              (QStringList{QStringLiteral("new"), QStringLiteral("clip 1"), QStringLiteral("clip 2")}));

    steps.clear();
    f.store.deleteItem(model.clip(1));
    QCoreApplication::processEvents();
    // Deleting frees a place within the limit, so clip 3, until now beyond it, moves in at row 2.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("-1-1"), QStringLiteral("+2-2")}));
    EXPECT_EQ(model.clip(2).text, QStringLiteral("clip 3"));
    EXPECT_EQ(resets, 0);

    f.shelfFilter.setShelfQuery(QStringLiteral("clip"));
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 1);
    // The query leaves out "new", and clip 1 was deleted above, so clip 2 is the first match.
    EXPECT_EQ(model.clip(0).text, QStringLiteral("clip 2"));
}

} // namespace
