/*
 * Checks the spreadsheet writer from the outside: sheets go in, the finished package is opened
 * again with ZipReader, and its XML parts are parsed back into short strings to compare.
 * XLSXWriter::sheets() turns a document into named rows, archive() turns such sheets and a
 * TableStyle into package bytes, and workbook() goes from text to bytes in one call. The style
 * numbers in the expected cells are indexes into the style sheet: 0 or 1 for plain text, 3 for a
 * table's body, 4 for its header. One test installs another interface language and has to put the
 * first one back.
 */
#include "documents/MarkdownDocument.h"
#include "office/MindmapOutlineBuilder.h"
#include "office/XLSXWriter.h"
#include "office/ZipReader.h"
#include "settings/Localization.h"
#include "styles/TableStyle.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString part(const QByteArray &package, const QString &name)
{
    // An entry that cannot be read becomes an empty string, so a missing part shows up as a failed
    // comparison in the caller instead of a crash here.
    ZipReader reader;
    EXPECT_TRUE(reader.openData(package));
    return QString::fromUtf8(reader.read(name, 1 << 28).value_or(QByteArray()));
}

QStringList entries(const QByteArray &package)
{
    ZipReader reader;
    EXPECT_TRUE(reader.openData(package));
    return reader.entryNames();
}

QStringList sheetNames(const QList<XLSXWriter::Sheet> &sheets)
{
    QStringList names;
    for (const auto &s : sheets)
        names.append(s.name);
    return names;
}

// Every <c> of a worksheet as "ref|style|text".
QStringList cells(const QString &worksheet)
{
    QStringList out;
    QXmlStreamReader xml(worksheet);
    // Collects one cell at a time: the start tag sets the reference and style, text elements
    // inside add to it, and the end tag stores it. A cell without text therefore still appears, as
    // in "A3|4|".
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1StringView("c"))
            current = xml.attributes().value("r").toString() + QLatin1Char('|') + xml.attributes().value("s").toString() + QLatin1Char('|');
        else if (xml.isStartElement() && xml.name() == QLatin1StringView("t"))
            current += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == QLatin1StringView("c"))
            out.append(current);
    }
    // A parse error also makes atEnd() true and ends the loop, so without this check a malformed
    // worksheet would look like one with fewer cells.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

QStringList attributeValues(const QString &xmlText, const QString &element, const QString &attribute)
{
    QStringList out;
    QXmlStreamReader xml(xmlText);
    while (!xml.atEnd()) {
        xml.readNext();
        // An element that lacks the attribute adds an empty string, which keeps one entry per
        // element. The border test relies on this to see a side without a style.
        if (xml.isStartElement() && xml.name() == element)
            out.append(xml.attributes().value(attribute).toString());
    }
    return out;
}

const TableStyle standardTable;

} // namespace

// Column names have no zero digit, so the lengths change at odd places: 26 single letters give 0
// to 25, the 676 pairs give 26 to 701, and 702 starts the triples. XFD, index 16383, is the last
// column Excel has.
TEST(XLSXWriter, ColumnNamesAndDisplayWidth)
{
    struct Case { qsizetype index; const char *name; };
    for (const Case &c : {Case {0, "A"}, Case {25, "Z"}, Case {26, "AA"}, Case {27, "AB"}, Case {701, "ZZ"},
             Case {702, "AAA"}, Case {16383, "XFD"}})
        EXPECT_EQ(XLSXWriter::columnName(c.index), QLatin1StringView(c.name)) << c.index;
    EXPECT_EQ(XLSXWriter::displayWidth(u"abc"), 3);
    // Wide characters count as two columns: two of them and two letters give 2 * 2 + 2 = 6.
    EXPECT_EQ(XLSXWriter::displayWidth(u"表格ab"), 6);
    EXPECT_EQ(XLSXWriter::displayWidth(QString::fromUtf8("\xF0\x9F\x98\x80")), 2); // one code point, not two
}

// Text outside tables is gathered in a single sheet that comes first, even when the document opens
// with a table. Tables follow, numbered in the order they are met. A document of tables alone gets
// no text sheet, yet an empty one does, since a workbook needs a sheet.
TEST(XLSXWriter, SheetsOfADocument)
{
    struct Case { QString markdown; QStringList names; };
    const QString table1 = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n");
    const QString table2 = QStringLiteral("| x |\n|---|\n| y |\n");
    const Case cases[] = {
        {table1 + QStringLiteral("\nSome prose.\n\n") + table2, {"正文", "表格1", "表格2"}},
        {table1 + QStringLiteral("\n") + table2, {"表格1", "表格2"}},
        {QStringLiteral("a\n\nb\n"), {"正文"}},
        {QString(), {"正文"}},
        // A table inside a list item counts as soon as the walk meets it.
        {QStringLiteral("- item\n\n  | n |\n  |---|\n  | 1 |\n\n") + table1, {"正文", "表格1", "表格2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sheetNames(XLSXWriter::sheets(MarkdownDocument(c.markdown))), c.names) << c.markdown.toStdString();

    // The empty document gives one row holding one empty cell, not an empty list of rows.
    const auto empty = XLSXWriter::sheets(MarkdownDocument(QString()));
    EXPECT_EQ(empty.first().rows, (QList<QStringList> {{QString()}}));
    EXPECT_FALSE(empty.first().bordered);

    // The header is simply the first row, and the Markdown delimiter line leaves no row behind.
    const auto tables = XLSXWriter::sheets(MarkdownDocument(table1 + QStringLiteral("\n") + table2));
    EXPECT_EQ(tables[0].rows, (QList<QStringList> {{"a", "b"}, {"1", "2"}}));
    EXPECT_TRUE(tables[0].bordered);
}

// The names the program gives sheets, pictures and tables are in the interface language:
// the English interface named its sheets "正文" and "表格1".
TEST(XLSXWriter, NamesFollowTheInterfaceLanguage)
{
    // The first picture has no alternative text and so takes the translated word for a picture,
    // while the second keeps its own. The second table has an empty header, which forces the mind
    // map to use a translated name for its topic.
    const QString markdown = QStringLiteral("Prose ![](x.png) and ![a chart](y.png)\n\n| a |\n|---|\n| 1 |\n\n|  |\n|---|\n| 2 |\n");
    const struct {
        const char *language;
        QStringList sheets;
        QString prose;
        QString topic; // the mind map's node of a table without a header
    } cases[] = {
        {"zh-Hans", {"正文", "表格1", "表格2"}, QStringLiteral("Prose [图片：图片] and [图片：a chart]"), QStringLiteral("表格")},
        {"en", {"Body", "Table 1", "Table 2"}, QStringLiteral("Prose [Image: Image] and [Image: a chart]"), QStringLiteral("Table")},
    };
    // The destructor restores the language however the test ends, including by an exception.
    // Otherwise the tests that run afterwards and expect the Chinese names would fail.
    struct LanguageBack {
        ~LanguageBack() { Localization::install(Localization::sourceLanguage); }
    } back;
    for (const auto &c : cases) {
        // The language has to be installed before the document is parsed and walked, because the
        // names are compared in the results of those steps.
        Localization::install(QString::fromLatin1(c.language));
        const MarkdownDocument document(markdown);
        const QList<XLSXWriter::Sheet> sheets = XLSXWriter::sheets(document);
        EXPECT_EQ(sheetNames(sheets), c.sheets) << c.language;
        // value() yields an empty default for an index out of range, so a missing row fails the
        // comparison instead of stopping the whole run.
        EXPECT_EQ(sheets.value(0).rows.value(0).value(0), c.prose) << c.language;
        QStringList titles;
        // The lambda calls itself, which it can do through a std::function variable captured by
        // reference. An auto variable could not be named in its own initializer.
        const std::function<void(const MindNode &)> collect = [&](const MindNode &node) {
            titles << node.title;
            for (const MindNode &child : node.children)
                collect(child);
        };
        collect(MindmapOutlineBuilder::mindmap(document, QStringLiteral("root")));
        EXPECT_TRUE(titles.contains(c.topic)) << c.language << ": " << titles.join(u'|').toStdString();
    }
}

// Each block becomes one-cell rows. Ordered items keep the number the list starts from, a checkbox
// takes the place of the bullet, and nesting adds no indent. The quote sign, the blank lines at
// both ends of the code block and the horizontal rule leave nothing behind, so twelve rows remain.
TEST(XLSXWriter, ProseRowsCarryListMarkers)
{
    const QString markdown = QStringLiteral("# Title\n\nPara with **bold**\n\n3. three\n4. four\n5. five\n\n"
                                            "- [x] done\n- [ ] open\n- bullet\n  - nested\n\n> quoted\n\n"
                                            "```\n\ncode 1\ncode 2\n\n```\n\n---\n");
    const auto sheets = XLSXWriter::sheets(MarkdownDocument(markdown));
    // ASSERT rather than EXPECT, as sheets[0] is read below and must exist.
    ASSERT_EQ(sheets.size(), 1);
    const QList<QStringList> expected {{"Title"}, {"Para with bold"}, {"3. three"}, {"4. four"}, {"5. five"},
        {"☑ done"}, {"☐ open"}, {"• bullet"}, {"• nested"}, {"quoted"}, {"code 1"}, {"code 2"}};
    EXPECT_EQ(sheets[0].rows, expected);
}

TEST(XLSXWriter, WorkbookFallsBackToTheExtractedTable)
{
    // With nullopt as the second argument the rows come from the text itself: tabs separate cells
    // and line breaks separate rows. The first row gets the header style 4, the second the body
    // style 3. The age 36 is found in a text element, so it is stored as text and not as a number.
    const QByteArray tsv = XLSXWriter::workbook(QStringLiteral("name\tage\nAda\t36\n"), std::nullopt, standardTable);
    EXPECT_EQ(attributeValues(part(tsv, QStringLiteral("xl/workbook.xml")), QStringLiteral("sheet"), QStringLiteral("name")),
        QStringList {"表格1"});
    EXPECT_EQ(cells(part(tsv, QStringLiteral("xl/worksheets/sheet1.xml"))),
        (QStringList {"A1|4|name", "B1|4|age", "A2|3|Ada", "B2|3|36"}));

    // Text without tabs is not taken for a table and lands in a plain cell.
    const QByteArray prose = XLSXWriter::workbook(QStringLiteral("just words"), std::nullopt, standardTable);
    EXPECT_EQ(cells(part(prose, QStringLiteral("xl/worksheets/sheet1.xml"))), QStringList {"A1|0|just words"});
}

TEST(XLSXWriter, PackageLayoutAndNames)
{
    // Six characters and 40 more make 46, which is over the 31 Excel allows in a sheet name. The
    // cut keeps the first six and 25 of the x's. It counts characters before escaping, so the
    // ampersand costs one place although it is written as five.
    const QString longName = QStringLiteral("A & B ") + QString(40, QLatin1Char('x'));
    const QByteArray package = XLSXWriter::archive({{longName, {{"v"}}, true}, {QStringLiteral("正文"), {{"p"}}, false}},
        standardTable);
    // The list is compared in order, so this also fixes the sequence of the entries in the
    // package, with the content types first.
    EXPECT_EQ(entries(package),
        (QStringList {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
            "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
    const QString workbook = part(package, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"A &amp; B xxxxxxxxxxxxxxxxxxxxxxxxx\"")));
    EXPECT_EQ(attributeValues(workbook, QStringLiteral("sheet"), QStringLiteral("name"))[0].size(), 31);
    const QString relationships = part(package, QStringLiteral("xl/_rels/workbook.xml.rels"));
    // Sheets take the first relationship ids and the style sheet the one after them, which is rId3
    // for two sheets. Adding a sheet therefore moves the id of the styles.
    EXPECT_EQ(attributeValues(relationships, QStringLiteral("Relationship"), QStringLiteral("Target")),
        (QStringList {"worksheets/sheet1.xml", "worksheets/sheet2.xml", "styles.xml"}));
    EXPECT_EQ(attributeValues(relationships, QStringLiteral("Relationship"), QStringLiteral("Id")).last(), "rId3");
    // The same input must give the same bytes. A random id written into the package would break
    // this.
    EXPECT_TRUE(package == XLSXWriter::archive({{longName, {{"v"}}, true}, {QStringLiteral("正文"), {{"p"}}, false}},
        standardTable));

    // A name whose 31st character is an emoji is cut before it, not inside it.
    const QString emojiName = QString(30, QLatin1Char('n')) + QString::fromUtf8("\xF0\x9F\x98\x80");
    // The name is 30 letters and a surrogate pair, 32 UTF-16 units in all. Cutting at 31 would
    // keep half of the pair, so the result has to stop at 30.
    const QString cut = attributeValues(part(XLSXWriter::archive({{emojiName, {{"v"}}, true}}, standardTable),
                                            QStringLiteral("xl/workbook.xml")),
        QStringLiteral("sheet"), QStringLiteral("name"))[0];
    EXPECT_EQ(cut, QString(30, QLatin1Char('n')));

    // No sheets at all still makes a workbook.
    EXPECT_TRUE(part(XLSXWriter::archive({}, standardTable), QStringLiteral("xl/workbook.xml")).contains(u"正文"));
}

TEST(XLSXWriter, StyleSheetFollowsTheTableStyle)
{
    // headerXf is the start of the header's format record, to which the test adds the part that
    // does not vary. proseFormat is the style index expected on the text sheet.
    struct Case { TableStyle style; QStringList borderStyles; QString headerXf; QString proseFormat; };
    const Case cases[] = {
        {TableStyle(true, TableStyle::Weight::medium, QStringLiteral("aa0011"), true, true, false),
            {"medium", "medium", "medium", "medium"},
            "numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\"", "0"},
        {TableStyle(false, TableStyle::Weight::thick, QStringLiteral("404040"), false, false, true),
            {"", "", "", ""}, "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"", "0"},
        {TableStyle(true, TableStyle::Weight::thin, QStringLiteral("404040"), true, false, true),
            {"thin", "thin", "thin", "thin"}, "numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"1\"", "1"},
    };
    for (const Case &c : cases) {
        const QByteArray package = XLSXWriter::archive({{QStringLiteral("正文"), {{"p"}}, false},
                                                           {QStringLiteral("表格1"), {{"h"}, {"b"}}, true}},
            c.style);
        const QString styles = part(package, QStringLiteral("xl/styles.xml"));
        // The style sheet holds two border records. The first is the empty one for cells without a
        // frame, the second follows the table style, which is why index 1 is compared.
        const QStringList lefts = attributeValues(styles, QStringLiteral("left"), QStringLiteral("style"));
        ASSERT_EQ(lefts.size(), 2);
        EXPECT_EQ(lefts[1], c.borderStyles[0]);
        // The number of format records does not depend on the style. Cells refer to them by
        // position, so a record left out for some style would shift the indexes after it.
        EXPECT_EQ(attributeValues(styles, QStringLiteral("xf"), QStringLiteral("fontId")).size(), 6);
        EXPECT_TRUE(styles.contains(c.headerXf + QStringLiteral(" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" "
                                                               "applyBorder=\"1\" applyAlignment=\"1\"><alignment "
                                                               "horizontal=\"center\" vertical=\"center\" wrapText=\"1\"/>")))
            << styles.toStdString();
        // Colours are written with an alpha byte in front, hence the FF. With borders off, both
        // border records have to be empty.
        if (c.style.borders)
            EXPECT_TRUE(styles.contains(QStringLiteral("<color rgb=\"FF") + c.style.colorHex + QStringLiteral("\"/>")));
        else
            EXPECT_TRUE(styles.contains(u"<border><left/><right/><top/><bottom/><diagonal/></border><border><left/><right/><top/><bottom/><diagonal/></border>"));
        EXPECT_EQ(cells(part(package, QStringLiteral("xl/worksheets/sheet1.xml"))),
            QStringList {QStringLiteral("A1|") + c.proseFormat + QStringLiteral("|p")});
        // The indexes 4 and 3 are expected for all three styles: a different look changes the
        // records in the style sheet, not the references in the cells.
        EXPECT_EQ(cells(part(package, QStringLiteral("xl/worksheets/sheet2.xml"))), (QStringList {"A1|4|h", "A2|3|b"}));
    }
    // A colour assigned past the constructor does not reach the part unchecked.
    TableStyle odd;
    // A quotation mark in the value would end the XML attribute early. Something that is not a hex
    // colour is replaced by 404040 when the part is written.
    odd.colorHex = QStringLiteral("\"/><x");
    EXPECT_TRUE(part(XLSXWriter::archive({{QStringLiteral("s"), {{"v"}}, true}}, odd), QStringLiteral("xl/styles.xml"))
                    .contains(u"rgb=\"FF404040\""));
}

// A column is as wide as its widest line plus 4, at least 8, and at most 60 in a table or 100 for
// prose. Thus "abc" gives 3 + 4 = 7 and is raised to 8, ten wide characters give 20 + 4 = 24, and
// 200 letters hit the limit. In text with line breaks the longest line counts, not the sum.
TEST(XLSXWriter, ColumnWidthsFollowTheWidestLine)
{
    struct Case { QString text; bool bordered; QString width; };
    const Case cases[] = {
        {QStringLiteral("abc"), true, "8.0"},
        {QStringLiteral("一二三四五六七八九十"), true, "24.0"},
        {QStringLiteral("short\n") + QString(20, QLatin1Char('w')) + QStringLiteral("\nshort"), true, "24.0"},
        {QString(200, QLatin1Char('w')), true, "60.0"},
        {QString(200, QLatin1Char('w')), false, "100.0"},
    };
    for (const Case &c : cases) {
        const QString sheet = part(XLSXWriter::archive({{QStringLiteral("s"), {{c.text}}, c.bordered}}, standardTable),
            QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_EQ(attributeValues(sheet, QStringLiteral("col"), QStringLiteral("width")), QStringList {c.width})
            << c.text.toStdString();
    }
    // The longest row decides the number of columns. Shorter rows are not filled up with cells,
    // and an empty row is still written so that the row numbers stay in step.
    const QString ragged = part(XLSXWriter::archive({{QStringLiteral("s"), {{"a"}, {"b", "c", "d"}, {}}, true}}, standardTable),
        QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(attributeValues(ragged, QStringLiteral("col"), QStringLiteral("min")), (QStringList {"1", "2", "3"}));
    EXPECT_EQ(cells(ragged), (QStringList {"A1|4|a", "A2|3|b", "B2|3|c", "C2|3|d"}));
    EXPECT_TRUE(ragged.contains(u"<row r=\"3\" ht=\"18.00\" customHeight=\"1\"></row>"));
    // A row without cells has no columns, and the column list must then be left out, since the
    // file format does not allow an empty one.
    EXPECT_FALSE(part(XLSXWriter::archive({{QStringLiteral("s"), {{}}, true}}, standardTable),
        QStringLiteral("xl/worksheets/sheet1.xml")).contains(u"<cols>"));
}

TEST(XLSXWriter, ATableSheetStylesItsCaptionHeaderBodyAndNotesApart)
{
    // A caption line, two header rows, a body row, a note: the header style on the header
    // rows only, the lines in the plain style, and a long caption leaves the widths alone.
    XLSXWriter::Sheet sheet{.name = QStringLiteral("表格1"),
                            .rows = {{QStringLiteral("表 2 2025年度利润表（单位：元）这一行很长很长很长很长")},
                                     {"项目", "金额"},
                                     {"", "2025年"},
                                     {"营业收入", "76,991,370"},
                                     {"单位：元"}},
                            .bordered = true,
                            .linesAbove = 1,
                            .headerRows = 2,
                            .linesBelow = 1};
    const QString xml = part(XLSXWriter::archive({sheet}, standardTable), QStringLiteral("xl/worksheets/sheet1.xml"));
    // Row 1 is the line above, rows 2 and 3 are the header, row 4 the body and row 5 the line
    // below. The empty cell A3 is written too, so that the header style covers it.
    EXPECT_EQ(cells(xml), (QStringList{"A1|0|表 2 2025年度利润表（单位：元）这一行很长很长很长很长", "A2|4|项目", "B2|4|金额",
                                       "A3|4|", "B3|4|2025年", "A4|3|营业收入", "B4|3|76,991,370", "A5|0|单位：元"}));
    // Only the table's own rows count here: the four wide characters in A4 give 8 + 4 = 12 and the
    // ten characters in B4 give 10 + 4 = 14.
    EXPECT_EQ(attributeValues(xml, QStringLiteral("col"), QStringLiteral("width")), (QStringList{"12.0", "14.0"}));

    // Counts past the rows are held to them; a sheet of lines alone sizes its columns by them.
    sheet.linesAbove = 9;
    // Nine lines above are asked for, but there are five rows.
    EXPECT_EQ(cells(part(XLSXWriter::archive({sheet}, standardTable), QStringLiteral("xl/worksheets/sheet1.xml"))).first(),
              QStringLiteral("A1|0|表 2 2025年度利润表（单位：元）这一行很长很长很长很长"));
    sheet.linesAbove = 0;
    sheet.headerRows = 0;
    sheet.linesBelow = -3;
    // With no lines above and no header rows, the second row is an ordinary body row, and the
    // negative count below does not disturb it. Row 1 has a single cell, so position 1 in the list
    // is A2.
    EXPECT_EQ(cells(part(XLSXWriter::archive({sheet}, standardTable), QStringLiteral("xl/worksheets/sheet1.xml"))).mid(1, 1),
              QStringList{"A2|3|项目"});
}

TEST(XLSXWriter, RowsOfATableAreAsTallAsTheirCellsLines)
{
    // The row heights given (row number, points) for one table's rows: 18 points a row of
    // one line, 15 more for each line more.
    const QString wide = QString(120, QLatin1Char('w'));
    // The heights follow 18 + 15 * (lines - 1), so two lines give 33 and three give 48. In the
    // case merged down two rows, the first row holds one of the four lines and the last takes the
    // other three, again 48.
    const struct Case {
        const char *what;
        QList<QStringList> rows;
        // Passed to archive() as the list for its first sheet. A merged cell is measured against
        // the joined width: 60 + 54 = 114 is less than 120, so the line needs a second row of
        // text.
        QStringList merges;
        QStringList heights;
    } cases[] = {
        {"one line each", {{"a", "b"}, {"毛利", "d"}, {}}, {}, {"1|18.00", "2|18.00", "3|18.00"}},
        {"two lines in one cell", {{"a", "b"}, {"first\nsecond", "d"}}, {}, {"1|18.00", "2|33.00"}},
        {"a CR LF is one break", {{"a", "b"}, {"first\r\nsecond", "d"}}, {}, {"1|18.00", "2|33.00"}},
        {"three lines in a header", {{"a\nb\nc", "x"}, {"c", "d"}}, {}, {"1|48.00", "2|18.00"}},
        // 120 letters in a column of 60: wrapped into three lines.
        {"a line wider than its column", {{"h"}, {wide}}, {}, {"1|18.00", "2|48.00"}},
        // Merged across columns of 60 and 54, the same line takes two.
        {"a line as wide as two columns", {{"h", QString(50, QLatin1Char('x'))}, {wide, ""}}, {"A2:B2"},
         {"1|18.00", "2|33.00"}},
        // Four lines over two rows of one line: the last row takes the rest.
        {"a merged cell down two rows", {{"1\n2\n3\n4", "x"}, {"", "y"}}, {"A1:A2"}, {"1|18.00", "2|48.00"}},
    };
    for (const Case &c : cases) {
        const QByteArray package =
            XLSXWriter::archive({XLSXWriter::Sheet{.name = QStringLiteral("t"), .rows = c.rows, .bordered = true}},
                                standardTable, {c.merges});
        const QString xml = part(package, QStringLiteral("xl/worksheets/sheet1.xml"));
        QStringList heights;
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            // Rows without a height are passed over, so a table row that lost its height shows as
            // an entry missing from the list.
            if (reader.isStartElement() && reader.name() == QLatin1StringView("row")
                && reader.attributes().hasAttribute(QStringLiteral("ht"))) {
                // Without this flag a spreadsheet program may treat the height as automatic and
                // work out its own.
                EXPECT_EQ(reader.attributes().value("customHeight"), QLatin1StringView("1")) << c.what;
                heights.append(reader.attributes().value("r").toString() + u'|' + reader.attributes().value("ht").toString());
            }
        }
        EXPECT_EQ(heights, c.heights) << c.what;
    }
    // Prose runs on in its one cell at the sheet's own height, and the tallest row stays
    // within Excel's limit.
    EXPECT_FALSE(part(XLSXWriter::archive({{QStringLiteral("s"), {{"a\nb"}}, false}}, standardTable),
                      QStringLiteral("xl/worksheets/sheet1.xml"))
                     .contains(u"ht=\""));
    // A hundred line breaks would ask for about 1500 points by the rule above. Excel takes no more
    // than 409.
    EXPECT_TRUE(part(XLSXWriter::archive({{QStringLiteral("s"), {{QString(100, QLatin1Char('\n'))}}, true}}, standardTable),
                     QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains(u"ht=\"409.00\""));
}

TEST(XLSXWriter, MergeRangesAreCheckedBeforeTheyAreWritten)
{
    // "C4:A3" names its corners backwards and is turned into A3:C4. "b2:c3" shares B2 with the
    // first range and is dropped. Ranges of one cell, row 0, a column past XFD, a row past 1048576
    // and malformed text go as well, while F1048576 lies just on the edge and stays.
    const QStringList given {"A1:B2", "b2:c3", "C4:A3", "A1", "D1:D1", "A0:B1", "1A:B2", "A1:B2:C3", "XFE1:XFE2",
        "A1048577:A1", "E1:F1048576", "&lt;", "G1:H1"};
    EXPECT_EQ(XLSXWriter::checkedMergeRanges(given), (QStringList {"A1:B2", "A3:C4", "E1:F1048576", "G1:H1"}));

    // The two ranges share A1, so the first one wins. The list has an entry for the first sheet
    // only, and the second sheet is then written without merges.
    const QByteArray package = XLSXWriter::archive({{QStringLiteral("表格1"), {{"a", "b"}, {"c", "d"}}, true},
                                                       {QStringLiteral("表格2"), {{"x"}}, true}},
        standardTable, {{"A1:B1", "A1:A2"}});
    const QString first = part(package, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The merge list has to come after the sheet data, because the format prescribes the order of
    // these elements.
    EXPECT_TRUE(first.endsWith(u"</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>"));
    EXPECT_FALSE(part(package, QStringLiteral("xl/worksheets/sheet2.xml")).contains(u"mergeCell"));
}

TEST(XLSXWriter, CellsStayWithinExcelLimits)
{
    const qsizetype limit = XLSXWriter::maxCellLength;
    // Prose longer than a cell continues on the rows below, cut between characters.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units and would straddle the limit. It moves whole to the next
    // cell, so the first holds limit - 1 characters and "next" slips from row 2 to row 3.
    QString prose = QString(limit - 1, QLatin1Char('p')) + emoji + QStringLiteral("tail");
    const QString sheet = part(XLSXWriter::archive({{QStringLiteral("正文"), {{prose}, {"next"}}, false}}, standardTable),
        QStringLiteral("xl/worksheets/sheet1.xml"));
    const QStringList written = cells(sheet);
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], QStringLiteral("A1|0|") + QString(limit - 1, QLatin1Char('p')));
    EXPECT_EQ(written[1], QStringLiteral("A2|0|") + emoji + QStringLiteral("tail"));
    EXPECT_EQ(written[2], QStringLiteral("A3|0|next"));

    // A table cell has no room below it: it is cut at the limit.
    const QString table = part(XLSXWriter::archive({{QStringLiteral("表格1"), {{"h"}, {QString(limit + 10, QLatin1Char('t'))}}, true}},
                                   standardTable),
        QStringLiteral("xl/worksheets/sheet1.xml"));
    // The ten characters beyond the limit are dropped, as a continuation row would push the
    // table's other rows out of place.
    EXPECT_EQ(cells(table)[1], QStringLiteral("A2|3|") + QString(limit, QLatin1Char('t')));
}

TEST(XLSXWriter, DeepNestingIsWalkedWithoutExhaustingTheStack)
{
    DocumentBlock deep = DocumentBlock::table({{TableCell {TextRun(QStringLiteral("cell"))}}}, {});
    // Each pass wraps the block built so far: odd passes in a quote that also has a paragraph,
    // even ones in a list item. 5000 levels would be a heavy load for a walk that recurses once
    // per level.
    for (int i = 0; i < 5000; ++i) {
        deep = i % 2 ? DocumentBlock::quote({deep, DocumentBlock::paragraph({TextRun(QStringLiteral("p"))})})
                     : DocumentBlock::list(std::nullopt, {ListEntry {{deep}, std::nullopt}});
    }
    const auto sheets = XLSXWriter::sheets(MarkdownDocument::fromBlocks({deep}));
    ASSERT_EQ(sheets.size(), 2);
    // Half of the 5000 passes add a paragraph, which makes 2500 rows. The list items hold no text
    // of their own and add none, and the table at the bottom goes to its own sheet.
    EXPECT_EQ(sheets[0].rows.size(), 2500);
    EXPECT_EQ(sheets[1].rows, (QList<QStringList> {{"cell"}}));
}
