/*
 * Pins the HTML that documents are rendered to: the page head and style sheet, escaping, inline
 * runs, tables and the separate layout for print. Most tests build a DocumentStyle, render a
 * MarkdownDocument with it and look for literal fragments of the page, so a change of order,
 * spacing or letter case in the output can fail them. Style tests go through the styleWith and
 * page helpers, while table tests build their blocks by hand and so bypass the Markdown parser.
 * Print layout is reached through HTMLRenderer::renderForPrint, which returns the page along with
 * what was decided about it. The tests share no state and may run in any order.
 */
#include "styles/DocumentStyle.h"
#include "documents/HTMLRenderer.h"
#include "documents/MarkdownDocument.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The edit runs on a fresh copy of the standard template before the style is built, so a case
// states just the value it changes. The table argument is separate from the template's own
// t.table: the first supplies the border colour, the second the kind of border.
DocumentStyle styleWith(const std::function<void(ExportTemplateStyle &)> &edit, const TableStyle &table = TableStyle())
{
    ExportTemplateStyle t = ExportTemplateStyle::standard();
    edit(t);
    return DocumentStyle(QStringLiteral("Arial"), 12, table, t);
}

// With no Markdown the body stays empty, which leaves the head, the style sheet and any header or
// footer to compare.
QString page(const DocumentStyle &style, const QString &markdown = QString(), bool preview = false)
{
    return MarkdownDocument(markdown).html(style, preview);
}

} // namespace

TEST(HTMLRenderer, StandardPageHead)
{
    // The sheet has two layers: fixed base rules, then the rules made from the template. Both set
    // body, p and h1 to h3, and at equal specificity the later rule wins, so h1 ends at 18pt and
    // not at the base 24pt. The rule for h1:first-child and header + h1 stands before the plain h1
    // rule but still wins, being more specific, and gives a leading title its 22pt. Colours from
    // the template are in capitals, those of the base in lower case.
    const QString expected = QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:; base-uri 'none'; form-action 'none'\">"
        "<meta name=\"viewport\" content=\"width=device-width\"><style>"
        "body{font-family:'Arial','PingFang SC',sans-serif;font-size:12pt;line-height:1.6;color:#20262e;margin:0;overflow-wrap:break-word}\n"
        "p{margin:0 0 10pt}h1,h2,h3,h4,h5,h6{line-height:1.3;margin:18pt 0 8pt;color:#24394b}\n"
        "h1{font-size:24pt}h2{font-size:19pt}h3{font-size:15pt}h4,h5,h6{font-size:12pt}\n"
        "ul,ol{padding-left:26pt;margin:0 0 10pt}li>p{margin-bottom:4pt}"
        "li[style=\"list-style-type:none\"]>p:first-child{display:inline}"
        "li li li li li li li li ul,li li li li li li li li ol{padding-left:0}"
        "blockquote blockquote blockquote blockquote blockquote blockquote blockquote blockquote blockquote"
        "{padding-left:0;border-left:0;margin-left:0}\n"
        "blockquote{border-left:3pt solid #95aaa9;padding-left:12pt;margin:10pt 0;color:#536266}\n"
        "pre{white-space:pre-wrap;background:#f2f4f5;padding:12pt;border:1px solid #e0e5e8;border-radius:6pt}\n"
        "code{font-family:Menlo,Consolas,monospace;font-size:10pt;background:#f2f4f5}pre code{background:transparent}\n"
        "table{border-collapse:collapse;width:100%;margin:12pt 0}thead{display:table-header-group}"
        "tr{break-inside:avoid}th,td{border:1px solid #cad3d8;"
        "padding:7pt 9pt;vertical-align:top}th{background:#eef3f3;font-weight:bold}\n"
        "a{color:#247b8a;text-decoration:underline}hr{border:0;border-top:1px solid #cad3d8;margin:18pt 0}"
        "body{font-family:'Arial','PingFang SC',sans-serif;font-size:12pt;color:#20262E;"
        "margin:2.54cm min(3.18cm,4vw) 2.54cm min(3.18cm,4vw);background:transparent}"
        "p{line-height:1.5;text-align:left;font-weight:400;text-indent:0.0em;margin-top:0.0pt;margin-bottom:0.5pt}"
        "th,td{padding:8.0pt;text-align:left;border:1px solid #404040}"
        "h1:first-child,header + h1{font-family:'Arial','PingFang SC',sans-serif;font-size:22pt;color:#20262E;"
        "font-weight:700;text-align:center;margin:0.0pt 0 0.5pt}"
        "h1{font-family:'Arial','PingFang SC',sans-serif;font-size:18pt;color:#24394B;font-weight:700;text-align:left;margin:1.0pt 0 0.5pt}"
        "h2{font-family:'Arial','PingFang SC',sans-serif;font-size:16pt;color:#24394B;font-weight:700;text-align:left;margin:0.8pt 0 0.4pt}"
        "h3{font-family:'Arial','PingFang SC',sans-serif;font-size:14pt;color:#24394B;font-weight:700;text-align:left;margin:0.6pt 0 0.4pt}"
        "</style></head><body></body></html>");
    // No template is passed here, yet the template layer is expected: the shorter constructor
    // supplies one itself.
    EXPECT_EQ(page(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle())), expected);
}

TEST(HTMLRenderer, PreviewAddsDarkRulesLast)
{
    // The dark rules must close the sheet, because a media query adds no specificity and an
    // earlier block would lose to the template's colours. The heading list repeats h1:first-child
    // and header + h1 for the same reason: a plain h1 selector could not override the title's own
    // colour.
    const QString dark = page(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()), QString(), true);
    EXPECT_TRUE(dark.contains(QLatin1String(
        "@media(prefers-color-scheme:dark){body{color:#e7edf0}h1,h2,h3,h4,h5,h6,h1:first-child,header + h1{color:#d4e7e8}pre,code,th{background:#263237}"
        "pre,th,td{border-color:#48585e}blockquote{color:#bdccd0}a{color:#82cbd4}}</style>")));
    EXPECT_FALSE(page(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle())).contains(QLatin1String("@media")));
}

// A preview pane is no sheet of paper: the template's page margins are the export's
// alone (a 573-pixel pane kept a 270-pixel column).
TEST(HTMLRenderer, PreviewsHaveNoPageMargins)
{
    const DocumentStyle style(QStringLiteral("Arial"), 12, TableStyle(), ExportTemplateStyle());
    const QString preview = page(style, QString(), true);
    const QString exported = page(style);
    // A search of the whole page for the unit is enough, since the body is empty and margins are
    // what the sheet writes in centimetres.
    EXPECT_FALSE(preview.contains(QLatin1String("cm")));
    EXPECT_TRUE(preview.contains(QLatin1String(";margin:0;background:")));
    // The side margins are capped at 4% of the window's width: at 800 pixels 4vw is 32 pixels,
    // well under the 120 or so of 3.18cm, so a narrow window keeps its text column. Top and bottom
    // are written without a cap.
    EXPECT_TRUE(exported.contains(QLatin1String(";margin:2.54cm min(3.18cm,4vw) 2.54cm min(3.18cm,4vw);background:")));
}

TEST(HTMLRenderer, HeaderAndFooterAreEscaped)
{
    const DocumentStyle style = styleWith([](ExportTemplateStyle &t) {
        t.headerFooter.headerText = QStringLiteral("<b>H</b> & co");
        t.headerFooter.footerText = QStringLiteral("F");
    });
    // A header comes first inside the body, so a title after it is no longer the first child; that
    // is why the sheet also has the selector header + h1.
    EXPECT_TRUE(page(style).endsWith(QLatin1String(
        "</style></head><body><header>&lt;b&gt;H&lt;/b&gt; &amp; co</header><footer>F</footer></body></html>")));
    EXPECT_TRUE(page(style, QStringLiteral("x")).endsWith(QLatin1String("co</header><p>x</p><footer>F</footer></body></html>")));
}

TEST(HTMLRenderer, TemplateValuesInTheStyleSheet)
{
    // Each case renders the standard template with one edit and looks for one fragment, read as
    // UTF-8. Fragments often run on to the closing brace or the next property, so that a longer
    // value cannot pass for the expected one.
    struct Case {
        const char *name;
        std::function<void(ExportTemplateStyle &)> edit;
        const char *contains;
    };
    // The margins case shows two orders: PageMargins takes top, bottom, left, right, while CSS
    // wants top, right, bottom, left, so (2, 1.5, 3.18, 0.25) is written as 2.0, 0.25, 1.5, 3.18.
    // A trailing backslash in a font name is doubled, or it would escape the closing quote and let
    // the next name run on as CSS. The image bytes 00 01 02 become AAEC in base64; their length is
    // given because the literal begins with a zero byte. headings[0] is h1 and headings[1] is h2.
    const Case cases[] = {
        {"empty western fonts fall back to the style font",
         [](ExportTemplateStyle &t) { t.body.westernFont.clear(); t.title.westernFont.clear(); t.headings[1].westernFont.clear(); },
         "h2{font-family:'Arial','PingFang SC'"},
        {"apostrophe", [](ExportTemplateStyle &t) { t.body.westernFont = QStringLiteral("Tom's"); }, "body{font-family:'Tom&apos;s','PingFang SC'"},
        {"backslash cannot escape the closing quote",
         [](ExportTemplateStyle &t) { t.body.westernFont = QStringLiteral("a\\"); t.body.chineseFont = QStringLiteral("x;}body{background:url(//e)}"); },
         "body{font-family:'a\\\\','x;}body{background:url(//e)}',sans-serif"},
        {"line break cannot end the string", [](ExportTemplateStyle &t) { t.body.westernFont = QStringLiteral("a\n}b"); }, "body{font-family:'a }b',"},
        {"solid background", [](ExportTemplateStyle &t) { t.background.kind = PageBackground::Kind::solid; t.background.colorHex = QStringLiteral("ff8800"); }, "background:#FF8800}"},
        {"short colour falls back", [](ExportTemplateStyle &t) { t.background.kind = PageBackground::Kind::solid; t.background.colorHex = QStringLiteral("#fff"); }, "background:#FFFFFF}"},
        {"image background", [](ExportTemplateStyle &t) { t.background.kind = PageBackground::Kind::image; t.background.imageData = QByteArray("\x00\x01\x02", 3); }, "background:#FFFFFF url(data:image/png;base64,AAEC) center/cover fixed}"},
        {"image without data", [](ExportTemplateStyle &t) { t.background.kind = PageBackground::Kind::image; }, "background:transparent}"},
        {"whole-number margin", [](ExportTemplateStyle &t) { t.margins = PageMargins(2, 1.5, 3.18, 0.25); }, "margin:2.0cm min(0.25cm,4vw) 1.5cm min(3.18cm,4vw);"},
        {"text colour assigned unchecked", [](ExportTemplateStyle &t) { t.body.colorHex = QStringLiteral("red;background:url(//e)"); }, "pt;color:#20262e;margin:2.54cm"},
        {"heading colour lower case", [](ExportTemplateStyle &t) { t.headings[0].colorHex = QStringLiteral("24394b"); }, "h1{font-family:'Arial','PingFang SC',sans-serif;font-size:18pt;color:#24394B;"},
        {"heading colour spaced", [](ExportTemplateStyle &t) { t.headings[0].colorHex = QStringLiteral("12 34 56"); }, "font-size:18pt;color:#123456;"},
        {"minimal table", [](ExportTemplateStyle &t) { t.table.kind = TemplateTableStyle::Kind::minimal; }, "th,td{padding:8.0pt;text-align:left;border:0}"},
        {"grid table", [](ExportTemplateStyle &t) { t.table.kind = TemplateTableStyle::Kind::grid; }, "border:1px solid #404040}"},
        {"justified body", [](ExportTemplateStyle &t) { t.body.alignment = TemplateAlignment::justified; t.body.bold = true; }, "p{line-height:1.5;text-align:justify;font-weight:700;"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(page(styleWith(c.edit)).contains(QString::fromUtf8(c.contains))) << c.name;
}

TEST(HTMLRenderer, TableStyleColourIsNormalisedToo)
{
    TableStyle table;
    table.colorHex = QStringLiteral("cad3d8");
    // Capitals and the closing brace tie the match to the template's rule; the base sheet has a
    // th,td border of the same colour in lower case.
    EXPECT_TRUE(page(styleWith([](ExportTemplateStyle &) {}, table)).contains(QLatin1String("border:1px solid #CAD3D8}")));
    // A value that is no colour is replaced as a whole by the fallback, not trimmed to its usable
    // part, so nothing after the brace reaches the sheet.
    table.colorHex = QStringLiteral("red}body{background:url(//e)");
    const QString html = page(styleWith([](ExportTemplateStyle &) {}, table));
    EXPECT_TRUE(html.contains(QLatin1String("border:1px solid #404040}")));
    EXPECT_FALSE(html.contains(QLatin1String("url(//e)")));
}

TEST(HTMLRenderer, ColourAndNumberForms)
{
    EXPECT_EQ(HTMLRenderer::color(QStringLiteral("#a1b2c3"), QStringLiteral("#000")), QStringLiteral("#A1B2C3"));
    // The three-digit form is refused even though CSS knows it: a colour needs six hex digits, and
    // otherwise the second argument is returned.
    EXPECT_EQ(HTMLRenderer::color(QStringLiteral("#fff"), QStringLiteral("#24394B")), QStringLiteral("#24394B"));
    // Full-width digits count as digits in Unicode but not in CSS, so the check has to accept
    // ASCII hex digits alone.
    EXPECT_EQ(HTMLRenderer::color(QStringLiteral("１２３４５６"), QStringLiteral("#24394B")), QStringLiteral("#24394B"));
    // A whole number keeps one decimal, and other values are written without trailing zeros or
    // binary noise: 2.54 has no exact double but must still read 2.54.
    EXPECT_EQ(HTMLRenderer::number(12), QStringLiteral("12.0"));
    EXPECT_EQ(HTMLRenderer::number(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(HTMLRenderer::number(1.25), QStringLiteral("1.25"));
    EXPECT_EQ(HTMLRenderer::number(2.54), QStringLiteral("2.54"));
    EXPECT_EQ(HTMLRenderer::number(-1), QStringLiteral("-1.0"));
    // CSS has no plain number for NaN or infinity; writing 0.0 keeps the declaration readable for
    // the browser.
    EXPECT_EQ(HTMLRenderer::number(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0.0"));
    EXPECT_EQ(HTMLRenderer::number(std::numeric_limits<double>::infinity()), QStringLiteral("0.0"));
}

TEST(HTMLRenderer, RunsNestWithTheLinkOutermost)
{
    TextRun run(QStringLiteral("a<b\nc"));
    run.bold = run.italic = run.strike = run.code = true;
    run.link = QStringLiteral("mailto:x@y.z?subject=\"hi\"");
    const QString html = MarkdownDocument::fromBlocks({DocumentBlock::paragraph({run})}).html(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()), false);
    // From the outside in the order is link, strike, italic, bold, code, and the tags close in
    // reverse. The text and the address are escaped for their own places: a < in the text becomes
    // &lt; and its line break <br>, while quotes in the address become &quot; so that they cannot
    // end the attribute.
    EXPECT_TRUE(html.contains(QLatin1String(
        "<p><a href=\"mailto:x@y.z?subject=&quot;hi&quot;\"><span style=\"text-decoration:line-through\"><em><strong><code>"
        "a&lt;b<br>c</code></strong></em></span></a></p>")));
}

TEST(HTMLRenderer, TableCellsAndAlignments)
{
    // Alignments from a hand-built document that are not one of the three become "left".
    const MarkdownDocument document = MarkdownDocument::fromBlocks({DocumentBlock::table(
        {{{TextRun("a")}, {TextRun("b")}}, {{TextRun("1")}}}, {QStringLiteral("center"), QStringLiteral("x\"onclick")})});
    // The first row becomes the head and the rest the body. An alignment belongs to its column, so
    // the center of the first column also reaches the cell below it. The second row has one cell
    // fewer than the header and is written as it is, without an empty cell to fill it up.
    EXPECT_TRUE(document.html(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()), false).contains(QLatin1String(
        "<table><thead><tr><th style=\"text-align:center;white-space:nowrap\">a</th>"
        "<th style=\"text-align:left;white-space:nowrap\">b</th></tr></thead>"
        "<tbody><tr><td style=\"text-align:center;white-space:nowrap\">1</td></tr></tbody></table>")));
}

// Columns are laid out by their texts and cells break only between words, so that an
// amount is never cut; only a word longer than a column can be beside others (a link,
// a hash) lets its own cell break it anywhere. A table of a header alone has no body.
TEST(HTMLRenderer, OnlyCellsWithLongWordsBreakAnywhere)
{
    const struct {
        const char *name;
        QString cell;
        // Whether the body cell must carry overflow-wrap:anywhere. The cases place the limit
        // between 24 characters, which stay whole, and the 32 of the link's last part, which may
        // be broken.
        bool anywhere;
    } cases[] = {
        {"an amount", QStringLiteral("-1,237,002,341.85"), false},
        {"a long note of short words", QStringLiteral("第1行备注，稍长一些的说明文字 with several ordinary English words in it"), false},
        {"a word of 24 characters", QString(24, u'x'), false},
        // A browser breaks a link after its slashes; a part longer than the limit is not.
        {"a link of short parts", QStringLiteral("see https://example.com/a/very/long/path?q=1"), false},
        {"a link with a long part", QStringLiteral("see https://example.com/3f2a9c8e7d6b5a4f3e2d1c0b9a8f7e6d"), true},
        {"a hash in code", QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"), true},
    };
    for (const auto &c : cases) {
        const MarkdownDocument document = MarkdownDocument::fromBlocks(
            {DocumentBlock::table({{{TextRun(QStringLiteral("h"))}}, {{TextRun(c.cell)}}}, {})});
        const QString html = document.html(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()), false);
        // The whole opening tag is compared, so a cell without a long word must lack the rule just
        // as surely as one with a long word must have it.
        EXPECT_EQ(html.contains(QLatin1String("<td style=\"text-align:left;overflow-wrap:anywhere\">")), c.anywhere) << c.name;
        // A fixed table layout would size the columns from the first row instead of from all their
        // texts.
        EXPECT_FALSE(html.contains(QLatin1String("table-layout"))) << c.name;
    }
    const MarkdownDocument header = MarkdownDocument::fromBlocks({DocumentBlock::table({{{TextRun("h")}}}, {})});
    EXPECT_TRUE(header.html(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()), false)
                    .contains(QLatin1String("<table><thead><tr><th style=\"text-align:left;white-space:nowrap\">h</th></tr></thead></table>")));
    // A text of up to four characters ("序号", "项目12") stays on one line; a longer one
    // breaks between its words.
    const MarkdownDocument shortAndLong = MarkdownDocument::fromBlocks(
        {DocumentBlock::table({{{TextRun(QStringLiteral("项目12"))}, {TextRun(QStringLiteral("第1行备注，说明"))}}}, {})});
    const QString cells = shortAndLong.html(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()), false);
    EXPECT_TRUE(cells.contains(QStringLiteral("<th style=\"text-align:left;white-space:nowrap\">项目12</th>")));
    EXPECT_TRUE(cells.contains(QStringLiteral("<th style=\"text-align:left\">第1行备注，说明</th>")));
}

namespace {
// A table of `columns` columns under "金额n" headers, one row of `amount` each.
MarkdownDocument amountTable(int columns, const QString &amount)
{
    // Row 0 holds the headers and row 1 the amounts. Both grow together in the loop, so they have
    // the same number of cells, and the headers count from 0.
    QList<TableRow> rows(2);
    for (int c = 0; c < columns; ++c) {
        rows[0].append({TextRun(QStringLiteral("金额%1").arg(c))});
        rows[1].append({TextRun(amount)});
    }
    return MarkdownDocument::fromBlocks({DocumentBlock::table(rows, {})});
}
} // namespace

// Ten columns of amounts as wide as their words pass a portrait A4 page, and a print cut
// them off at its edge or broke every amount: the printed page turns landscape, the
// table's text and padding are set smaller down to 7 points, and a table still too wide
// is printed as bands of its columns, each beginning with the first. No word is ever
// broken anywhere.
TEST(HTMLRenderer, TablesTooWideForThePagePrintLandscapeSmallerOrInBands)
{
    // The standard template: 3.18 cm margins, 8 pt cell padding.
    const DocumentStyle style(QStringLiteral("Arial"), 12, TableStyle(), ExportTemplateStyle());
    // Captures the size set on a table's own tag, for example 87.5 from font-size:87.5%. A table
    // that was not shrunk has no such style and does not match.
    const QRegularExpression size(QStringLiteral("<table style=\"font-size:([0-9.]+)%\">"));
    // The smallest size allowed, as a percentage of the body's: 7 points times 100 over the body
    // size. A 12-point body would give 700 / 12, about 58.3.
    const double floor = 700.0 / double(style.templateStyle.body.size);
    const struct {
        const char *what;
        MarkdownDocument document;
        bool landscape;
        double least, most; // the table's size in per cent
        // True if the one table must come out as several, each holding part of the columns.
        bool bands;
    } cases[] = {
        {"three amounts fit a portrait page", amountTable(3, QStringLiteral("-1,899,355.73")), false, 100, 100, false},
        {"ten amounts: landscape, a little smaller", amountTable(10, QStringLiteral("1,853,609.90")), true, 60, 99.9, false},
        {"thirty amounts: landscape, the floor, in bands", amountTable(30, QStringLiteral("-1,899,355.73")), true, floor,
         floor + 0.1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const HTMLRenderer::PrintedPage printed = HTMLRenderer::renderForPrint(c.document, style);
        EXPECT_EQ(printed.landscape, c.landscape);
        const qsizetype tables = printed.html.count(QLatin1String("<table"));
        EXPECT_EQ(tables > 1, c.bands);
        // Counts the source tables that were split, not the bands made from them, so it is 1
        // however many bands there are.
        EXPECT_EQ(printed.splitTables, c.bands ? 1 : 0);
        QRegularExpressionMatchIterator found = size.globalMatch(printed.html);
        // Reads the first table's size and takes a missing style as 100 per cent.
        const double percent = found.hasNext() ? found.next().captured(1).toDouble() : 100;
        // The slack of 0.1 admits a rounded size, such as 58.3 for a floor of 58.33. The upper
        // bound has none, so the ten columns must really be set smaller.
        EXPECT_GE(percent, c.least - 0.1);
        EXPECT_LE(percent, c.most);
        EXPECT_FALSE(printed.html.contains(QLatin1String("overflow-wrap:anywhere")));
        // Every column once, the first again at the head of each band after the first.
        EXPECT_EQ(printed.html.count(QLatin1String("<th ")), c.document.blocks().first().rows.first().size() + tables - 1);
        // The columns' widths are given.
        EXPECT_EQ(printed.html.count(QLatin1String("<colgroup>")), tables);

        // In a browser window the table keeps the body's size and scrolls sideways.
        const QString browser = c.document.html(style, false);
        EXPECT_FALSE(browser.contains(QLatin1String("font-size:") + QString::number(percent)) && percent < 100);
        EXPECT_FALSE(browser.contains(QLatin1String("<table style=")));
        // The wrapper is expected around the narrow table as well: the browser page does not
        // measure, it lets the box scroll if the table turns out wider.
        EXPECT_TRUE(browser.contains(QLatin1String("<div style=\"overflow-x:auto\"><table>")));
        EXPECT_FALSE(browser.contains(QLatin1String("overflow-wrap:anywhere")));
    }
}

// A date, a phone number or an id in a table cell is held on one line (a line may break
// after its hyphens and slashes); an amount, which never breaks, and a paragraph's text
// are written as they are.
TEST(HTMLRenderer, DatesAndIdsInCellsStayOnOneLine)
{
    // Puts the same text into a body cell and into a paragraph of one page, so a single render
    // shows that the cell is treated and the paragraph is not.
    const auto cell = [](const QString &text) {
        const MarkdownDocument document = MarkdownDocument::fromBlocks(
            {DocumentBlock::table({{{TextRun(QStringLiteral("head"))}}, {{TextRun(text)}}}, {}),
             DocumentBlock::paragraph({TextRun(text)})});
        return document.html(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()), false);
    };
    const QLatin1String nowrap("<span style=\"white-space:nowrap\">");
    // A word is held together if it has a digit and also a hyphen or slash. The span covers that
    // word alone: the text before it and the full-width comma after it stay outside and may still
    // wrap.
    const struct {
        const char *what;
        QString text;
        QString written; // inside the cell
    } cases[] = {
        {"a date", QStringLiteral("2025-02-02"), nowrap + QStringLiteral("2025-02-02</span>")},
        {"a date in a sentence", QStringLiteral("到期 2025-04-04，请付款"),
         QStringLiteral("到期 ") + nowrap + QStringLiteral("2025-04-04</span>，请付款")},
        {"a phone number", QStringLiteral("电话 138-0013-8000"), QStringLiteral("电话 ") + nowrap + QStringLiteral("138-0013-8000</span>")},
        {"an id with a slash", QStringLiteral("INV-2025/07"), nowrap + QStringLiteral("INV-2025/07</span>")},
        {"an amount", QStringLiteral("1,853,609.90"), QStringLiteral("1,853,609.90")},
        {"a word with a hyphen and no digit", QStringLiteral("well-known"), QStringLiteral("well-known")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString html = cell(c.text);
        // The fragment runs from the end of the opening tag to </td>, so it covers the cell's
        // entire content.
        EXPECT_TRUE(html.contains(QLatin1String("\">") + c.written + QLatin1String("</td>"))) << html.toStdString();
        // The count is taken over the whole page; a span in the paragraph too would make it 2.
        EXPECT_EQ(html.count(nowrap), c.written.contains(nowrap) ? 1 : 0); // not in the paragraph
    }
}
