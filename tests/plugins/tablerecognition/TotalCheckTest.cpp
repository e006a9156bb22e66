// A total row held against the figures above it: the cells a look-alike digit read for
// another would put right are doubted, never changed, and a column that is no sum
// doubts nothing.
#include "LocalTableRecognizer.h"
#include "TableImages.h"
#include "TotalCheck.h"

#include <gtest/gtest.h>

namespace {

using Positions = QList<RecognizedTable::Position>;

// The positions `doubted` holds.
Positions doubtedAt(const QList<QList<bool>> &doubted)
{
    Positions out;
    for (int r = 0; r < doubted.size(); ++r) {
        for (int c = 0; c < doubted[r].size(); ++c) {
            if (doubted[r][c])
                out.append({r, c});
        }
    }
    return out;
}

} // namespace

TEST(TotalCheck, TellsATotalsLabel)
{
    for (const char *label : {"合计", "合 计", "总计：", "小计", "Total", "TOTAL", "Grand total", "Sum", "Summe"})
        EXPECT_TRUE(TotalCheck::labelsTotal(QString::fromUtf8(label))) << label;
    for (const char *label : {"合计人数", "Totals by region", "Subtotal rate", "Sumatra", ""})
        EXPECT_FALSE(TotalCheck::labelsTotal(QString::fromUtf8(label))) << label;
}

TEST(TotalCheck, DoubtsTheCellsALookAlikeDigitWouldPutRight)
{
    const struct Case {
        const char *what;
        QList<QStringList> rows;
        Positions doubted;
    } cases[] = {
        {"a column that adds up",
         {{"项目", "金额"}, {"差旅", "¥1,200.00"}, {"办公", "¥3,450.50"}, {"招待", "¥860.00"}, {"合计", "¥5,510.50"}},
         {}},
        // Both readers read every dotted zero of one amount as 6: only that cell reads
        // 6s that, as zeros, make the column add up.
        {"zeros read as 6 in every place",
         {{"项目", "金额"}, {"差旅", "¥1,245.00"}, {"办公", "¥6,860.66"}, {"招待", "¥352.70"}, {"合计", "¥8,397.70"}},
         {{2, 1}}},
        {"one 8 read as 3",
         {{"Item", "Q1", "Q2"}, {"North", "1,688.88", "210.00"}, {"South", "1,683.88", "95.50"},
          {"Total", "3,377.76", "305.50"}},
         {{2, 1}, {3, 1}}}, // or the total's 7 read for a 2
        {"the total itself misread",
         {{"Item", "Amount"}, {"A", "123.45"}, {"B", "82.25"}, {"Total", "265.70"}},
         {{3, 1}}},
        {"a negative's digit",
         {{"Item", "Amount"}, {"In", "523.00"}, {"Out", "-160.00"}, {"Total", "423.00"}},
         {{2, 1}}},
        {"a label merged over two columns",
         {{"日期", "摘要", "金额"}, {"10-01", "房租", "¥3,000.00"}, {"10-05", "水电", "¥286.40"}, {"合计", "", "¥3,366.40"}},
         {{1, 2}}},
        // Not sums: a balance's last value, a ratio, a total the figures miss by more
        // than a digit's look-alike, a miss too many cells could explain.
        {"a balance", {{"Date", "Balance"}, {"1", "1,000.00"}, {"2", "1,250.00"}, {"Total", "1,250.00"}}, {}},
        {"a ratio", {{"项目", "完成率"}, {"A", "98.0%"}, {"B", "108.0%"}, {"合计", "103.0%"}}, {}},
        {"a miss no look-alike makes", {{"Item", "Amount"}, {"A", "120.00"}, {"B", "80.00"}, {"Total", "204.00"}}, {}},
        {"a miss many cells make",
         {{"Item", "Amount"}, {"A", "5.1"}, {"B", "5.2"}, {"C", "5.3"}, {"D", "5.4"}, {"E", "5.5"}, {"Total", "27.5"}},
         {}},
        // A cell not read as a figure leaves the column unsummed.
        {"a cell read as no figure",
         {{"Item", "Amount"}, {"A", "¥S87.95"}, {"B", "¥100.00"}, {"C", "¥50.00"}, {"Total", "¥1,107.95"}},
         {}},
        {"no total row", {{"Item", "Amount"}, {"A", "120.00"}, {"B", "80.00"}, {"C", "206.00"}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(doubtedAt(TotalCheck::doubted(c.rows)), c.doubted) << c.what;
}

// Drawn and read as the program reads it: the figures read right, the total printed one
// look-alike digit off, and the cells that would put it right are marked, none changed.
TEST(TotalCheck, MarksTheCellsOfATotalThatDoesNotAddUp)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing d = TableDrawing::plain({{"项目", "金额"}, {"差旅", "¥1,245.00"}, {"办公", "¥6,800.00"}, {"招待", "¥352.70"},
                                          {"合计", "¥8,457.70"}});
    d.pixelSize = 16;
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &table = result.value().first();
    QStringList texts;
    for (const RecognizedCell &cell : table.cells)
        texts.append(cell.text);
    EXPECT_EQ(texts, (QStringList{"项目", "金额", "差旅", "¥1,245.00", "办公", "¥6,800.00", "招待", "¥352.70", "合计", "¥8,457.70"}));
    // 60 more than its figures: the one a zero of ¥6,800.00 read as 6 would put right.
    EXPECT_TRUE(table.unread.contains(RecognizedTable::Position{2, 1}));
    EXPECT_FALSE(table.unread.contains(RecognizedTable::Position{1, 1}));
    EXPECT_FALSE(table.unread.contains(RecognizedTable::Position{3, 1}));
}
