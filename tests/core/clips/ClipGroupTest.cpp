/*
 * Pins down the stored form of clip groups: the colour names, the JSON list, and how much of a
 * damaged list survives. Groups built by a small helper are encoded, decoded and compared whole,
 * while a handwritten list with faulty elements checks the counts that the decoder returns beside
 * its items. Those counts and the readable flag decide whether a decoding is called lossy.
 */
#include "clips/ClipGroup.h"

#include <gtest/gtest.h>

namespace {
ClipGroup group(const char *name, const char *symbol, GroupColor color)
{
    // The id is left as the constructor gives it, so a comparison after a round trip covers it
    // too.
    ClipGroup g;
    g.name = QString::fromUtf8(name);
    g.symbol = QString::fromUtf8(symbol);
    g.color = color;
    return g;
}
} // namespace

TEST(ClipGroup, ColoursHaveTheirStoredNames)
{
    const QStringList raw{QStringLiteral("red"), QStringLiteral("orange"), QStringLiteral("yellow"),
                          QStringLiteral("green"), QStringLiteral("purple"), QStringLiteral("gray"),
                          QStringLiteral("blue")};
    // The loop indexes allColors() by positions in raw, so a differing length must stop the test
    // first; the order of both lists has to agree as well.
    ASSERT_EQ(ClipGroup::allColors().size(), size_t(raw.size()));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(ClipGroup::colorRawValue(ClipGroup::allColors()[i]), raw[i]);
        EXPECT_EQ(ClipGroup::colorFromRawValue(raw[i]), ClipGroup::allColors()[i]);
    }
    // Names match exactly: another spelling or a capital letter gives no colour instead of the
    // nearest one.
    EXPECT_FALSE(ClipGroup::colorFromRawValue(QStringLiteral("grey")).has_value());
    EXPECT_FALSE(ClipGroup::colorFromRawValue(QStringLiteral("Red")).has_value());
}

TEST(ClipGroup, ListRoundTripKeepsOrderAndFields)
{
    const QList<ClipGroup> groups{group("工作", "briefcase", GroupColor::blue),
                                  group("Addresses", "house", GroupColor::green),
                                  group("", "", GroupColor::gray)};
    const QByteArray stored = ClipGroup::encodeList(groups);
    EXPECT_TRUE(stored.startsWith('['));
    // Ids are written in upper case and without braces.
    EXPECT_TRUE(stored.contains(groups[0].id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    const JsonListDecoding<ClipGroup> decoded = ClipGroup::decodeList(stored);
    EXPECT_FALSE(decoded.lossy());
    EXPECT_EQ(decoded.items, groups);
}

TEST(ClipGroup, BadElementCostsOnlyItself)
{
    const QByteArray stored = R"([
        {"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a","symbol":"star","color":"red"},
        {"id":"1F8FAD5B-D9CB-469F-A165-70867728950E","name":"b","symbol":"star","color":"pink"},
        {"id":"2F8FAD5B-D9CB-469F-A165-70867728950E","name":"c","symbol":"star","color":"blue","extra":1},
        {"id":"3F8FAD5B-D9CB-469F-A165-70867728950E","name":"d","color":"blue"},
        {"id":"nope","name":"e","symbol":"star","color":"blue"},
        {"id":"5F8FAD5B-D9CB-469F-A165-70867728950E","name":7,"symbol":"star","color":"blue"}
    ])";
    // Without its id or a required key a group is skipped; a colour this version does not
    // know or a value of another type costs only that field.
    const JsonListDecoding<ClipGroup> decoded = ClipGroup::decodeList(stored);
    EXPECT_TRUE(decoded.readable);
    // Of six elements, "d" lacks its symbol and "e" has an unusable id, which leaves four; "pink"
    // and the name 7 are the two defaulted fields.
    EXPECT_EQ(decoded.skipped, 2);
    EXPECT_EQ(decoded.defaulted, 2);
    EXPECT_TRUE(decoded.lossy());
    ASSERT_EQ(decoded.items.size(), 4);
    EXPECT_EQ(decoded.items[0].name, QStringLiteral("a"));
    EXPECT_EQ(decoded.items[1].name, QStringLiteral("b"));
    EXPECT_EQ(decoded.items[1].color, ClipGroup().color);
    EXPECT_EQ(decoded.items[2].name, QStringLiteral("c"));
    EXPECT_EQ(decoded.items[2].color, GroupColor::blue);
    EXPECT_EQ(decoded.items[3].name, QString());

    const JsonListDecoding<ClipGroup> garbage = ClipGroup::decodeList("not json");
    EXPECT_FALSE(garbage.readable);
    EXPECT_TRUE(garbage.items.isEmpty());
    EXPECT_TRUE(garbage.lossy());
}
