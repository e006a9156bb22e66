// The one form recognised tables take: laid out as a spreadsheet (worksheet), refused
// whole when unsound, and written as a workbook that openpyxl reads back.
#include "../office/OfficePeers.h"
#include "styles/TableStyle.h"
#include "tables/RecognizedTable.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = TableRecognitionError::Kind;

// Ranges include both ends. A last row or column left at -1 means the cell ends where it starts,
// so cell("a", 2, 1) covers one position and cell("T", 0, 0, 1, 2) covers two rows by three
// columns. A negative start with no end given becomes both ends of its range, which the negative
// row and column cases rely on.
RecognizedCell cell(const QString &text, int row, int column, int lastRow = -1, int lastColumn = -1)
{
    return {text, {row, lastRow < 0 ? row : lastRow}, {column, lastColumn < 0 ? column : lastColumn}};
}

// Numbers the lines from 0, so lines(2, "h") gives "h0" and "h1". The count is what the line limit
// cases need; the texts just have to exist.
QStringList lines(int count, const QString &prefix)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(prefix + QString::number(i));
    return out;
}

} // namespace

TEST(RecognizedTable, LaysTablesOutAsASpreadsheetDoes)
{
    // The first three members of each table are its cells, header lines and footer lines. Header
    // and footer rows hold a single entry, while grid rows are padded with empty strings to the
    // full width. Merges use one-based sheet rows: with two header lines, a cell over grid rows 0
    // to 1 and columns 0 to 2 starts at sheet row 3 and becomes A3:C4.
    const struct Case {
        const char *what;
        RecognizedTable table;
        QList<QStringList> rows;
        QStringList merges;
    } cases[] = {
        {"one cell", {{cell("a", 0, 0)}, {}, {}, {}, 0}, {{"a"}}, {}},
        {"a cell over two rows and three columns keeps its text in its first position",
         {{cell("T", 0, 0, 1, 2)}, {}, {}, {}, 0}, {{"T", "", ""}, {"", "", ""}}, {"A1:C2"}},
        {"header lines push the grid and its merges down",
         {{cell("T", 0, 0, 1, 2)}, {"H1", "H2"}, {}, {}, 0}, {{"H1"}, {"H2"}, {"T", "", ""}, {"", "", ""}}, {"A3:C4"}},
        {"positions no cell covers are empty", {{cell("x", 5, 3)}, {}, {}, {}, 0},
         {{"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"", "", "", "x"}}, {}},
        {"footer lines follow the grid, a cell each", {{cell("a", 0, 0), cell("b", 0, 1)}, {}, {"F1", "F2"}, {}, 0},
         {{"a", "b"}, {"F1"}, {"F2"}}, {}},
        {"cells in any order; merges in the order of their cells",
         {{cell("d", 1, 1, 1, 2), cell("h", 0, 0, 1, 0), cell("m", 0, 1, 0, 2)}, {}, {}, {}, 0},
         {{"h", "m", ""}, {"", "d", ""}}, {"B2:C2", "A1:A2", "B1:C1"}},
    };
    for (const Case &c : cases) {
        const TableResult<RecognizedTable::Worksheet> sheet = c.table.worksheet();
        // ASSERT leaves the test here, so value() is not read from a refused table.
        ASSERT_TRUE(sheet.ok()) << c.what;
        EXPECT_EQ(sheet.value().rows, c.rows) << c.what;
        EXPECT_EQ(sheet.value().merges, c.merges) << c.what;
    }
}

TEST(RecognizedTable, RefusesUnsoundTablesWhole)
{
    // The cells all sit in row 99, yet the grid counts from row 0, so this table is 100 rows by
    // 1,000 columns, or 100,000 positions. Leaving rows 0 to 98 without cells does not make it
    // smaller.
    QList<RecognizedCell> wide;
    for (int column = 0; column < 1000; ++column)
        wide.append(cell(QString(), 99, column));
    // One more cell, in row 100, makes the grid 101 rows by 1,000 columns while each index stays
    // within its own limit, so the refusal comes from the size of the whole grid.
    QList<RecognizedCell> tooWide = wide;
    tooWide.append(cell(QString(), 100, 0));
    // Limits are tested in pairs, the last accepted value beside the first refused one. Header and
    // footer lines share one limit: 600 and 400 pass, 600 and 401 do not. In the shared position
    // case the first cell covers rows 0 to 1 and the second sits in row 1, and equal text does not
    // excuse the overlap. A table without cells gets its own error kind, even when it has a header
    // line.
    const struct Case {
        const char *what;
        RecognizedTable table;
        std::optional<Kind> error; // none: accepted
    } cases[] = {
        {"no cells, only header lines", {{}, {"title"}, {}, {}, 0}, Kind::noTables},
        {"last row 9999", {{cell("a", 9999, 0)}, {}, {}, {}, 0}, std::nullopt},
        {"row 10000", {{cell("a", 10000, 0)}, {}, {}, {}, 0}, Kind::invalidStructure},
        {"last column 999", {{cell("a", 0, 999)}, {}, {}, {}, 0}, std::nullopt},
        {"column 1000", {{cell("a", 0, 1000)}, {}, {}, {}, 0}, Kind::invalidStructure},
        {"a negative row", {{cell("a", -1, 0)}, {}, {}, {}, 0}, Kind::invalidStructure},
        {"a negative column", {{cell("a", 0, -1)}, {}, {}, {}, 0}, Kind::invalidStructure},
        {"a range upside down", {{{QStringLiteral("a"), {3, 2}, {0, 0}}}, {}, {}, {}, 0}, Kind::invalidStructure},
        {"100 rows of 1,000 columns", {wide, {}, {}, {}, 0}, std::nullopt},
        {"101 rows of 1,000 columns", {tooWide, {}, {}, {}, 0}, Kind::invalidStructure},
        {"two cells sharing a position, same text", {{cell("a", 0, 0, 1, 0), cell("a", 1, 0)}, {}, {}, {}, 0},
         Kind::invalidStructure},
        {"1,000 header and footer lines", {{cell("a", 0, 0)}, lines(600, "h"), lines(400, "f"), {}, 0}, std::nullopt},
        {"1,001 header and footer lines", {{cell("a", 0, 0)}, lines(600, "h"), lines(401, "f"), {}, 0},
         Kind::invalidStructure},
    };
    for (const Case &c : cases) {
        const TableResult<RecognizedTable::Worksheet> sheet = c.table.worksheet();
        // The kind is compared as well as the refusal, since an empty table and an unsound one
        // must stay distinguishable to callers.
        if (c.error) {
            ASSERT_FALSE(sheet.ok()) << c.what;
            EXPECT_EQ(sheet.error().kind, *c.error) << c.what;
        } else {
            EXPECT_TRUE(sheet.ok()) << c.what;
        }
    }
}

TEST(RecognizedTable, NamesColumnsAsSpreadsheetsDo)
{
    // The letters count without a zero digit, so Z is followed by AA. One and two letters cover 26
    // + 676 = 702 columns, which makes 701 ZZ and 702 AAA. Index 999 is the last column a table
    // may have: 999 - 702 = 297 = 11 * 26 + 11, giving A, L, L.
    const std::pair<int, const char *> cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {999, "ALL"}};
    for (const auto &[index, letters] : cases)
        EXPECT_EQ(RecognizedTable::column(index), QString::fromLatin1(letters)) << index;
}

TEST(RecognizedTable, WorkbookNeedsEveryTableSound)
{
    // Reused for each list below, so any refusal comes from the number of tables or from the table
    // placed beside it.
    const RecognizedTable sound{{cell("a", 0, 0)}, {}, {}, {}, 0};
    EXPECT_EQ(RecognizedTable::workbook({}, TableStyle()).error().kind, Kind::noTables);
    EXPECT_TRUE(RecognizedTable::workbook(QList<RecognizedTable>(100, sound), TableStyle()).ok());
    // The limit is 100 tables in one workbook; a list past it is refused even though each table in
    // it is sound.
    EXPECT_EQ(RecognizedTable::workbook(QList<RecognizedTable>(101, sound), TableStyle()).error().kind,
              Kind::invalidStructure);
    // The first cell covers columns 0 and 1 of row 0, and the second claims column 1 again.
    const RecognizedTable overlapping{{cell("a", 0, 0, 0, 1), cell("b", 0, 1)}, {}, {}, {}, 0};
    // The unsound table comes last, so two sound ones before it must not lead to a partial
    // workbook.
    EXPECT_EQ(RecognizedTable::workbook({sound, sound, overlapping}, TableStyle()).error().kind, Kind::invalidStructure);
    // The error kind is that of the failing table: one without cells reports noTables although a
    // sound table stands beside it.
    EXPECT_EQ(RecognizedTable::workbook({sound, RecognizedTable{}}, TableStyle()).error().kind, Kind::noTables);
}

TEST(RecognizedTable, OpenpyxlReadsTheSheetsCellsAndMergedRanges)
{
    // The check reads the workbook through a Python script, so it can run only where that module
    // is installed. GTEST_SKIP also leaves the test.
    if (!OfficePeers::pythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // The single header line moves the grid down one row, so the cell over grid rows 0 to 1 is
    // expected as A2:A3, and the heading over columns 1 to 2 as B2:C2.
    const RecognizedTable first{{cell("地区 Region", 0, 0, 1, 0), cell("2024 销售", 0, 1, 0, 2), cell("Q1", 1, 1),
                                 cell("Q2", 1, 2), cell("华东", 2, 0), cell("1,200", 2, 1), cell("1,350", 2, 2)},
                                {"季度报表"},
                                {"单位：万元"},
                                {},
                                0};
    // The grid is two by two, with no cell at row 1, column 1. The empty text at row 1, column 0
    // decides which note A2 gets, and the "y" decides the one for B1.
    RecognizedTable second{{cell("x", 0, 0), cell("y", 0, 1), cell("", 1, 0)}, {}, {}, {}, 0};
    // Cells with ink that could not be read carry a note saying so, cells read in doubt
    // one asking to check them; positions outside the grid none.
    second.unread = {{1, 0}, {7, 7}, {0, 1}};
    const TableResult<QByteArray> book = RecognizedTable::workbook({first, second}, TableStyle());
    ASSERT_TRUE(book.ok());
    QTemporaryDir dir;
    // The file lives in the temporary directory, which is removed when dir goes out of scope, so
    // everything that reads it must run before the test ends.
    const QString path = dir.filePath(QStringLiteral("tables.xlsx"));
    ASSERT_TRUE(OfficePeers::writeFile(path, book.value()));
    const auto read = OfficePeers::pythonScript(QStringLiteral("dump_xlsx.py"), {path});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    const QJsonArray sheets = QJsonDocument::fromJson(read.out).array();
    ASSERT_EQ(sheets.size(), 2);
    // Sheets are named by their place in the list, counting from 1.
    EXPECT_EQ(sheets[0][QStringLiteral("name")].toString(), QStringLiteral("表格1"));
    EXPECT_EQ(sheets[1][QStringLiteral("name")].toString(), QStringLiteral("表格2"));
    const QJsonArray rows = sheets[0][QStringLiteral("rows")].toArray();
    // A position hidden by a merge reads back as null when a value follows it, as A3 does before
    // "Q1"; the expected row 2 simply ends at its last value. Amounts such as "1,200" must come
    // back as strings, with their separator intact.
    EXPECT_EQ(rows, QJsonDocument::fromJson(R"([["季度报表"], ["地区 Region", "2024 销售"], [null, "Q1", "Q2"],
                                               ["华东", "1,200", "1,350"], ["单位：万元"]])").array());
    EXPECT_EQ(sheets[0][QStringLiteral("merged")].toArray(),
              QJsonDocument::fromJson(R"(["A2:A3", "B2:C2"])").array());
    EXPECT_TRUE(sheets[0][QStringLiteral("comments")].toObject().isEmpty());
    // The whole object is compared, so a note written for the position outside the grid, row 7 and
    // column 7, would fail here too.
    EXPECT_EQ(sheets[1][QStringLiteral("comments")].toObject(),
              (QJsonObject{{QStringLiteral("A2"), QStringLiteral("此格有文字但未能识别，请对照原图填写。")},
                           {QStringLiteral("B1"), QStringLiteral("此格已识别，但结果可能有误，请核对：对照原图检查这一格。")}}));
    // The counts are unread, doubted and unplaced, summed over the tables. The position outside
    // the grid is dropped and does not turn up in the third count.
    EXPECT_EQ(RecognizedTable::marks({first, second}), (RecognizedTable::Marks{1, 1, 0}));
}

TEST(RecognizedTable, TheHeaderRowsAreTheFirstAndThoseAGroupsHeadingStandsOver)
{
    // A heading spanning several columns in the first row makes the row under it a header row too,
    // whether or not its neighbours reach down. Spanning rows alone does not: the name over rows 0
    // to 2 leaves the count at 1. In the last case a second header row would use up both rows of
    // the table, so the count stays at 1.
    const struct Case {
        const char *what;
        QList<RecognizedCell> cells;
        int headerRows;
    } cases[] = {
        {"one header row", {cell("a", 0, 0), cell("b", 0, 1), cell("1", 1, 0), cell("2", 1, 1)}, 1},
        {"a group over the headings under it, the others reaching down beside them",
         {cell("地区", 0, 0, 1, 0), cell("销售", 0, 1, 0, 2), cell("Q1", 1, 1), cell("Q2", 1, 2), cell("华东", 2, 0),
          cell("1", 2, 1), cell("2", 2, 2)},
         2},
        {"a group whose neighbours do not reach down",
         {cell("地区", 0, 0), cell("销售", 0, 1, 0, 2), cell("", 1, 0), cell("Q1", 1, 1), cell("Q2", 1, 2),
          cell("华东", 2, 0), cell("1", 2, 1), cell("2", 2, 2)},
         2},
        // A first-column name down the body is no heading: nothing groups columns.
        {"a name down the body", {cell("华东", 0, 0, 2, 0), cell("a", 0, 1), cell("b", 1, 1), cell("c", 2, 1)}, 1},
        {"no row left for a body", {cell("销售", 0, 0, 0, 1), cell("Q1", 1, 0), cell("Q2", 1, 1)}, 1},
    };
    // value() is taken without asking ok() first, so each case added here must be a sound table.
    for (const Case &c : cases)
        EXPECT_EQ((RecognizedTable{c.cells, {}, {}, {}, 0}.worksheet().value().headerRows), c.headerRows) << c.what;
}

TEST(RecognizedTable, OpenpyxlAndLibreOfficeSeeTheHeaderStyledAndRowsOfSeveralLinesTall)
{
    if (!OfficePeers::pythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // On the sheet the caption is row 1, the header row 2, the body rows 3 and 4, and the note row
    // 5. The line break in B3 makes row 3 the tall one: 33 against 18 for a single line, so the
    // second line adds 15.
    const RecognizedTable table{{cell("项目", 0, 0), cell("2025年", 0, 1), cell("营业收入", 1, 0),
                                 cell("76,991,370\n（含税）", 1, 1), cell("毛利", 2, 0), cell("(4,510,141)", 2, 1)},
                                {"表 2 2025年度利润表（单位：元）"},
                                {"注：括号内为负数"},
                                {},
                                0};
    const TableResult<QByteArray> book = RecognizedTable::workbook({table}, TableStyle());
    ASSERT_TRUE(book.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("income.xlsx"));
    ASSERT_TRUE(OfficePeers::writeFile(path, book.value()));
    const auto read = OfficePeers::pythonScript(QStringLiteral("dump_xlsx.py"), {path});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    const QJsonObject sheet = QJsonDocument::fromJson(read.out).array()[0].toObject();
    const QJsonObject styles = sheet[QStringLiteral("styles")].toObject();
    // The header row bold and bordered; the caption and the note plain, without borders.
    for (const char *header : {"A2", "B2"})
        EXPECT_TRUE(styles[QLatin1String(header)][QStringLiteral("bold")].toBool()) << header;
    // Body cells differ from the header by weight but keep their borders; the first entry of the
    // border list stands for the rest here.
    for (const char *body : {"A3", "B3", "A4", "B4"}) {
        EXPECT_FALSE(styles[QLatin1String(body)][QStringLiteral("bold")].toBool()) << body;
        EXPECT_EQ(styles[QLatin1String(body)][QStringLiteral("border")].toArray()[0].toString(), QStringLiteral("thin"));
    }
    // The caption and the note each sit in one cell of column A, so wrapping would fold them to
    // that column's width.
    for (const char *line : {"A1", "A5"}) {
        EXPECT_FALSE(styles[QLatin1String(line)][QStringLiteral("bold")].toBool()) << line;
        EXPECT_TRUE(styles[QLatin1String(line)][QStringLiteral("border")].toArray()[0].isNull()) << line;
        EXPECT_FALSE(styles[QLatin1String(line)][QStringLiteral("wrap")].toBool()) << line;
    }
    // The row of two lines is given their height, every other a line's.
    EXPECT_EQ(sheet[QStringLiteral("heights")].toObject(),
              (QJsonObject{{QStringLiteral("1"), 18.0}, {QStringLiteral("2"), 18.0}, {QStringLiteral("3"), 33.0},
                           {QStringLiteral("4"), 18.0}, {QStringLiteral("5"), 18.0}}));

    // LibreOffice keeps that height when it opens and saves the workbook, and lays the
    // two lines out inside it.
    if (!OfficePeers::has(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    // The converted file keeps the name income.xlsx, so it needs a directory of its own to stay
    // apart from the workbook it was made from.
    const QString out = dir.filePath(QStringLiteral("calc"));
    ASSERT_TRUE(QDir().mkpath(out));
    const auto converted = OfficePeers::soffice(QStringLiteral("xlsx:Calc MS Excel 2007 XML"), {path}, out);
    ASSERT_TRUE(converted.ok()) << converted.err.toStdString();
    const auto again = OfficePeers::pythonScript(QStringLiteral("dump_xlsx.py"), {out + QStringLiteral("/income.xlsx")});
    ASSERT_TRUE(again.ok()) << again.err.toStdString();
    const QJsonObject saved = QJsonDocument::fromJson(again.out).array()[0].toObject();
    const QJsonObject heights = saved[QStringLiteral("heights")].toObject();
    // A missing key would read as 0.0 below and look like a wrong height, so its absence is
    // reported first, with all the heights found.
    ASSERT_TRUE(heights.contains(QStringLiteral("3"))) << QJsonDocument(heights).toJson().toStdString();
    // Lower bounds leave room for LibreOffice to adjust heights on saving. 30 is still well above
    // the 18 of a single line, so a row shrunk to one line would fail.
    EXPECT_GE(heights[QStringLiteral("3")].toDouble(), 30.0);
    EXPECT_GE(heights[QStringLiteral("4")].toDouble(), 16.0);
    EXPECT_TRUE(saved[QStringLiteral("styles")].toObject()[QStringLiteral("A2")][QStringLiteral("bold")].toBool());
    EXPECT_FALSE(saved[QStringLiteral("styles")].toObject()[QStringLiteral("A1")][QStringLiteral("bold")].toBool());
}

TEST(RecognizedTable, MarkedCellsKeepTheirPlaceBelowTheHeaderLinesAndSayWhetherAnythingWasRead)
{
    // The grid has three rows and two columns, and the title moves it down one row on the sheet.
    // The first cell covers rows 0 and 1 of column 0, so marks at either row belong to the same
    // cell.
    RecognizedTable table{{cell("", 0, 0, 1, 0), cell("b", 0, 1), cell("", 1, 1), cell(" ", 2, 0)}, {"title"}, {}, {}, 0};
    // Outside the grid, inside a merged cell (its comment goes on the cell's first
    // position, once), a cell with text, a cell of nothing but a space.
    table.unread = {{0, 0}, {1, 1}, {3, 0}, {-1, 0}, {1, 0}, {0, 1}, {2, 0}};
    const RecognizedTable::Worksheet sheet = table.worksheet().value();
    // Positions are in sheet rows, one below their grid rows. Marks (0, 0) and (1, 0) fall in the
    // merged cell and give (1, 0) once; (1, 1) gives (2, 1); the cell holding a space counts as
    // unread and gives (3, 0). Rows 3 and -1 lie outside and vanish.
    EXPECT_EQ(sheet.unread, (QList<RecognizedTable::Position>{{1, 0}, {2, 1}, {3, 0}}));
    // The mark on "b" lands here because that cell has text.
    EXPECT_EQ(sheet.doubted, (QList<RecognizedTable::Position>{{1, 1}}));
    table.unplaced = 2;
    // Each table adds 3 unread, 1 doubted and 2 unplaced, so two of them give 6, 2 and 4. Marks
    // are counted after merging and dropping, not from the seven entries given.
    EXPECT_EQ(RecognizedTable::marks({table, table}), (RecognizedTable::Marks{6, 2, 4}));
}
