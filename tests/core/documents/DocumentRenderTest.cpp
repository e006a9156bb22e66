/*
 * Renders each Markdown source twice, as HTML and as RTF, and compares both with expected text
 * written out in full, so that a change of one control word or space shows. One fixed style feeds
 * both outputs, and the font sizes in the expectations depend on it. htmlBody and rtfBody cut away
 * the page head and the RTF header, which leaves only the body to the cases.
 */
#include "styles/DocumentStyle.h"
#include "documents/MarkdownDocument.h"

#include <gtest/gtest.h>

// Representative documents and the exact HTML body and RTF body each renders to.

namespace {

// RTF counts font sizes in half-points, so the 12 here is the \fs24 that the expectations repeat
// and rtfBody searches for.
DocumentStyle arial12()
{
    return DocumentStyle(QStringLiteral("Arial"), 12, TableStyle());
}

QString htmlBody(const QString &markdown)
{
    const QString page = MarkdownDocument(markdown).html(arial12(), false);
    // 6 is the length of the opening tag, so the slice starts right behind it.
    const qsizetype from = page.indexOf(QLatin1String("<body>")) + 6;
    return page.mid(from, page.lastIndexOf(QLatin1String("</body>")) - from);
}

// The RTF between the header (which ends at the first "\cf1\n") and the closing brace.
QByteArray rtfBody(const QString &markdown)
{
    const QByteArray rtf = MarkdownDocument(markdown).rtf(arial12());
    // The whole end of the header is searched for because \cf1 alone also occurs in ordinary
    // paragraphs; 23 is its length, with the line feed as one byte.
    const qsizetype from = rtf.indexOf("\\viewkind4\\f0\\fs24\\cf1\n") + 23;
    return rtf.mid(from, rtf.size() - 1 - from);
}

// Opening of an ordinary paragraph: \sa140 is 140 twips, or 7 points, after it, and \sl300 with
// \slmult1 is 300/240, or 1.25 lines. The space at the end closes the last control word and is not
// printed.
const QByteArray P = "\\pard\\s0\\f0\\fs24\\cf1\\li0\\sa140\\sl300\\slmult1 ";
// The four borders of one cell, repeated before each \cellx, since in RTF that word closes the
// definition of a cell.
const QByteArray borders = "\\clbrdrt\\brdrs\\brdrw10\\brdrcf4\\clbrdrb\\brdrs\\brdrw10\\brdrcf4"
                           "\\clbrdrl\\brdrs\\brdrw10\\brdrcf4\\clbrdrr\\brdrs\\brdrw10\\brdrcf4";

struct Case {
    const char *name;
    const char *markdown;
    const char *html;
    // A QByteArray, unlike the other fields, so that a case can be built by adding to P and
    // borders.
    QByteArray rtf;
};

} // namespace

TEST(DocumentRender, RepresentativeDocuments)
{
    // Characters beyond ASCII appear in RTF as signed 16-bit numbers with "?" as the substitute:
    // the full-width colon U+FF1A is 65306 - 65536 = -230, and the emoji takes two numbers, one
    // for each surrogate. The short table row is filled up with an empty cell, and the three
    // columns end at 3000, 6000 and 9000. The javascript link keeps its text and loses its
    // address.
    const Case cases[] = {
        {"headings", "# T\n\n## Sub", "<h1>T</h1>\n<h2>Sub</h2>",
         "\\pard\\s1\\li0\\sb240\\sa140\\keepn\\b\\fs48 {T}\\b0\\par\n"
         "\\pard\\s2\\li0\\sb240\\sa140\\keepn\\b\\fs38 {Sub}\\b0\\par\n"},
        {"emphasis", "**b** *i* ~~s~~ `c`",
         "<p><strong>b</strong> <em>i</em> <span style=\"text-decoration:line-through\">s</span> <code>c</code></p>",
         P + "{\\b b}{ }{\\i i}{ }{\\strike s}{ }{\\f1\\fs20 c}\\par\n"},
        {"links", "[ok](https://e.com/?a=1&b=2) [bad](javascript:alert(1)) **[m](mailto:x@y.z)**",
         "<p><a href=\"https://e.com/?a=1&amp;b=2\">ok</a> bad <a href=\"mailto:x@y.z\"><strong>m</strong></a></p>",
         P + "{\\field{\\*\\fldinst HYPERLINK \"https://e.com/?a=1&b=2\"}{\\fldrslt{\\ul\\cf2 {ok}}}}{ }{bad}{ }"
             "{\\field{\\*\\fldinst HYPERLINK \"mailto:x@y.z\"}{\\fldrslt{\\ul\\cf2 {\\b m}}}}\\par\n"},
        {"nested lists", "- a\n  1. b\n  2. c\n- d",
         "<ul><li><p>a</p><ol start=\"1\"><li><p>b</p></li><li><p>c</p></li></ol></li><li><p>d</p></li></ul>",
         "\\pard\\s0\\f0\\fs24\\cf1\\ls1\\ilvl0 \\li420\\fi-240\\tx420\\sa80 {\\listtext \\u8226?\\tab}{a}\\par\n"
         "\\pard\\s0\\f0\\fs24\\cf1\\ls2\\ilvl1 \\li840\\fi-240\\tx840\\sa80 {\\listtext 1.\\tab}{b}\\par\n"
         "\\pard\\s0\\f0\\fs24\\cf1\\ls2\\ilvl1 \\li840\\fi-240\\tx840\\sa80 {\\listtext 2.\\tab}{c}\\par\n"
         "\\pard\\s0\\f0\\fs24\\cf1\\ls1\\ilvl0 \\li420\\fi-240\\tx420\\sa80 {\\listtext \\u8226?\\tab}{d}\\par\n"},
        {"task items", "- [x] done\n- [ ] todo",
         "<ul><li style=\"list-style-type:none\">☑ <p>done</p></li><li style=\"list-style-type:none\">☐ <p>todo</p></li></ul>",
         "\\pard\\s0\\f0\\fs24\\cf1\\li420\\fi-240\\tx420\\sa80 \\u9745?\\tab {done}\\par\n"
         "\\pard\\s0\\f0\\fs24\\cf1\\li420\\fi-240\\tx420\\sa80 \\u9744?\\tab {todo}\\par\n"},
        {"code", "```\nx < 1 {}\n```", "<pre><code>x &lt; 1 {}\n</code></pre>",
         P + "\\f1\\fs20\\cb3 x < 1 \\{\\}\\cb0\\par\n"},
        {"quotes", "> q\n> > qq", "<blockquote><p>q</p><blockquote><p>qq</p></blockquote></blockquote>",
         "\\pard\\s0\\f0\\fs24\\cf1\\li420\\sa140\\sl300\\slmult1 {q}\\par\n"
         "\\pard\\s0\\f0\\fs24\\cf1\\li840\\sa140\\sl300\\slmult1 {qq}\\par\n"},
        {"table", "| L | C | R |\n|:--|:-:|--:|\n| 1 | 2 |",
         "<div style=\"overflow-x:auto\"><table><thead><tr><th style=\"text-align:left;white-space:nowrap\">L</th>"
         "<th style=\"text-align:center;white-space:nowrap\">C</th><th style=\"text-align:right;white-space:nowrap\">R</th>"
         "</tr></thead><tbody><tr><td style=\"text-align:left;white-space:nowrap\">1</td>"
         "<td style=\"text-align:center;white-space:nowrap\">2</td><td style=\"text-align:right\"></td></tr></tbody></table></div>",
         "\\trowd\\trgaph100\\trleft0\\trhdr" + borders + "\\clcbpat3\\cellx3000" + borders + "\\clcbpat3\\cellx6000"
             + borders + "\\clcbpat3\\cellx9000\n"
               "\\pard\\intbl\\ql\\f0\\fs24 \\b {L}\\b0 \\cell \\pard\\intbl\\qc\\f0\\fs24 \\b {C}\\b0 \\cell "
               "\\pard\\intbl\\qr\\f0\\fs24 \\b {R}\\b0 \\cell \\row\n"
               "\\trowd\\trgaph100\\trleft0" + borders + "\\cellx3000" + borders + "\\cellx6000" + borders + "\\cellx9000\n"
               "\\pard\\intbl\\ql\\f0\\fs24 {1}\\cell \\pard\\intbl\\qc\\f0\\fs24 {2}\\cell "
               "\\pard\\intbl\\qr\\f0\\fs24 \\cell \\row\n"
               "\\pard\\par\n"},
        {"CJK", "中文：测试 😀", "<p>中文：测试 😀</p>",
         P + "{\\u20013?\\u25991?\\u-230?\\u27979?\\u-29739? \\u-10179?\\u-8704?}\\par\n"},
        {"break and rule", "a  \nb\n\n---", "<p>a<br>b</p>\n<hr>",
         P + "{a}{\\line\n}{b}\\par\n" + P + "\\brdrb\\brdrs\\brdrw10\\brdrcf4 \\par\n"},
    };
    for (const Case &c : cases) {
        const QString markdown = QString::fromUtf8(c.markdown);
        EXPECT_EQ(htmlBody(markdown), QString::fromUtf8(c.html)) << c.name;
        EXPECT_EQ(rtfBody(markdown), c.rtf) << c.name;
    }
}

TEST(DocumentRender, HeadingLevelsOutsideOneToSixAreClamped)
{
    // Built from blocks because Markdown has no heading of level 9 or 0.
    const MarkdownDocument document = MarkdownDocument::fromBlocks(
        {DocumentBlock::heading(9, {TextRun(QStringLiteral("x"))}), DocumentBlock::heading(0, {TextRun(QStringLiteral("y"))})});
    const QString html = document.html(arial12(), false);
    EXPECT_TRUE(html.contains(QLatin1String("<h6>x</h6>\n<h1>y</h1>")));
    const QByteArray rtf = document.rtf(arial12());
    // Level 9 takes style 6 at the body size of 12 points, level 0 takes style 1 at twice that.
    EXPECT_TRUE(rtf.contains("\\pard\\s6\\li0\\sb240\\sa140\\keepn\\b\\fs24 {x}"));
    EXPECT_TRUE(rtf.contains("\\pard\\s1\\li0\\sb240\\sa140\\keepn\\b\\fs48 {y}"));
}
