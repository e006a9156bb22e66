// The memory of recognised workbooks: keyed by picture, engine and table style, at most
// eight of them and 20 MiB together, the oldest going first.
#include "styles/TableStyle.h"
#include "tables/BaiduKeys.h"
#include "tables/TableWorkbookCache.h"

#include <gtest/gtest.h>

namespace {

TableWorkbookCache::Entry book(qint64 bytes)
{
    return {QByteArray(bytes, 'x'), {}};
}

} // namespace

TEST(TableWorkbookCache, KeysByPictureEngineAndTableStyle)
{
    const QByteArray picture = "picture";
    const QString key = TableWorkbookCache::key(picture, QStringLiteral("local"), TableStyle());
    EXPECT_EQ(key.size(), 64 + 5 + 64);
    EXPECT_TRUE(key.contains(QStringLiteral("local")));
    EXPECT_EQ(key, TableWorkbookCache::key(picture, QStringLiteral("local"), TableStyle()));
    EXPECT_NE(key, TableWorkbookCache::key(picture, QStringLiteral("baidu"), TableStyle()));
    EXPECT_NE(key, TableWorkbookCache::key("other picture", QStringLiteral("local"), TableStyle()));
    TableStyle red;
    red.colorHex = QStringLiteral("FF0000");
    EXPECT_NE(key, TableWorkbookCache::key(picture, QStringLiteral("local"), red));
}

TEST(TableWorkbookCache, KeepsEightAndTwentyMebibytesOldestGoingFirst)
{
    constexpr qint64 mib = 1024 * 1024;
    TableWorkbookCache cache;
    for (int i = 0; i < 8; ++i)
        cache.insert(QString::number(i), book(100));
    EXPECT_EQ(cache.size(), 8);
    cache.insert(QStringLiteral("8"), book(100));
    EXPECT_EQ(cache.size(), 8);
    EXPECT_FALSE(cache.find(QStringLiteral("0")));
    EXPECT_TRUE(cache.find(QStringLiteral("1")));

    // One that would pass 20 MiB evicts from the oldest until it fits.
    TableWorkbookCache bytes;
    bytes.insert(QStringLiteral("a"), book(8 * mib));
    bytes.insert(QStringLiteral("b"), book(8 * mib));
    bytes.insert(QStringLiteral("c"), book(8 * mib));
    EXPECT_EQ(bytes.order(), QList<QString>({"b", "c"}));
    EXPECT_EQ(bytes.bytes(), 16 * mib);

    // Larger than the whole cache: not kept, and nothing evicted for it.
    bytes.insert(QStringLiteral("huge"), book(20 * mib + 1));
    EXPECT_EQ(bytes.order(), QList<QString>({"b", "c"}));
    EXPECT_FALSE(bytes.find(QStringLiteral("huge")));
    // Exactly 20 MiB is kept (alone).
    bytes.insert(QStringLiteral("full"), book(20 * mib));
    EXPECT_EQ(bytes.order(), QList<QString>({"full"}));
    EXPECT_EQ(bytes.bytes(), 20 * mib);

    // The same key again replaces its entry instead of counting it twice.
    bytes.insert(QStringLiteral("full"), book(mib));
    EXPECT_EQ(bytes.bytes(), mib);
    EXPECT_EQ(bytes.size(), 1);
}

TEST(BaiduKeys, StoredAsTheJsonOfBothKeys)
{
    const BaiduKeys keys{QStringLiteral("ak \"1\""), QStringLiteral("sk/2")};
    EXPECT_EQ(keys.json(), QStringLiteral(R"({"apiKey":"ak \"1\"","secretKey":"sk/2"})"));
    EXPECT_EQ(BaiduKeys::fromJson(keys.json()), keys);
    const char *unreadable[] = {"", "not json", R"({"apiKey": "a"})", R"({"apiKey": "a", "secretKey": 2})", "[1]"};
    for (const char *text : unreadable)
        EXPECT_FALSE(BaiduKeys::fromJson(QString::fromUtf8(text))) << text;
}
