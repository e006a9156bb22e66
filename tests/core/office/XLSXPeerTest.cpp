// Workbooks checked by the programs people open them with: unzip, python3-openpyxl
// and LibreOffice Calc.
#include "documents/MarkdownDocument.h"
#include "OfficePeers.h"
#include "office/XLSXWriter.h"
#include "styles/TableStyle.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives three sheets: heading, paragraph and list items together on one, although a table stands
// between them, then one for each table. The cells include an escaped pipe, an empty cell, a
// number with a trailing zero and text that looks like a formula.
const QString markdown = QStringLiteral(
    "# 报告 & Summary\n\n"
    "Intro with <angle> & ampersand.\n\n"
    "| 名称 | Value | Note |\n|:---|---:|:---:|\n| 苹果 | 3 | a\\|b |\n| Pear | 4.50 | |\n\n"
    "- one\n- two\n\n"
    "| x |\n|---|\n| =1+1 |\n");

// Returns one object per sheet, as printed by the script. If the output is not JSON the array is
// empty, so callers check the size before they index several sheets.
QJsonArray dump(const QString &path)
{
    const auto result = OfficePeers::pythonScript(QStringLiteral("dump_xlsx.py"), {path});
    EXPECT_TRUE(result.ok()) << result.err.toStdString();
    return QJsonDocument::fromJson(result.out).array();
}

// Builds one row of cells as a nested array, so an expected sheet can be written as a list of
// rows.
QJsonArray row(std::initializer_list<QJsonValue> values)
{
    return QJsonArray(values);
}

} // namespace

TEST(XLSXPeer, ArchiveIsAValidPackage)
{
    if (!OfficePeers::has(QStringLiteral("unzip")) || !QFile::exists(OfficePeers::python))
        GTEST_SKIP() << "unzip or python3 missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(OfficePeers::writeFile(path, XLSXWriter::workbook(markdown, std::nullopt, TableStyle())));
    // With -t unzip unpacks every entry in memory and compares checksums without writing files.
    const auto tested = OfficePeers::run(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_TRUE(tested.ok()) << tested.out.toStdString();
    EXPECT_TRUE(tested.out.contains("No errors detected"));
    const auto checked = OfficePeers::pythonScript(QStringLiteral("check_package.py"), {path});
    EXPECT_TRUE(checked.ok()) << checked.out.toStdString();
}

TEST(XLSXPeer, OpenpyxlReadsSheetsValuesMergesFillsAndBorders)
{
    if (!OfficePeers::pythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    // The border weight and colour chosen here are looked for in the header cell below, where the
    // colour comes back as FFAA0011, with the alpha byte in front.
    const TableStyle style(true, TableStyle::Weight::medium, QStringLiteral("AA0011"), true, true, false);
    ASSERT_TRUE(OfficePeers::writeFile(book, XLSXWriter::workbook(markdown, std::nullopt, style)));

    const QJsonArray sheets = dump(book);
    // Fatal, because the sheets are indexed from here on.
    ASSERT_EQ(sheets.size(), 3);
    const QJsonObject prose = sheets[0].toObject();
    EXPECT_EQ(prose["name"].toString(), QStringLiteral("正文"));
    // Every block and list item takes a row of its own in column A, without its Markdown marks;
    // list items get a bullet. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(prose["rows"].toArray(),
        (QJsonArray {row({"报告 & Summary"}), row({"Intro with <angle> & ampersand."}),
            row({"• one"}), row({"• two"})}));
    // The table style must not spill over to the prose sheet, so its first cell has no fill and no
    // border on any side.
    EXPECT_TRUE(prose["styles"].toObject()["A1"].toObject()["fill"].isNull());
    EXPECT_EQ(prose["styles"].toObject()["A1"].toObject()["border"].toArray(),
        (QJsonArray {QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()}));

    const QJsonObject table = sheets[1].toObject();
    EXPECT_EQ(table["name"].toString(), QStringLiteral("表格1"));
    // Numbers are kept as text, so 4.50 does not lose its zero. The escaped pipe becomes a plain
    // one inside the cell and starts no new column.
    EXPECT_EQ(table["rows"].toArray(),
        (QJsonArray {row({"名称", "Value", "Note"}), row({"苹果", "3", "a|b"}), row({"Pear", "4.50", ""})}));
    const QJsonObject header = table["styles"].toObject()["A1"].toObject();
    EXPECT_EQ(header["fill"].toString(), QStringLiteral("FFEEF3F3"));
    EXPECT_TRUE(header["bold"].toBool());
    EXPECT_EQ(header["border"].toArray(), (QJsonArray {"medium", "medium", "medium", "medium"}));
    EXPECT_EQ(header["borderColor"].toString(), QStringLiteral("FFAA0011"));
    // B2 is the first cell below the header in the Value column. Markdown aligns that column to
    // the right, yet the cell is centred, so the column marker does not decide the alignment here.
    const QJsonObject body = table["styles"].toObject()["B2"].toObject();
    EXPECT_TRUE(body["fill"].isNull());
    EXPECT_FALSE(body["bold"].toBool());
    EXPECT_EQ(body["horizontal"].toString(), QStringLiteral("center"));
    EXPECT_TRUE(body["wrap"].toBool());
    EXPECT_EQ(table["widths"].toObject()["A"].toDouble(), 8.0);

    // Formulas are never evaluated: "=1+1" stays text.
    EXPECT_EQ(sheets[2].toObject()["rows"].toArray(), (QJsonArray {row({"x"}), row({"=1+1"})}));

    // Recognised tables come with merged ranges; bad ones are left out.
    const QString merged = dir.filePath(QStringLiteral("merged.xlsx"));
    // The ranges are judged one by one in order. A1:B1 is kept, B1:B2 is dropped because it shares
    // B1 with it, zz is no range, and C1:C2 is still kept after the two bad ones.
    ASSERT_TRUE(OfficePeers::writeFile(merged,
        XLSXWriter::archive({{QStringLiteral("表格1"), {{"季度", "", "合计"}, {"Q1", "Q2", "9"}}, true}}, TableStyle(),
            {{"A1:B1", "B1:B2", "zz", "C1:C2"}})));
    const QJsonObject recognised = dump(merged)[0].toObject();
    EXPECT_EQ(recognised["merged"].toArray(), (QJsonArray {"A1:B1", "C1:C2"}));
}

TEST(XLSXPeer, LibreOfficeReadsTheSameCells)
{
    if (!OfficePeers::has(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.xlsx"));
    // Chosen for what CSV has to quote or fill: quotation marks, a line break inside a cell, and a
    // last row one cell shorter than the header.
    const QList<XLSXWriter::Sheet> sheets {
        {QStringLiteral("正文"), {{"报告 & Summary"}, {"say \"hi\", <b>"}, {"• one"}}, false},
        {QStringLiteral("表格1"), {{"名称", "Value", "Note"}, {"苹果", "3", "two\nlines"}, {"Pear", "=1+1"}}, true},
    };
    ASSERT_TRUE(OfficePeers::writeFile(book, XLSXWriter::archive(sheets, TableStyle())));
    // Every sheet to its own UTF-8 CSV file (the last option, -1).
    const auto converted = OfficePeers::soffice(
        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"), {book},
        dir.path());
    ASSERT_TRUE(converted.ok()) << converted.err.toStdString();
    // LibreOffice puts the sheet name after the book's name, so the sheet 正文 ends up in
    // book-正文.csv.
    auto csv = [&](const QString &sheet) {
        return QString::fromUtf8(OfficePeers::readFile(dir.filePath(QStringLiteral("book-") + sheet + QStringLiteral(".csv"))));
    };
    // CSV doubles the quotation marks inside a quoted cell.
    EXPECT_EQ(csv(QStringLiteral("正文")), QStringLiteral("报告 & Summary\n\"say \"\"hi\"\", <b>\"\n• one\n"));
    // The short row ends in a comma for its empty third cell. The formula-like text is exported as
    // written; had it been evaluated, a 2 would stand there.
    EXPECT_EQ(csv(QStringLiteral("表格1")), QStringLiteral("名称,Value,Note\n苹果,3,\"two\nlines\"\nPear,=1+1,\n"));
}

TEST(XLSXPeer, AWideMarkdownTableKeepsEveryCellUpToExcelsLastColumn)
{
    if (!OfficePeers::pythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // 20,000 columns: wider than a sheet holds (16,384), so the sheet ends at column XFD.
    const int columns = 20000;
    QStringList header, rule, first, second;
    // The content is worked out from the column number, counted from 1, so a cell that moved would
    // show a wrong value. Column 5000 alone has bold text and an escaped pipe, to check that cell
    // text is still parsed far from the start.
    for (int c = 1; c <= columns; ++c) {
        header.append(QStringLiteral("列%1").arg(c));
        rule.append(c % 3 == 0 ? QStringLiteral(":-:") : QStringLiteral("---"));
        first.append(QString::number(c * 7));
        second.append(c == 5000 ? QStringLiteral("**粗** a\\|b") : QStringLiteral("x%1").arg(c));
    }
    auto line = [](const QStringList &cells) -> QString {
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    };
    // The last line has no outer pipes and just two cells, but it still belongs to the table and
    // must be filled up to the full width.
    const QString markdown = QStringLiteral("# Wide\n\n") + line(header) + line(rule) + line(first) + line(second)
        + QStringLiteral("short | row\n");
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_TRUE(OfficePeers::writeFile(book, XLSXWriter::workbook(markdown, std::nullopt, TableStyle())));

    // The heading takes the first sheet, so the table is at index 1. Python counts cells from 0:
    // rows[1][9999] is column 10000 and holds 10000 * 7 = 70000, and index 16383 is the last
    // column, XFD.
    const auto read = OfficePeers::run(OfficePeers::python, {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[1]
rows = [list(r) for r in sheet.iter_rows(values_only=True)]
print(json.dumps({"name": sheet.title, "lengths": [len(r) for r in rows], "last": sheet.max_column,
                  "cells": [rows[0][0], rows[0][128], rows[0][16383], rows[1][9999], rows[2][4999], rows[2][16383],
                            rows[3][0], rows[3][1], rows[3][2]]}, ensure_ascii=False))
)"), book});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    const QJsonObject sheet = QJsonDocument::fromJson(read.out).object();
    EXPECT_EQ(sheet["name"].toString(), QStringLiteral("表格1"));
    EXPECT_EQ(sheet["last"].toInt(), 16384);
    EXPECT_EQ(sheet["lengths"].toArray(), (QJsonArray {16384, 16384, 16384, 16384}));
    // The final value is the third cell of the short row. It must be an empty string; a cell
    // without a value would come through JSON as null and fail.
    EXPECT_EQ(sheet["cells"].toArray(),
        (QJsonArray {"列1", "列129", "列16384", "70000", "粗 a|b", "x16384", "short", "row", ""}));
}

TEST(XLSXPeer, CommentsShowOnTheirCellsInOpenpyxlAndLibreOffice)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("notes.xlsx"));
    // Rows and columns of comments count from 0, so {1, 1} is B2 and {2, 0} is A3. Both are empty
    // cells, which must be able to carry a comment too.
    XLSXWriter::Sheet first{.name = QStringLiteral("表格1"), .rows = {{"季度", "收入"}, {"Q1", ""}, {"", "9"}}, .bordered = true};
    first.comments = {{1, 1, QStringLiteral("此格未能识别 <&>")}, {2, 0, QStringLiteral("second")},
                      {1, 1, QStringLiteral("a second note on one cell is left out")},
                      {-1, 0, QStringLiteral("outside")}};
    // A sheet without comments between two that have them, so the third sheet's comment would show
    // up in the wrong place if comments were matched to sheets by a running count.
    const XLSXWriter::Sheet plain{.name = QStringLiteral("表格2"), .rows = {{"a"}}, .bordered = true};
    XLSXWriter::Sheet third{.name = QStringLiteral("表格3"), .rows = {{"b", "c"}}, .bordered = true};
    third.comments = {{0, 1, QStringLiteral("third")}};
    // Merge ranges are given per sheet in order; the list may be shorter than the sheets, and here
    // it covers the first one.
    ASSERT_TRUE(OfficePeers::writeFile(book, XLSXWriter::archive({first, plain, third}, TableStyle(), {{"A1:B1"}})));

    // Each program is checked for separately, so those that are installed still do their part. The
    // skip for LibreOffice comes last for the same reason.
    if (OfficePeers::has(QStringLiteral("unzip")) && QFile::exists(OfficePeers::python)) {
        const auto checked = OfficePeers::pythonScript(QStringLiteral("check_package.py"), {book});
        EXPECT_TRUE(checked.ok()) << checked.out.toStdString();
    }
    if (OfficePeers::pythonHas(QStringLiteral("openpyxl"))) {
        const QJsonArray sheets = dump(book);
        ASSERT_EQ(sheets.size(), 3);
        EXPECT_EQ(sheets[0].toObject()["comments"].toObject(),
                  (QJsonObject{{"B2", QStringLiteral("此格未能识别 <&>")}, {"A3", "second"}}));
        EXPECT_EQ(sheets[0].toObject()["merged"].toArray(), QJsonArray{"A1:B1"});
        EXPECT_TRUE(sheets[1].toObject()["comments"].toObject().isEmpty());
        EXPECT_EQ(sheets[2].toObject()["comments"].toObject(), (QJsonObject{{"B1", "third"}}));
    }
    if (!OfficePeers::has(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    // LibreOffice's own format names each comment at its cell.
    const auto converted = OfficePeers::soffice(QStringLiteral("fods"), {book}, dir.path());
    ASSERT_TRUE(converted.ok()) << converted.err.toStdString();
    const QString fods = QString::fromUtf8(OfficePeers::readFile(dir.filePath(QStringLiteral("notes.fods"))));
    // Two comments from the first sheet and one from the third; the duplicate and the one at row
    // -1 would raise the count. A failure prints the length, not the whole document.
    EXPECT_EQ(fods.count(QStringLiteral("<office:annotation")), 3) << fods.size();
    // The flat format is XML, so the special characters are looked for in escaped form.
    EXPECT_TRUE(fods.contains(QStringLiteral("此格未能识别 &lt;&amp;&gt;")));
    EXPECT_TRUE(fods.contains(QStringLiteral(">third<")));
}
