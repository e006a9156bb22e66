#include "documents/TableExtractor.h"
#include "TestEnvironment.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>

using Table = TableExtractor::Table;

namespace {
QByteArray fixture(const char *name)
{
    QFile file(TestEnvironment::testData(QStringLiteral("tables/") + QLatin1StringView(name)));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

std::string show(const std::optional<Table> &table)
{
    if (!table)
        return "(none)";
    std::string out;
    for (const QStringList &row : *table)
        out += "[" + row.join(QStringLiteral("|")).toStdString() + "]";
    return out;
}

// The same table as copied from a spreadsheet: a merged cell over the first two
// columns of the last row.
const Table sheet {
    {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("备注")},
    {QStringLiteral("A & B"), QStringLiteral("1"), QStringLiteral("<tag>")},
    {QStringLiteral("合并单元格"), QString(), QStringLiteral("x")},
};
} // namespace

TEST(TableExtractor, SameRowsFromMarkdownBrowserHtmlOfficeHtmlAndTabText)
{
    EXPECT_EQ(show(TableExtractor::rows(QString::fromUtf8(fixture("sheet.md")), std::nullopt)), show(sheet));
    EXPECT_EQ(show(TableExtractor::rows(std::nullopt, fixture("chromium-fragment.html"))), show(sheet));
    EXPECT_EQ(show(TableExtractor::rows(std::nullopt, fixture("libreoffice-fragment.html"))), show(sheet));
    EXPECT_EQ(show(TableExtractor::rows(QString::fromUtf8(fixture("sheet.tsv")), std::nullopt)), show(sheet));
}

TEST(TableExtractor, HtmlCellText)
{
    struct Case { const char *markup; const char *expected; };
    const Case cases[] = {
        {"two<br>words", "two words"},
        {"two<BR />words", "two words"},
        {"&amp;lt;", "&lt;"},            // decoded once
        {"&nbsp;", ""},                   // the space is trimmed away
        {"a&nbsp;b", "a b"},
        {"&#39;&#x27;&quot;&#20013;&#x6587;", "''\"中文"},
        {"&#0;&#xD800;&#99999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // invalid code points
        {"&unknown; & &amp", "&unknown; & &amp"},
        {" <b>bold</b>\n<i>line</i>\tend ", "bold line end"},
        {"a\r\nb", "a  b"},               // not collapsed
        {"1 <> 2", "1 <> 2"},
        {"x < y", "x < y"},              // no closing ">" anywhere: not a tag
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableExtractor::cellText(QString::fromUtf8(c.markup)), QString::fromUtf8(c.expected)) << c.markup;
}

TEST(TableExtractor, HtmlTables)
{
    struct Case { const char *html; std::optional<Table> expected; };
    const Case cases[] = {
        // The first of two tables.
        {"<table><tr><td>a</td></tr></table><table><tr><td>b</td></tr></table>", Table {{"a"}}},
        // Rows without cell tags give nothing.
        {"<table><tr>a</tr></table>", std::nullopt},
        {"<p>no table</p>", std::nullopt},
        {"<table><tr><td>never closed</td></tr>", std::nullopt},
        // "<tablex>", "<thead>" and "<track>" are not the tags looked for.
        {"<tablex><table><thead><tr><th>h</th></tr></thead><track></table>", Table {{"h"}}},
        // Upper case, attributes, cells over several lines; rows of different lengths.
        {"<TABLE border=1>\n<TR class=x><TD\nalign=left>a\nb</TD><td>c</td></TR><tr><td>d</td></tr></TABLE>",
            Table {{"a b", "c"}, {"d"}}},
        // A nested table cuts the outer one short at its first closing tag.
        {"<table><tr><td>o<table><tr><td>i</td></tr></table></td></tr></table>", Table {{"oi"}}},
        // Row spans leave empty cells below; column spans to the right.
        {"<table><tr><td rowspan=2>r</td><td>a</td></tr><tr><td>b</td></tr>"
         "<tr><td colspan='3'>c</td><td>d</td></tr></table>",
            Table {{"r", "a"}, {"", "b"}, {"c", "", "", "d"}}},
        // A span covering a column right of the last literal cell.
        {"<table><tr><td>a</td><td rowspan=\"2\">s</td></tr><tr><td>b</td></tr><tr><td>c</td></tr></table>",
            Table {{"a", "s"}, {"b", ""}, {"c"}}},
        // Unusable span values count as 1.
        {"<table><tr><td colspan=0>a</td><td colspan=x>b</td><td data-colspan=4>c</td></tr></table>",
            Table {{"a", "b", "c"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show(TableExtractor::htmlRows(QString::fromUtf8(c.html))), show(c.expected)) << c.html;
}

TEST(TableExtractor, CraftedHtmlStaysLinearAndBounded)
{
    // Each of these is quadratic for a backtracking scan; here they finish at once.
    const QString unclosedTables = QStringLiteral("<table>").repeated(200000);
    EXPECT_FALSE(TableExtractor::htmlRows(unclosedTables).has_value());
    const QString unclosedRows = QStringLiteral("<table>") + QStringLiteral("<tr><td>").repeated(200000)
        + QStringLiteral("</table>");
    EXPECT_FALSE(TableExtractor::htmlRows(unclosedRows).has_value());
    const QString ampersands = QStringLiteral("<table><tr><td>") + QStringLiteral("&").repeated(500000)
        + QStringLiteral(";</td></tr></table>");
    ASSERT_TRUE(TableExtractor::htmlRows(ampersands).has_value());
    const QString brackets = QStringLiteral("<table><tr><td>") + QStringLiteral("<br").repeated(200000)
        + QStringLiteral("</td></tr></table>");
    EXPECT_TRUE(TableExtractor::htmlRows(brackets).has_value());

    // Spans that would ask for billions of cells stop at the padding budget and keep
    // every literal cell.
    const QString huge = QStringLiteral("<table>")
        + QStringLiteral("<tr><td colspan=1000 rowspan=65534>x</td><td>y</td></tr>").repeated(2000)
        + QStringLiteral("</table>");
    const auto table = TableExtractor::htmlRows(huge);
    ASSERT_TRUE(table.has_value());
    qsizetype cells = 0;
    qsizetype literal = 0;
    for (const QStringList &row : *table) {
        cells += row.size();
        literal += row.count(QStringLiteral("x")) + row.count(QStringLiteral("y"));
    }
    EXPECT_EQ(literal, 4000);
    EXPECT_LE(cells, 4000 + TableExtractor::maximumSpanPadding);

    // A far column kept covered by a row span would pad every later row out to it.
    const QString far = QStringLiteral("<table><tr>") + QStringLiteral("<td></td>").repeated(5000)
        + QStringLiteral("<td rowspan=65534>x</td></tr>") + QStringLiteral("<tr><td>y</td></tr>").repeated(20000)
        + QStringLiteral("</table>");
    const auto padded = TableExtractor::htmlRows(far);
    ASSERT_TRUE(padded.has_value());
    ASSERT_EQ(padded->size(), 20001);
    cells = 0;
    for (const QStringList &row : *padded)
        cells += row.size();
    EXPECT_LE(cells, 5001 + 20000 + TableExtractor::maximumSpanPadding);
    EXPECT_EQ(padded->at(1).size(), 5001); // while the budget lasts, rows keep the grid
    EXPECT_EQ(padded->last(), QStringList {QStringLiteral("y")});
}

TEST(TableExtractor, TabRows)
{
    struct Case { const char *text; std::optional<Table> expected; };
    const Case cases[] = {
        {"a\tb", std::nullopt},                 // one line
        {"a\tb\nc", std::nullopt},              // a line without a tab
        {"a\tb\n \t \n\n\u3000\nc\td", Table {{"a", "b"}, {"c", "d"}}}, // blank lines ignored
        {"a\t\tb\t\u2028x\ty\u0085", Table {{"a", "", "b", ""}, {"x", "y"}}},
        {" a \t b \r\nc\td\te", Table {{" a ", " b "}, {"c", "d", "e"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show(TableExtractor::tabRows(QString::fromUtf8(c.text))), show(c.expected)) << c.text;
}

TEST(TableExtractor, MarkdownRows)
{
    // Emphasis, code marks and link targets go; link texts stay.
    EXPECT_EQ(show(TableExtractor::markdownRows(QStringLiteral(
                  "text\n\n| a | b |\n|---|---|\n| **bold** `code` | [site](https://example.com) |\n\n"
                  "| second | table |\n|---|---|\n"))),
        show(Table {{"a", "b"}, {"bold code", "site"}}));
    // Only top-level tables count.
    const QString quoted = QStringLiteral("> | a | b |\n> |---|---|\n> | 1 | 2 |\n");
    EXPECT_FALSE(TableExtractor::markdownRows(quoted).has_value());
    EXPECT_EQ(show(TableExtractor::rows(quoted, QByteArray("<table><tr><td>from html</td></tr></table>"))),
        show(Table {{"from html"}}));
    EXPECT_FALSE(TableExtractor::markdownRows(QStringLiteral("- | a |\n  |---|\n")).has_value());
}

TEST(TableExtractor, SourcesAreTriedInOrder)
{
    // A Markdown table in the text wins over a different table in the HTML.
    EXPECT_EQ(show(TableExtractor::rows(QStringLiteral("| m |\n|---|\n| 1 |"),
                  QByteArray("<table><tr><td>h</td></tr></table>"))),
        show(Table {{"m"}, {"1"}}));
    const QString tabs = QStringLiteral("t1\tt2\nt3\tt4");
    const QByteArray html = "<table><tr><td>h</td></tr></table>";
    EXPECT_EQ(show(TableExtractor::rows(tabs, html)), show(Table {{"h"}}));
    EXPECT_EQ(show(TableExtractor::rows(tabs, QByteArray("<table><tr>x</tr></table>"))),
        show(Table {{"t1", "t2"}, {"t3", "t4"}}));
    EXPECT_FALSE(TableExtractor::rows(std::nullopt, std::nullopt).has_value());
    EXPECT_FALSE(TableExtractor::rows(QStringLiteral("plain"), QByteArray("<b>x</b>")).has_value());
    // Invalid UTF-8 becomes replacement characters instead of failing.
    EXPECT_EQ(show(TableExtractor::rows(std::nullopt, QByteArray("<table><tr><td>\xff</td></tr></table>"))),
        show(Table {{QStringLiteral("\uFFFD")}}));
}

TEST(TableExtractor, TsvKeepsOneLinePerRow)
{
    EXPECT_EQ(TableExtractor::tsv({{"a\tb", "c\nd"}, {}, {"e", "", "f\r"}}), QStringLiteral("a b\tc d\n\ne\t\tf "));
    EXPECT_EQ(TableExtractor::tsv({}), QString());
}

TEST(TableExtractor, HtmlOutput)
{
    const TableStyle standard(true, TableStyle::Weight::medium, QStringLiteral("404040"), true, true, false);
    EXPECT_EQ(TableExtractor::html({{"H1", "H2"}, {"a<b", "&"}, {}}, standard),
        QStringLiteral("<table style=\"border-collapse:collapse;font-family:Arial,sans-serif;font-size:12pt\">"
                       "<tr><th style=\"border:2px solid #404040;padding:4px 8px;text-align:left;vertical-align:top;"
                       "background:#eef3f3;font-weight:bold\">H1</th>"
                       "<th style=\"border:2px solid #404040;padding:4px 8px;text-align:left;vertical-align:top;"
                       "background:#eef3f3;font-weight:bold\">H2</th></tr>"
                       "<tr><td style=\"border:2px solid #404040;padding:4px 8px;text-align:left;vertical-align:top\">"
                       "a&lt;b</td>"
                       "<td style=\"border:2px solid #404040;padding:4px 8px;text-align:left;vertical-align:top\">"
                       "&amp;</td></tr><tr></tr></table>"));

    struct Case { TableStyle style; const char *headerStyle; };
    const QString color = QStringLiteral("AABBCC");
    const Case cases[] = {
        {TableStyle(false, TableStyle::Weight::thick, color, true, true, false),
            "border:0;padding:4px 8px;text-align:left;vertical-align:top;background:#eef3f3;font-weight:bold"},
        {TableStyle(true, TableStyle::Weight::thick, color, true, false, false),
            "border:3px solid #AABBCC;padding:4px 8px;text-align:left;vertical-align:top;font-weight:bold"},
        {TableStyle(true, TableStyle::Weight::thin, color, false, false, false),
            "border:1px solid #AABBCC;padding:4px 8px;text-align:left;vertical-align:top"},
    };
    for (const Case &c : cases) {
        // A table of one row is all header.
        const QString out = TableExtractor::html({{"only"}}, c.style);
        EXPECT_TRUE(out.contains(QStringLiteral("<th style=\"%1\">only</th>").arg(QLatin1StringView(c.headerStyle))))
            << out.toStdString();
    }

    // A colour assigned after construction is normalised before it reaches the markup.
    TableStyle assigned = standard;
    assigned.colorHex = QStringLiteral("red\"><script>");
    const QString out = TableExtractor::html({{"x"}}, assigned);
    EXPECT_FALSE(out.contains(QStringLiteral("script")));
    EXPECT_TRUE(out.contains(QStringLiteral("solid #404040;")));
}
