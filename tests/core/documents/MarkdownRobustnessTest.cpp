#include "documents/DocumentParser.h"
#include "documents/MarkdownDocument.h"

#include <gtest/gtest.h>

// Hostile or merely unusual input must neither crash nor stall a conversion, and what
// the model cannot hold in full stays in the document as text.

namespace {

int nesting(const QList<DocumentBlock> &blocks)
{
    int deepest = 0;
    for (const DocumentBlock &b : blocks) {
        if (b.kind == DocumentBlock::Kind::quote)
            deepest = std::max(deepest, 1 + nesting(b.blocks));
        for (const ListEntry &e : b.items)
            deepest = std::max(deepest, 1 + nesting(e.blocks));
    }
    return deepest;
}

qsizetype tableCells(const QList<DocumentBlock> &blocks)
{
    qsizetype cells = 0;
    for (const DocumentBlock &b : blocks) {
        for (const TableRow &row : b.rows)
            cells += row.size();
        cells += tableCells(b.blocks);
        for (const ListEntry &e : b.items)
            cells += tableCells(e.blocks);
    }
    return cells;
}

bool hasWarning(const MarkdownDocument &d, const char *warning)
{
    return d.warnings().contains(QString::fromUtf8(warning));
}

} // namespace

TEST(MarkdownRobustness, DeepQuotesAndListsAreFlattenedBelowTheLimit)
{
    const QString inputs[] = {
        QString(100000, QLatin1Char('>')) + QStringLiteral(" deep"),
        QStringLiteral("- ").repeated(50000) + QStringLiteral("deep"),
        QStringLiteral("1. > ").repeated(30000) + QStringLiteral("deep"),
    };
    for (const QString &input : inputs) {
        MarkdownDocument document(input);
        EXPECT_LE(nesting(document.blocks()), DocumentParser::maximumNesting);
        EXPECT_TRUE(document.plainText().contains(QStringLiteral("deep")));
        EXPECT_TRUE(hasWarning(document, MarkdownDocument::nestingFlattenedWarning));
    }
}

TEST(MarkdownRobustness, FlattenedListItemsKeepTheirMarkersAndOrder)
{
    QString markdown;
    const int levels = DocumentParser::maximumNesting + 4;
    for (int i = 0; i < levels; ++i) {
        const QString indent(2 * i, QLatin1Char(' '));
        markdown += indent + QStringLiteral("- item %1\n").arg(i);
        if (i == levels - 2)
            markdown += indent + QStringLiteral("  1. numbered\n") + indent + QStringLiteral("  2. [x] done\n");
    }
    MarkdownDocument document(markdown);
    EXPECT_EQ(nesting(document.blocks()), DocumentParser::maximumNesting);
    const QString plain = document.plainText();
    qsizetype at = 0;
    for (int i = 0; i < levels; ++i) {
        const qsizetype found = plain.indexOf(QStringLiteral("• item %1").arg(i), at);
        ASSERT_GE(found, at) << i;
        at = found;
    }
    EXPECT_TRUE(plain.contains(QStringLiteral("1. numbered")));
    EXPECT_TRUE(plain.contains(QStringLiteral("☑ done")));
}

TEST(MarkdownRobustness, LazyLinesAfterADeepQuoteFinish)
{
    const QString input = QString(300000, QLatin1Char('>')) + QStringLiteral(" a\n") + QStringLiteral("b\n").repeated(300000);
    MarkdownDocument document(input);
    EXPECT_TRUE(document.plainText().endsWith(QStringLiteral("b b")));
    EXPECT_TRUE(hasWarning(document, MarkdownDocument::nestingFlattenedWarning));
}

TEST(MarkdownRobustness, DeepEmphasisIsWalkedWithoutRecursion)
{
    const int depth = 200000;
    MarkdownDocument document(QString(depth, QLatin1Char('*')) + QStringLiteral("a") + QString(depth, QLatin1Char('*')));
    ASSERT_EQ(document.blocks().size(), 1);
    const QList<TextRun> &runs = document.blocks()[0].runs;
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const TextRun &r) { return r.text == QLatin1String("a") && r.bold; }));
}

TEST(MarkdownRobustness, TablesThatWouldExplodeKeepWhatFits)
{
    // A wide header over many one-character lines: every line would be padded to the
    // header's width.
    const int columns = 2000;
    const int lines = 3000;
    QString markdown = QStringLiteral("|h").repeated(columns) + QStringLiteral("|\n") + QStringLiteral("|-").repeated(columns)
        + QStringLiteral("|\n");
    for (int i = 0; i < lines; ++i)
        markdown += QStringLiteral("r%1\n").arg(i);
    MarkdownDocument document(markdown);
    ASSERT_GE(document.blocks().size(), 2);
    const DocumentBlock &table = document.blocks()[0];
    ASSERT_EQ(table.kind, DocumentBlock::Kind::table);
    EXPECT_LE(tableCells(document.blocks()), DocumentParser::maximumTableCells);
    EXPECT_EQ(table.rows.size(), DocumentParser::maximumTableCells / columns);
    EXPECT_EQ(table.rows.last().size(), columns);
    EXPECT_EQ(table.rows[1][0], QList<TextRun>{TextRun(QStringLiteral("r0"))});
    // Every line is still in the document, in order.
    const QString plain = document.plainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("r98")));
    EXPECT_TRUE(plain.contains(QStringLiteral("r99 r100")));
    EXPECT_TRUE(plain.endsWith(QStringLiteral("r%1").arg(lines - 1)));
    EXPECT_TRUE(hasWarning(document, MarkdownDocument::tableTruncatedWarning));

    // A header that alone passes the limit does not become a table at all.
    MarkdownDocument wide(QStringLiteral("|a").repeated(300000) + QStringLiteral("|\n") + QStringLiteral("|-").repeated(300000)
                          + QStringLiteral("|\nx\n"));
    EXPECT_EQ(tableCells(wide.blocks()), 0);
    EXPECT_TRUE(hasWarning(wide, MarkdownDocument::tableTruncatedWarning));

    // Ordinary tables are untouched.
    MarkdownDocument small(QStringLiteral("|a|b|\n|-|-|\n") + QStringLiteral("|1|2|\n").repeated(1000));
    EXPECT_EQ(tableCells(small.blocks()), 2002);
    EXPECT_TRUE(small.warnings().isEmpty());
}

TEST(MarkdownRobustness, TablesInsideQuotesAndListsCountToo)
{
    const int columns = 1000;
    const QString header = QStringLiteral("|h").repeated(columns) + QStringLiteral("|\n");
    const QString rule = QStringLiteral("|-").repeated(columns) + QStringLiteral("|\n");
    for (const QString &prefix : {QStringLiteral("> "), QStringLiteral("* "), QStringLiteral("12. ")}) {
        const QString continuation = prefix.startsWith(QLatin1Char('>')) ? prefix : QString(prefix.size(), QLatin1Char(' '));
        QString markdown = prefix + header + continuation + rule;
        for (int i = 0; i < 1000; ++i)
            markdown += continuation + QStringLiteral("x\n");
        MarkdownDocument document(markdown);
        EXPECT_LE(tableCells(document.blocks()), DocumentParser::maximumTableCells) << prefix.toStdString();
        EXPECT_GT(tableCells(document.blocks()), 0) << prefix.toStdString();
    }
}

TEST(MarkdownRobustness, ManyUnclosedImageOpenersStayText)
{
    MarkdownDocument document(QStringLiteral("![[]()").repeated(100000));
    EXPECT_TRUE(document.plainText().startsWith(QStringLiteral("![![![![")));
    EXPECT_TRUE(hasWarning(document, MarkdownDocument::imageMarkersKeptWarning));

    // Images in ordinary numbers are still images.
    MarkdownDocument ordinary(QStringLiteral("![a](x.png) [b](https://e.com) ").repeated(500));
    EXPECT_FALSE(hasWarning(ordinary, MarkdownDocument::imageMarkersKeptWarning));
    EXPECT_TRUE(hasWarning(ordinary, MarkdownDocument::imageWarning));
}
