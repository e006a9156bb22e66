/*
 * Checks that foreign HTML is rebuilt into a page without scripts, handlers or remote loads while
 * its text and harmless markup remain. The main test feeds small clips to
 * HTMLSanitizer::sanitizedPage, searches the result for words that must be gone and compares its
 * body exactly. A second test takes the Markdown route through ExportPage, where HTML in the
 * source must come out as text. The last one feeds very large and deeply nested input to check
 * running time and the two ways in which depth is limited.
 */
#include "documents/HTMLSanitizer.h"

#include "documents/ExportPage.h"
#include "documents/MarkdownDocument.h"
#include "styles/DocumentStyle.h"
#include "QtPrinters.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// The body of a sanitised page.
QString body(const QString &html)
{
    const QString page = HTMLSanitizer::sanitizedPage(html);
    // The tag is sought without its closing bracket because a body may carry attributes; the
    // content starts after the next bracket.
    const qsizetype start = page.indexOf(QLatin1String("<body"));
    const qsizetype open = page.indexOf(QLatin1Char('>'), start) + 1;
    const qsizetype end = page.lastIndexOf(QLatin1String("</body>"));
    // A page without a body, or with its end before its start, gives a null string instead of a
    // wrong slice.
    return start < 0 || end < open ? QString() : page.mid(open, end - open);
}

// Clipboard HTML as web pages and mail really carry attacks: each case names what must
// go and what of the document must stay.
TEST(HTMLSanitizer, NothingThatRunsOrLoadsSurvivesAndTheDocumentStays)
{
    struct Case {
        const char *name;
        QString html;
        QStringList gone;  // not in the page, compared in lower case
        QString kept;      // exactly in the body
    };
    // The order matters: cases 9 and 14 are used again by index below. Some inputs rely on how
    // browsers read them: \75 is the CSS escape for u, so \75 rl( is url(, and a tab or capitals
    // inside javascript: do not stop it from being a script link. The parser adds the tbody seen
    // in the results. It also drops one line break right after <pre>, so the writer must put one
    // back: two go in and two come out.
    const Case cases[] = {
        {"script element", QStringLiteral("<p>a</p><script>fetch('/leak')</script><p>b</p>"), {"script", "leak"},
         QStringLiteral("<p>a</p><p>b</p>")},
        {"event handlers", QStringLiteral("<div onclick=\"x()\" OnMouseOver='y()'>t</div><body onload=z()>"),
         {"onclick", "onmouseover", "onload", "x()"}, QStringLiteral("<div>t</div>")},
        {"remote picture", QStringLiteral("<img src=\"http://127.0.0.1/leak.png\" onerror=\"f()\">x"),
         {"<img", "leak", "onerror"}, QStringLiteral("x")},
        {"embedded picture", QStringLiteral("<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"p\" width=\"4\">"),
         {}, QStringLiteral("<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"p\" width=\"4\">")},
        {"svg data picture", QStringLiteral("<img src=\"data:image/svg+xml;base64,PHN2Zz4=\">"), {"<img"}, QString()},
        {"srcset and background", QStringLiteral("<table background=\"http://h/b.png\"><tr><td>c</td></tr></table>"
                                                 "<img srcset=\"http://h/s.png 2x\" src=\"data:image/gif;base64,R0lG\">"),
         {"background", "srcset", "http://h"},
         QStringLiteral("<table><tbody><tr><td>c</td></tr></tbody></table><img src=\"data:image/gif;base64,R0lG\">")},
        {"frames and objects", QStringLiteral("<iframe src=\"http://h/f\"></iframe><object data=\"x.swf\">o</object>"
                                              "<embed src=\"e\"><frameset><frame src=\"f\"></frameset>k"),
         {"iframe", "object", "embed", "frame", "http://h"}, QStringLiteral("k")},
        {"script links", QStringLiteral("<a href=\"javascript:alert(1)\">j</a><a href=\" JaVa\tScRiPt:x\">t</a>"
                                        "<a href=\"vbscript:x\">v</a><a href=\"data:text/html,<script>x</script>\">d</a>"),
         {"javascript", "vbscript", "data:"}, QStringLiteral("<a>j</a><a>t</a><a>v</a><a>d</a>")},
        {"safe links", QStringLiteral("<a href=\"https://example.com/a?b=1&amp;c=2\">w</a><a href=\"mailto:x@y.z\">m</a>"
                                      "<a href=\"#top\">f</a><a href=\"notes/a.html\">r</a>"),
         {}, QStringLiteral("<a href=\"https://example.com/a?b=1&amp;c=2\">w</a><a href=\"mailto:x@y.z\">m</a>"
                            "<a href=\"#top\">f</a><a href=\"notes/a.html\">r</a>")},
        {"styles that load", QStringLiteral("<style>@import url(http://h/i.css);</style><style>p{color:red}</style>"
                                            "<p style=\"background:url(http://h/s.png)\">s</p>"
                                            "<p style=\"color:blue\">c</p>"),
         {"@import", "http://h"}, QStringLiteral("<p>s</p><p style=\"color:blue\">c</p>")},
        {"escaped url in style", QStringLiteral("<p style=\"background:\\75 rl(//h/e.png)\">e</p>"), {"//h"},
         QStringLiteral("<p>e</p>")},
        {"forms and buttons keep their text", QStringLiteral("<form action=\"http://h/post\"><button formaction=\"x\">"
                                                             "Send</button><input value=\"v\"></form>"),
         {"form", "button", "input", "http://h"}, QStringLiteral("Send")},
        {"inline svg and math", QStringLiteral("<svg><image href=\"http://h/s.png\"/><script>x()</script></svg>"
                                               "<math><mtext><img src=x onerror=y()></mtext></math>z"),
         {"svg", "math", "http://h", "onerror", "x()"}, QStringLiteral("z")},
        {"noscript and comments", QStringLiteral("<noscript><img src=\"http://h/n\"></noscript><!-- <script>x</script> -->c"),
         {"noscript", "http://h", "<!--", "script"}, QStringLiteral("c")},
        {"meta refresh and base", QStringLiteral("<head><meta http-equiv=\"refresh\" content=\"0;url=http://h/r\">"
                                                 "<base href=\"http://h/\"><link rel=stylesheet href=\"http://h/l.css\">"
                                                 "<title>T &amp; U</title></head><body>b</body>"),
         {"refresh", "<base", "<link", "http://h"}, QStringLiteral("b")},
        {"unknown and custom elements", QStringLiteral("<x-widget data-src=\"http://h\">in <blink>side</blink></x-widget>"),
         {"x-widget", "blink", "http://h"}, QStringLiteral("in side")},
        {"text is escaped again", QStringLiteral("<p>&lt;script&gt;x&lt;/script&gt; &amp; 1 &lt; 2</p>"), {"<script"},
         QStringLiteral("<p>&lt;script&gt;x&lt;/script&gt; &amp; 1 &lt; 2</p>")},
        {"a table as mail writes it", QStringLiteral("<table border=\"1\" cellpadding=\"4\"><tr><th align=\"left\">A</th>"
                                                     "<td colspan=\"2\" style=\"color:#333\">b</td></tr></table>"),
         {}, QStringLiteral("<table border=\"1\" cellpadding=\"4\"><tbody><tr><th align=\"left\">A</th>"
                            "<td colspan=\"2\" style=\"color:#333\">b</td></tr></tbody></table>")},
        {"pre keeps its first line break", QStringLiteral("<pre>\n\nfirst</pre>"), {}, QStringLiteral("<pre>\n\nfirst</pre>")},
    };
    for (const Case &c : cases) {
        const QString page = HTMLSanitizer::sanitizedPage(c.html);
        // The policy tag is cut from a copy first, since its own words, such as form in
        // form-action, would look like leftovers. Lower case lets onmouseover also find
        // OnMouseOver.
        const QString written = QString(page).remove(HTMLSanitizer::policyMeta()).toLower();
        for (const QString &word : c.gone)
            EXPECT_FALSE(written.contains(word)) << c.name << ": " << word.toStdString() << " in\n" << page.toStdString();
        // A null expectation skips the comparison; the svg data picture uses this and checks just
        // that the img tag is gone.
        if (!c.kept.isNull()) {
            EXPECT_EQ(body(c.html), c.kept) << c.name;
        }
        // Our head first, with the policy, whatever the clip's head held.
        EXPECT_TRUE(page.startsWith(QLatin1String("<!doctype html><html><head><meta charset=\"utf-8\">")
                                    + HTMLSanitizer::policyMeta()))
            << c.name;
    }
    // A safe style sheet stays (the parser puts it in the head).
    EXPECT_TRUE(HTMLSanitizer::sanitizedPage(cases[9].html).contains(QStringLiteral("<style>p{color:red}</style></head>")));
    // The clip's title stays, escaped, and nothing else of its head.
    const QString page = HTMLSanitizer::sanitizedPage(cases[14].html);
    // The parser reads the title as T & U and the writer escapes it once; escaping the source text
    // again would give &amp;amp;.
    EXPECT_TRUE(page.contains(QStringLiteral("<title>T &amp; U</title></head>"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("refresh")));
}

// Markdown never writes the HTML it holds as HTML: raw blocks and inline HTML are text.
TEST(HTMLSanitizer, MarkdownPagesWriteTheirHtmlAsText)
{
    const DocumentStyle style(QStringLiteral("Arial"), 12, TableStyle());
    const QString markdown = QStringLiteral("# T\n\n<script>fetch('/x')</script>\n\nA <b onclick=y()>b</b> "
                                            "[l](javascript:alert(1))\n");
    // If this text were taken for an HTML source, the checks below would test the other route, so
    // the test stops here.
    ASSERT_FALSE(ExportPage::isHTMLSource(markdown));
    const QString page = ExportPage::renderedHTML(markdown, style);
    EXPECT_FALSE(page.contains(QStringLiteral("<script")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b onclick")));
    EXPECT_FALSE(page.contains(QStringLiteral("javascript:")));
    // The script must still be readable as text; a renderer that simply deleted it would pass the
    // checks above.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_TRUE(page.contains(HTMLSanitizer::policyMeta()));
}

// Deep nesting and many unclosed tags: a browser's parser takes them in linear time,
// and so must the export; nothing recurses on the depth.
TEST(HTMLSanitizer, DeepAndBrokenDocumentsTakeLinearTime)
{
    struct Case { const char *name; QString html; };
    // The last input never completes a tag: after the first <div the rest is read as attribute
    // names until the text ends. The first case is reused by index after the loop.
    const Case cases[] = {
        {"a million nested divs", QStringLiteral("<div>").repeated(1000000) + QStringLiteral("deep")},
        {"unclosed formatting", QStringLiteral("<b><i><u>").repeated(100000) + QStringLiteral("x")},
        {"misnested tables", QStringLiteral("<table><tr><td><p><a>").repeated(20000)},
        {"unclosed tags", QStringLiteral("<div ").repeated(200000)},
    };
    for (const Case &c : cases) {
        QElapsedTimer timer;
        timer.start();
        const QString page = HTMLSanitizer::sanitizedPage(c.html);
        // The limit of 20 seconds is far above linear work on these sizes, yet quadratic work on a
        // million tags would exceed it. The input is built before the timer starts.
        EXPECT_LT(timer.elapsed(), 20000) << c.name;
        EXPECT_TRUE(page.endsWith(QLatin1String("</body></html>"))) << c.name;
    }
    // Too deep to parse: the source is shown as text, every tag escaped.
    const QString deep = HTMLSanitizer::sanitizedPage(cases[0].html);
    EXPECT_TRUE(deep.contains(QStringLiteral("<pre style=\"white-space:pre-wrap\">&lt;div&gt;&lt;div&gt;")));
    EXPECT_EQ(deep.count(QLatin1String("<div")), 0);
    // Past the depth limit the text stays without its tags.
    const QString nested = HTMLSanitizer::sanitizedPage(QStringLiteral("<div>").repeated(300) + QStringLiteral("deep"));
    EXPECT_EQ(nested.count(QLatin1String("<div>")), HTMLSanitizer::maximumDepth);
    EXPECT_TRUE(nested.contains(QStringLiteral("deep")));
}

} // namespace
