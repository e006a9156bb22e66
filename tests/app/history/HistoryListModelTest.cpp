#include "history/ClipFacts.h"
#include "history/HistoryListModel.h"
#include "StoreTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace storetest;

namespace {

QString titleAt(const HistoryListModel &model, int row)
{
    return model.data(model.index(row), Qt::DisplayRole).toString();
}

} // namespace

// The rows hold ids and read each clip where the list holds it, so a mark set there
// shows without the rows being told, clips that moved are found again by id, a clip
// gone shows nothing (never an old copy), and the rows then follow the change.
TEST(HistoryListModelTest, RowsReadTheirClipsWhereTheListHoldsThem)
{
    ClipFacts facts;
    QList<ClipItem> source{storedTextClip(QStringLiteral("a")), storedTextClip(QStringLiteral("b")),
                           storedTextClip(QStringLiteral("c"))};
    HistoryListModel model(facts, source);
    model.setRows({0, 1, 2});
    ASSERT_EQ(titleAt(model, 1), QStringLiteral("b"));

    source[2].setFavorite(true);
    EXPECT_TRUE(model.data(model.index(2), HistoryListModel::FavoriteRole).toBool());

    // Changed under the rows: one clip arrived in front, "b" went.
    const QUuid gone = source[1].id;
    source.removeAt(1);
    source.prepend(storedTextClip(QStringLiteral("new")));
    EXPECT_EQ(titleAt(model, 0), QStringLiteral("a"));
    EXPECT_EQ(titleAt(model, 2), QStringLiteral("c"));
    EXPECT_TRUE(model.data(model.index(2), HistoryListModel::FavoriteRole).toBool());
    EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.data(model.index(1), HistoryListModel::ClipIDRole).toUuid(), gone);
    EXPECT_FALSE(model.clipAt(1).has_value());
    EXPECT_EQ(model.clips(), (QList<ClipItem>{source[1], source[2]}));

    ClipListChange change;
    change.noteInserted(source[0].id);
    change.noteRemoved(gone);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRows({0, 1, 2}, &change);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(model.clips(), source);
    EXPECT_EQ(model.rowOf(gone), -1);
}

// Rows made elsewhere (on the pool) are taken in as one layout: the rows the view keeps
// follow their clips, and a kept row whose clip is gone goes with it.
TEST(HistoryListModelTest, AdoptedRowsKeepTheViewsRowsOnTheirClips)
{
    ClipFacts facts;
    QList<ClipItem> source;
    for (int i = 0; i < 6; ++i)
        source << storedTextClip(QStringLiteral("clip %1").arg(i));
    HistoryListModel model(facts, source);
    model.setRows({0, 1, 2, 3, 4, 5});
    const QPersistentModelIndex followed = model.index(4);
    const QPersistentModelIndex dropped = model.index(1);

    const QList<HistoryListModel::Row> reversed{
        {source[5].id, 5}, {source[4].id, 4}, {source[3].id, 3}, {source[2].id, 2}, {source[0].id, 0}};
    model.adoptRows(reversed);
    EXPECT_EQ(followed.row(), 1);
    EXPECT_FALSE(dropped.isValid());
    EXPECT_EQ(titleAt(model, 1), QStringLiteral("clip 4"));
    EXPECT_EQ(model.rowCount(), 5);
}
