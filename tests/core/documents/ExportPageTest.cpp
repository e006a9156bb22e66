/*
 * Tests the pages and pictures made from one text, which is treated as SVG, HTML or Markdown by
 * what it contains. SVG and HTML sources must give the sanitizers' own output, and Markdown the
 * page that MarkdownDocument renders or, for SVG export, that content inside a foreignObject.
 * Where a page carries its SVG as a base64 image, decodedImage takes it out again after checking
 * the exact markup around it. The picture's height, the plain-text fallback and the speed of HTML
 * detection are checked as well.
 */
#include "styles/DocumentStyle.h"
#include "documents/ExportPage.h"
#include "documents/HTMLSanitizer.h"
#include "documents/MarkdownDocument.h"
#include "documents/SVGSanitizer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

DocumentStyle style()
{
    return DocumentStyle(QStringLiteral("Arial"), 12, TableStyle());
}

bool isWellFormed(const QString &xml)
{
    // atEnd also turns true after an error, so the loop ends on broken input too, and hasError
    // then tells the two endings apart.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

QString decodedImage(const QString &page, const char *start, const char *end)
{
    const QString prefix = QString::fromUtf8(start);
    const QString suffix = QString::fromUtf8(end);
    // ASSERT cannot be used in a function that returns a value, so after a mismatch the function
    // goes on and the decoded text means nothing.
    EXPECT_TRUE(page.startsWith(prefix));
    EXPECT_TRUE(page.endsWith(suffix));
    return QString::fromUtf8(
        QByteArray::fromBase64(page.mid(prefix.size(), page.size() - prefix.size() - suffix.size()).toLatin1()));
}

// The onload attribute is there to be removed: the HTML page test looks for its absence.
const char *const svgDocument = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" onload=\"x()\">"
                                "<circle r=\"5\"/></svg>";

TEST(ExportPageTest, HtmlSourceIsRecognisedByItsTags)
{
    // A plain pattern serves as the yardstick for isHTMLSource: a known tag name, a word boundary
    // and a closing ">" somewhere after it. The boundary keeps "<pa>" and "<p_x>" out, since a
    // letter or an underscore carries the name on.
    const QRegularExpression reference(
        QStringLiteral("<\\s*(?:article|aside|blockquote|br|button|canvas|div|footer|form|h[1-6]|header|hr|iframe|img|"
                       "main|nav|ol|p|pre|section|span|style|svg|table|ul)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    // byTag is false for document starts such as "<html", which count as HTML although the
    // reference pattern does not know them.
    struct Case { const char *text; bool html; bool byTag = true; };
    const Case cases[] = {
        {"  <div class=\"a\">x</div>", true},
        // A document start needs no closing ">".
        {"<!DOCTYPE HTML><title>t</title>", true, false},
        {"<!doctype htm>", true, false},
        {"\n<BODY>", true, false},
        {"<head><meta charset=utf-8>", true, false},
        {"<html", true, false},
        {"Some text <p>with a paragraph</p>", true},
        {"a < div > b", true},
        {"<br/>", true},
        {"<h6 id=x>", true},
        {"<pa>not a p</pa>", false},
        {"<h7>", false},
        {"<div without an end", false},
        {"# Heading\n\n- item", false},
        {"x < 3 and y > 2", false},
        {"   ", false},
        {"", false},
        {"<Svg>", true},
        {"<p\n>", true},
        {"<p_x>", false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ExportPage::isHTMLSource(text), c.html) << c.text;
        // The forward scan answers as the tag pattern does.
        if (c.byTag) {
            EXPECT_EQ(reference.match(text.trimmed()).hasMatch(), c.html) << c.text;
        }
    }

    // Two megabytes of tags that never close answer at once.
    QString unclosed;
    // 350000 pieces of five characters; a search that reads on to the end from every "<p" would
    // need quadratic time.
    for (int i = 0; i < 350000; ++i)
        unclosed += QStringLiteral("<p x ");
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ExportPage::isHTMLSource(unclosed));
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(ExportPageTest, HtmlPageShowsSvgAsImageKeepsHtmlAndRendersMarkdown)
{
    const QString svgPage = ExportPage::renderedHTML(QString::fromUtf8(svgDocument), style());
    // The wrapper is compared in full, so the policy that allows only inline styles and data:
    // images and fonts cannot change unnoticed.
    const QString image = decodedImage(
        svgPage,
        "<!doctype html><html><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:; base-uri 'none'; form-action 'none'\">"
        "<meta name=\"viewport\" content=\"width=device-width\">"
        "<style>html,body{margin:0;min-height:100%;background:#f1f3f5}body{display:flex;align-items:flex-start;"
        "justify-content:center;padding:32px;box-sizing:border-box}img{display:block;max-width:100%;"
        "max-height:calc(100vh - 64px);height:auto;object-fit:contain}</style></head><body>"
        "<img src=\"data:image/svg+xml;base64,",
        "\" alt=\"SVG image\"></body></html>");
    EXPECT_EQ(image, *SVGSanitizer::sanitizedSVG(QString::fromUtf8(svgDocument)));
    // Equality with the sanitizer's result would hold even if that result kept the handler, so its
    // absence is checked separately.
    EXPECT_FALSE(image.contains(QLatin1String("onload")));

    // HTML is rebuilt without what runs or loads (HTMLSanitizer), not kept as it is.
    const QString div = QStringLiteral("  <div>kept <b>as is</b></div>\n");
    EXPECT_EQ(ExportPage::renderedHTML(div, style()), HTMLSanitizer::sanitizedPage(div));
    EXPECT_TRUE(ExportPage::renderedHTML(div, style()).contains(QStringLiteral("<div>kept <b>as is</b></div>")));
    const QString doctype = QStringLiteral("<!DOCTYPE HTML><html><body>x</body></html>");
    EXPECT_EQ(ExportPage::renderedHTML(doctype, style()), HTMLSanitizer::sanitizedPage(doctype));

    const QString markdown = QStringLiteral("# Heading\n\ntext");
    EXPECT_EQ(ExportPage::renderedHTML(markdown, style()), MarkdownDocument(markdown).html(style(), false));
}

TEST(ExportPageTest, SvgOfMarkdownIsTheRenderedPageInAForeignObject)
{
    // Holds what HTML and XML write differently, a bare "&" and a rule that must be closed, and
    // ends in a table so that the place of the style element behind the last block can be checked.
    const QString text = QStringLiteral("# 标题 & more\n\nLine<br>\n\n---\n\n| a | b |\n|---|---|\n| 1 | 2 |");
    const QString svg = ExportPage::svg(text, style());
    // Nine source lines need 9 * 32 + 160 = 448, so the lower bound of 600 sets the height.
    EXPECT_TRUE(svg.startsWith(QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" width=\"1200\" "
        "height=\"600\" viewBox=\"0 0 1200 600\">\n  <foreignObject x=\"0\" y=\"0\" width=\"1200\" height=\"600\">\n"
        "    <div xmlns=\"http://www.w3.org/1999/xhtml\" class=\"svg-document\" "
        "style=\"box-sizing:border-box;width:1200px;height:600px;overflow:hidden;padding:60px 80px;margin:0\">\n"
        "      <h1>")))
        << svg.left(600).toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral("</table></div>\n      <style>")));
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</style>\n    </div>\n  </foreignObject>\n</svg>")));
    EXPECT_TRUE(svg.contains(QStringLiteral(".svg-document{")));
    // The SVG has no body element, so the page's body rules have to go to the class of the div
    // instead.
    EXPECT_FALSE(svg.contains(QStringLiteral("body{")));
    EXPECT_TRUE(svg.contains(QStringLiteral("<hr/>")));
    EXPECT_TRUE(svg.contains(QStringLiteral("标题 &amp; more")));
    EXPECT_TRUE(isWellFormed(svg)) << svg.toStdString();

    // An SVG document is exported sanitised.
    EXPECT_EQ(ExportPage::svg(QString::fromUtf8(svgDocument), style()),
              *SVGSanitizer::sanitizedSVG(QString::fromUtf8(svgDocument)));
}

// The title's rule is "h1:first-child, header + h1": in the SVG the title must be the
// document's first element, or its header's neighbour, as in the HTML page; a style
// element in front of it took its centring and size away.
TEST(ExportPageTest, SvgTitleIsTheDocumentsFirstElementAsTheTitleRuleAsks)
{
    struct Case { const char *name; QString header; QString firstElement; QString second; };
    const Case cases[] = {
        {"no header", QString(), QStringLiteral("h1"), QStringLiteral("p")},
        {"a header", QStringLiteral("Company"), QStringLiteral("header"), QStringLiteral("h1")},
    };
    for (const Case &c : cases) {
        DocumentStyle s = style();
        // Only this copy of the style gets the header; an empty text gives no header element, as
        // the first case expects.
        s.templateStyle.headerFooter.headerText = c.header;
        const QString svg = ExportPage::svg(QStringLiteral("# Title\n\nBody"), s);
        // Makes sure that the rule still reads as the positions below assume; without it their
        // order would prove nothing.
        ASSERT_TRUE(svg.contains(QStringLiteral("h1:first-child,header + h1{")));
        QXmlStreamReader reader(svg);
        QStringList children; // the element children of the document's div
        // The svg element is at depth 1, foreignObject at 2 and the div at 3, so the div's own
        // children start at depth 4 and deeper elements are passed over.
        int depth = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 4)
                    children.append(reader.name().toString());
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        // An error also ends the loop and would leave the list of children cut short.
        ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        ASSERT_GE(children.size(), 2) << c.name;
        EXPECT_EQ(children[0], c.firstElement) << c.name;
        EXPECT_EQ(children[1], c.second) << c.name;
    }
}

TEST(ExportPageTest, SvgHeightCountsRowsOf52Characters)
{
    auto lines = [](int n) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << QStringLiteral("line");
        return list.join(u'\n');
    };
    struct Case { QString text; qint64 height; };
    // The height is 32 for each row plus 160, but at least 600. Twenty rows give 800, while three
    // would give 256 and are raised. An empty line still takes one row, so 104 characters and 14
    // line feeds make 2 + 14 = 16 rows, or 672.
    const Case cases[] = {
        {lines(3), 600},
        {lines(20), 800},
        {QString(104, u'x'), 600},
        // 104 scalars are two rows, 105 three; 14 line feeds add 14 lines.
        {QString(104, u'x') + QString(14, u'\n'), 16 * 32 + 160},
        {QString(105, u'x') + QString(14, u'\n'), 17 * 32 + 160},
        // CR LF counts as two breaks with an empty line between.
        {QStringLiteral("a\r\nb") + QString(15, u'\u2028'), (3 + 15) * 32 + 160},
        // 52 scalars of emoji are one row although they are 104 UTF-16 units.
        {QString::fromUtf8(QByteArray("\xF0\x9F\x98\x80").repeated(52)) + QString(16, u'\n'), 17 * 32 + 160},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportPage::svgHeight(c.text), c.height) << c.text.left(20).toStdString();
}

TEST(ExportPageTest, PlainTextFallbackIsValidXml)
{
    // The control character is dropped but the spaces on both sides of it stay, hence the two in a
    // row after "d".
    const QString text = QStringLiteral("a & b < c > d \x01 \"q\"");
    const QString svg = ExportPage::plainTextSVG(text);
    EXPECT_EQ(svg, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"600\" "
                                  "viewBox=\"0 0 1200 600\"><text x=\"60\" y=\"80\">a &amp; b &lt; c &gt; d  "
                                  "&quot;q&quot;</text></svg>"));
    EXPECT_TRUE(isWellFormed(svg));
}

TEST(ExportPageTest, PreviewPageFillsTheWindowWithTheSvg)
{
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    const QString image = decodedImage(
        ExportPage::svgPreviewPage(svg),
        "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
        "<style>html,body{margin:0;width:100%;height:100%;background:#f1f3f5}body{display:flex;"
        "align-items:flex-start;justify-content:center;overflow:auto}img{display:block;max-width:100%;height:auto}"
        "</style></head><body><img src=\"data:image/svg+xml;base64,",
        "\" alt=\"SVG preview\"></body></html>");
    // The SVG must come back from the base64 character for character.
    EXPECT_EQ(image, svg);
}

} // namespace
