#include "documents/DocumentParser.h"
#include "documents/MarkdownDocument.h"

#include <QMap>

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

    // The work is counted between blank lines: many stretches that each stay within it
    // keep their images, however many the whole text holds.
    MarkdownDocument stretches(QString(QStringLiteral("![[]()").repeated(5000) + QStringLiteral("\n\n")).repeated(10));
    EXPECT_FALSE(hasWarning(stretches, MarkdownDocument::imageMarkersKeptWarning));
}

namespace {

// "c1 | c2 | ... | cN" with the given cells put in place (1-based columns).
QString row(int columns, const QString &prefix, const QMap<int, QString> &special = {})
{
    QStringList cells;
    for (int c = 1; c <= columns; ++c)
        cells.append(special.value(c, prefix + QString::number(c)));
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString cellText(const TableCell &cell)
{
    QString text;
    for (const TextRun &run : cell)
        text += run.text;
    return text;
}

} // namespace

TEST(MarkdownRobustness, WideTablesKeepEveryCellAsTheTableExtensionReadsIt)
{
    // Rows of tables wider than the parser handles quickly are parsed cut and joined
    // again: every cell past the cut must come out as it would in one piece.
    const int columns = 300;
    QStringList rule;
    for (int c = 1; c <= columns; ++c)
        rule.append(c == 200 ? QStringLiteral(":-:") : c == columns ? QStringLiteral("--:") : QStringLiteral("---"));
    const QString table = row(columns, QStringLiteral("h")) + QLatin1Char('\n') + QLatin1Char('|')
        + rule.join(QLatin1Char('|')) + QStringLiteral("|\n")
        + row(columns, QStringLiteral("c"),
              {{150, QStringLiteral("**bold** and *it*")},
               {200, QStringLiteral("`x \\| y`")},
               {250, QStringLiteral("[ref link][ref]")},
               {299, QStringLiteral("a\\|b")},
               {300, QStringLiteral("ends in \\\\")}})
        + QLatin1Char('\n') + QStringLiteral("only | two\n") + row(columns + 10, QStringLiteral("long"))
        + QStringLiteral("\nlazy line\n");
    const QString references = QStringLiteral("\n[ref]: https://example.com/ref\n");

    for (const QString &prefix : {QString(), QStringLiteral("> ")}) {
        QString markdown;
        for (const QString &line : QString(table + references).split(QLatin1Char('\n')))
            markdown += (line.isEmpty() ? QString() : prefix) + line + QLatin1Char('\n');
        DocumentParser parser;
        const QList<DocumentBlock> top = parser.parse(markdown);
        // Header, delimiter and the two long rows were parsed cut, not as a whole.
        EXPECT_EQ(parser.cutLines(), 4) << prefix.toStdString();
        ASSERT_FALSE(top.isEmpty()) << prefix.toStdString();
        const DocumentBlock &block = prefix.isEmpty() ? top[0] : top[0].blocks.value(0);
        ASSERT_EQ(block.kind, DocumentBlock::Kind::table) << prefix.toStdString();
        const QList<TableRow> &rows = block.rows;
        ASSERT_EQ(rows.size(), 5) << prefix.toStdString();
        for (const TableRow &r : rows)
            EXPECT_EQ(r.size(), columns); // short rows padded, long rows cut, as the extension does
        EXPECT_EQ(cellText(rows[0][0]), QStringLiteral("h1"));
        EXPECT_EQ(cellText(rows[0][128]), QStringLiteral("h129"));
        EXPECT_EQ(cellText(rows[0][299]), QStringLiteral("h300"));
        EXPECT_EQ(cellText(rows[1][127]), QStringLiteral("c128"));
        EXPECT_EQ(cellText(rows[1][128]), QStringLiteral("c129"));
        const TableCell &styled = rows[1][149];
        ASSERT_EQ(styled.size(), 3);
        EXPECT_TRUE(styled[0].bold && styled[0].text == QStringLiteral("bold"));
        EXPECT_TRUE(styled[2].italic && styled[2].text == QStringLiteral("it"));
        ASSERT_EQ(rows[1][199].size(), 1);
        EXPECT_TRUE(rows[1][199][0].code);
        EXPECT_EQ(rows[1][199][0].text, QStringLiteral("x | y"));
        // A link whose definition is elsewhere in the text.
        ASSERT_EQ(rows[1][249].size(), 1);
        EXPECT_EQ(rows[1][249][0].link, QStringLiteral("https://example.com/ref"));
        EXPECT_EQ(cellText(rows[1][298]), QStringLiteral("a|b"));
        EXPECT_EQ(cellText(rows[1][299]), QStringLiteral("ends in \\"));
        EXPECT_EQ(cellText(rows[2][1]), QStringLiteral("two"));
        EXPECT_TRUE(rows[2][2].isEmpty());
        EXPECT_EQ(cellText(rows[3][299]), QStringLiteral("long300"));
        EXPECT_EQ(cellText(rows[4][0]), QStringLiteral("lazy line"));
        EXPECT_EQ(block.alignments.size(), columns);
        EXPECT_EQ(block.alignments.value(0), QStringLiteral("left"));
        EXPECT_EQ(block.alignments.value(199), QStringLiteral("center"));
        EXPECT_EQ(block.alignments.value(299), QStringLiteral("right"));
        // The made-up table that carried the cells past the cut is not in the document.
        EXPECT_EQ(tableCells(top), 5 * columns) << prefix.toStdString();
    }
}

TEST(MarkdownRobustness, WideRowsThatAreNoTableRowsKeepTheirText)
{
    const int columns = 200;
    const QString header = row(columns, QStringLiteral("h"));
    const QString rule = QStringLiteral("|-").repeated(columns) + QLatin1Char('|');
    const QString body = row(columns, QStringLiteral("b"));

    // Lines that only look like a wide table are parsed as they stand.
    const struct {
        const char *name;
        QString markdown;
    } noTables[] = {
        {"a wide table shown as code", QStringLiteral("```\n") + header + QLatin1Char('\n') + rule + QLatin1Char('\n')
                                           + body + QStringLiteral("\n```\n")},
        {"a header one cell wider than its delimiter row",
         header + QStringLiteral(" extra |\n") + rule + QLatin1Char('\n') + body + QLatin1Char('\n')},
    };
    for (const auto &c : noTables) {
        DocumentParser parser;
        const QList<DocumentBlock> blocks = parser.parse(c.markdown);
        EXPECT_EQ(tableCells(blocks), 0) << c.name;
        EXPECT_EQ(parser.cutLines(), 0) << c.name;
        const MarkdownDocument document(c.markdown);
        EXPECT_TRUE(document.plainText().contains(body.mid(2, body.size() - 4))) << c.name;
    }

    // A heading right after a wide table ends it and keeps all of its text.
    const MarkdownDocument heading(header + QLatin1Char('\n') + rule + QLatin1Char('\n') + body + QStringLiteral("\n# ")
                                   + body + QLatin1Char('\n'));
    ASSERT_EQ(heading.blocks().size(), 2);
    EXPECT_EQ(heading.blocks()[0].rows.size(), 2);
    EXPECT_EQ(heading.blocks()[0].rows[1].size(), columns);
    EXPECT_EQ(heading.blocks()[1].kind, DocumentBlock::Kind::heading);
    EXPECT_EQ(cellText(heading.blocks()[1].runs), body);

    // A long row under a narrow table is read cut, and is cut to the table's width as
    // always.
    DocumentParser parser;
    const QList<DocumentBlock> narrow = parser.parse(QStringLiteral("| a | b |\n|---|---|\n") + body + QLatin1Char('\n'));
    EXPECT_EQ(parser.cutLines(), 1);
    ASSERT_EQ(narrow.size(), 1);
    const QList<TableRow> expected{{{TextRun(QStringLiteral("a"))}, {TextRun(QStringLiteral("b"))}},
                                   {{TextRun(QStringLiteral("b1"))}, {TextRun(QStringLiteral("b2"))}}};
    EXPECT_EQ(narrow[0].rows, expected);
}

// Each step before parsing reads the text as the step before it left it. Here the
// table step inserts a line break, and the marker step after it must escape the marker
// that is really its forty-first, as it does on the text changed by the first step.
TEST(MarkdownRobustness, StepsAfterAChangedTextSeeItsNewLines)
{
    constexpr int columns = 40;
    QByteArray row = "|";
    for (int c = 0; c < columns; ++c)
        row += "a|";
    row += "\n";
    QByteArray delimiter = "|";
    for (int c = 0; c < columns; ++c)
        delimiter += "-|";
    delimiter += "\n";
    QByteArray text = row + delimiter + row.repeated(DocumentParser::maximumTableCells / columns + 10);
    text += "\n" + QByteArray("> ").repeated(DocumentParser::maximumMarkersPerLine + 5) + "deep\n";

    QByteArray stepByStep = text;
    ASSERT_TRUE(DocumentParser::limitTableCells(stepByStep, DocumentParser::maximumTableCells));
    ASSERT_TRUE(DocumentParser::limitLineNesting(stepByStep, DocumentParser::maximumMarkersPerLine));
    DocumentParser expected;
    DocumentParser parser;
    EXPECT_EQ(parser.parse(text), expected.parse(stepByStep));
    EXPECT_TRUE(parser.warnings().contains(QString::fromUtf8(MarkdownDocument::tableTruncatedWarning)));
    EXPECT_TRUE(parser.warnings().contains(QString::fromUtf8(MarkdownDocument::nestingFlattenedWarning)));
}
