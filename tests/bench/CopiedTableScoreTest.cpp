/*
 * Checks how scoreCopied rates a recognized table against the truth of its picture. truthOf makes
 * the truth as JSON and tableOf the reading, both with the same three rows of two columns unless a
 * test replaces them. Each test then spoils one thing, such as the lines outside the table, a
 * cell's text, a merge or the number of tables, and looks at which counts move. Exact cells and
 * the grid are judged apart, so one can fail while the other holds.
 */
#include "CopiedTableScore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using CopiedTableScore::scoreCopied;

// A truth of two columns: a header row, a number and a mark; `above` lines of text stand
// above the table in its picture.
QJsonObject truthOf(int above, int below = 0)
{
    QJsonArray lines;
    for (int i = 0; i < above; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    QJsonArray after;
    for (int i = 0; i < below; ++i)
        after.append(QStringLiteral("after %1").arg(i));
    return QJsonObject{
        {QStringLiteral("rows"), QJsonArray{QJsonArray{QStringLiteral("Item"), QStringLiteral("Done")},
                                            QJsonArray{QStringLiteral("1,200"), QStringLiteral("✗")},
                                            QJsonArray{QStringLiteral("Total"), QStringLiteral("✓")}}},
        {QStringLiteral("merges"), QJsonArray{}},
        {QStringLiteral("above"), lines},
        {QStringLiteral("below"), after},
    };
}

// Lays the texts out row by row in two columns: text 3 gets row 3 / 2 = 1 and column 3 % 2 = 1. A
// cell's two pairs are its first and last row, then its first and last column, so each cell here
// covers one position.
RecognizedTable tableOf(const QStringList &texts, QStringList header = {}, QStringList footer = {},
                        QList<RecognizedTable::Position> unread = {})
{
    RecognizedTable table;
    for (qsizetype i = 0; i < texts.size(); ++i)
        table.cells.append({texts[i], {int(i / 2), int(i / 2)}, {int(i % 2), int(i % 2)}});
    table.header = std::move(header);
    table.footer = std::move(footer);
    table.unread = std::move(unread);
    return table;
}

const QStringList right = {QStringLiteral("Item"), QStringLiteral("Done"), QStringLiteral("1,200"), QStringLiteral("✗"),
                           QStringLiteral("Total"), QStringLiteral("✓")};

TEST(CopiedTableScore, LinesOutsideTheTableAreAllowedUpToThoseThePictureHas)
{
    struct Case {
        const char *what;
        int above;
        int below;
        QStringList header;
        QStringList footer;
        bool grid;
        int exact;
    };
    const QList<Case> cases = {
        {"no lines, none read", 0, 0, {}, {}, true, 6},
        {"a caption read as a line above", 1, 0, {QStringLiteral("line 0")}, {}, true, 6},
        {"a window's lines read above and below", 3, 2, {QStringLiteral("a"), QStringLiteral("b")},
         {QStringLiteral("c")}, true, 6},
        // A line the picture does not have is a row more, and every cell moves down.
        {"a line above a table alone", 0, 0, {QStringLiteral("junk")}, {}, false, 0},
        {"more lines above than the picture has", 1, 0, {QStringLiteral("a"), QStringLiteral("b")}, {}, false, 0},
        {"a line below where the picture has none", 1, 0, {}, {QStringLiteral("junk")}, false, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = scoreCopied(truthOf(c.above, c.below), QList<RecognizedTable>{tableOf(right, c.header, c.footer)},
                                   nullptr);
        // The count of cells comes from the truth, so it stays 6 however many lines were read
        // around the table.
        EXPECT_EQ(s.cells, 6);
        EXPECT_EQ(s.grid, c.grid);
        EXPECT_EQ(s.exact, c.exact);
        EXPECT_FALSE(s.refused);
    }
}

TEST(CopiedTableScore, NumbersAndMarksChangedWithoutACommentAreCounted)
{
    QStringList wrong = right;
    wrong[2] = QStringLiteral("1,280");
    wrong[3] = QStringLiteral("✓");
    const auto silent = scoreCopied(truthOf(0), QList<RecognizedTable>{tableOf(wrong)}, nullptr);
    EXPECT_EQ(silent.exact, 4);
    EXPECT_EQ(silent.silentNumbers, 1);
    EXPECT_EQ(silent.silentMarks, 1);
    EXPECT_TRUE(silent.grid);

    // Commented cells, counted in the sheet's positions below a line above the grid; the
    // right cell marked all the same is a mark that tells nothing.
    const auto commented = scoreCopied(
        truthOf(1), QList<RecognizedTable>{tableOf(wrong, {QStringLiteral("line 0")}, {}, {{1, 0}, {1, 1}, {2, 0}})},
        nullptr);
    // Unread positions are given as row and column of the table's own grid. {1, 0} is the wrong
    // 1,280 and {1, 1} the wrong mark, so neither is silent; {2, 0} is Total, read correctly, and
    // is the one in markedRight.
    EXPECT_EQ(commented.silentNumbers, 0);
    EXPECT_EQ(commented.silentMarks, 0);
    EXPECT_EQ(commented.marked, 3);
    EXPECT_EQ(commented.markedRight, 1);
}

TEST(CopiedTableScore, MergesAreComparedWithinTheGrid)
{
    QJsonObject truth = truthOf(1);
    truth[QStringLiteral("rows")] = QJsonArray{QJsonArray{QStringLiteral("Group"), QString()},
                                                QJsonArray{QStringLiteral("a"), QStringLiteral("b")}};
    truth[QStringLiteral("merges")] = QJsonArray{QStringLiteral("A1:B1")};
    RecognizedTable table;
    table.cells = {{QStringLiteral("Group"), {0, 0}, {0, 1}}, {QStringLiteral("a"), {1, 1}, {0, 0}},
                   {QStringLiteral("b"), {1, 1}, {1, 1}}};
    table.header = {QStringLiteral("line 0")};
    const auto s = scoreCopied(truth, QList<RecognizedTable>{table}, nullptr);
    EXPECT_TRUE(s.grid);
    // The merged Group counts once, though it covers two positions: Group, a and b make 3.
    EXPECT_EQ(s.exact, 3);

    // The same texts in the same places, but Group now covers one column with an empty cell beside
    // it. Only the merge is missing, and that alone loses the grid.
    table.cells = {{QStringLiteral("Group"), {0, 0}, {0, 0}}, {QString(), {0, 0}, {1, 1}},
                   {QStringLiteral("a"), {1, 1}, {0, 0}}, {QStringLiteral("b"), {1, 1}, {1, 1}}};
    EXPECT_FALSE(scoreCopied(truth, QList<RecognizedTable>{table}, nullptr).grid);
}

TEST(CopiedTableScore, ARefusalReadsNothingAndOfSeveralTablesTheBestIsScored)
{
    QStringList misreads;
    const auto refused = scoreCopied(truthOf(0), TableRecognitionError::of(TableRecognitionError::Kind::noTables), &misreads);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.exact, 0);
    // A refusal still counts the truth's six cells, so it scores 0 of 6 and not 0 of 0.
    EXPECT_EQ(refused.cells, 6);
    EXPECT_FALSE(refused.grid);
    EXPECT_EQ(misreads.size(), 1);

    // A window's box taken for a table of its own, beside the table read right.
    const auto several = scoreCopied(truthOf(0), QList<RecognizedTable>{tableOf({QStringLiteral("发送")}), tableOf(right)},
                                     nullptr);
    // The stray table comes first in the list, so six exact cells show that the choice goes by
    // score, not by order. The second table still costs the grid.
    EXPECT_FALSE(several.refused);
    EXPECT_EQ(several.extraTables, 1);
    EXPECT_EQ(several.exact, 6);
    EXPECT_FALSE(several.grid);
}

} // namespace
