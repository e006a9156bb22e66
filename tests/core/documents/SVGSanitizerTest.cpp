/*
 * Feeds SVG text to SVGSanitizer and checks what is removed, what survives and which input is
 * refused altogether. sanitizedSVG gives back a cleaned document or an empty optional, and its
 * results are searched for fragments and parsed again to prove they are still XML. The two rules
 * for references, isSafeLocalStyle for CSS text and isSafeLink for link values, are also tested
 * alone with short strings.
 */
#include "documents/SVGSanitizer.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The default namespace is required, since a root without it is refused. The xlink prefix is
// declared here so that a case can use xlink:href and still be well-formed.
const QString svgOpen = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">");

QString wrap(const QString &inner)
{
    return svgOpen + inner + QStringLiteral("</svg>");
}

// atEnd() also becomes true after a parse error, so the loop ends on broken input and hasError()
// decides. The reader handles namespaces too: a prefix whose declaration was lost counts as an
// error.
bool isWellFormed(const QString &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

TEST(SVGSanitizerTest, HostileDocumentsLoseWhatRunsOrLoads)
{
    struct Case {
        const char *name;
        QString input;
        QStringList gone;  // must not appear in the result (lower-cased comparison)
        QStringList kept;  // must appear as written
    };
    // Elements and attributes are judged by namespace and local name, not by prefix: s:script goes
    // like script, and q:href is treated as a link because q is bound to XLink. A removed element
    // takes its content along, so "alert" must vanish with it. In CSS, \75 is "u" and \69 is "i",
    // so those cases spell url( and @import. The entity &who; has to be replaced by its text,
    // because without the document type it would be undeclared.
    const Case cases[] = {
        {"script in any case and prefix", wrap("<script>alert(1)</script><SCRIPT>alert(2)</SCRIPT>"
                                               "<s:script xmlns:s=\"http://www.w3.org/2000/svg\">alert(3)</s:script><rect/>"),
         {"alert", "script"}, {"<rect/>"}},
        {"event handlers on every element", wrap("<rect onclick=\"alert(1)\" ONLOAD=\"alert(2)\" width=\"3\"/>"),
         {"onclick", "onload", "alert"}, {"width=\"3\""}},
        {"XLink href under a foreign prefix",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:q=\"http://www.w3.org/1999/xlink\">"
         "<a q:href=\"javascript:alert(1)\"><text>x</text></a><use q:href=\"#ok\"/></svg>",
         {"javascript"}, {"q:href=\"#ok\""}},
        {"href in no namespace", wrap("<image href=\"http://127.0.0.1:9/a.png\"/><image href=\" #frag\"/>"),
         {"127.0.0.1"}, {"href=\" #frag\""}},
        {"animation setting a link to a script",
         wrap("<a><animate attributeName=\"href\" values=\"javascript:alert(1)\"/>"
              "<set attributeName=\"href\" to=\"javascript:alert(2)\"/><animateMotion/><animateTransform/><text>t</text></a>"),
         {"javascript", "animate", "<set"}, {"<text>t</text>"}},
        {"foreign objects and HTML", wrap("<foreignObject><div xmlns=\"http://www.w3.org/1999/xhtml\">hi</div></foreignObject>"
                                          "<h:img xmlns:h=\"http://www.w3.org/1999/xhtml\" src=\"http://127.0.0.1:9/i\"/>"),
         {"foreignobject", "<div", "img", "127.0.0.1"}, {}},
        {"url() to the network in style attribute, element and presentation attribute",
         wrap("<style>rect{fill:url(http://127.0.0.1:9/a#g)}</style><style>rect{fill:url(#g)}</style>"
              "<rect style=\"fill:url( '//127.0.0.1:9/b' )\" fill=\"url(https://127.0.0.1:9/c)\" stroke=\"url(#g)\"/>"),
         {"127.0.0.1", "'//"}, {"<style>rect{fill:url(#g)}</style>", "stroke=\"url(#g)\""}},
        {"CSS escapes and comments do not hide a URL",
         wrap("<rect style=\"fill:\\75 rl(http://127.0.0.1:9/e)\"/><rect style=\"fill:u\\rl(//h/x)\"/>"
              "<style>@\\69mport 'x.css';</style><style>a{b:url(/**/http://h/)}</style><circle r=\"1\"/>"),
         {"127.0.0.1", "mport", "//h"}, {"<circle r=\"1\"/>"}},
        {"processing instructions and the document type",
         "<?xml version=\"1.0\"?><?xml-stylesheet href=\"http://127.0.0.1:9/s.css\"?>"
         "<!DOCTYPE svg [<!ENTITY who \"world\">]>" + wrap("<text>hello &who;</text>"),
         {"xml-stylesheet", "doctype", "entity", "127.0.0.1"}, {"<text>hello world</text>"}},
        {"embedded raster images and fragments stay",
         wrap("<image xlink:href=\"data:image/png;base64,iVBORw0KGgo=\"/><use href=\"#a\"/>"
              "<rect style=\"fill:url(&quot;data:image/webp;base64,AAAA&quot;)\"/>"),
         {}, {"xlink:href=\"data:image/png;base64,iVBORw0KGgo=\"", "href=\"#a\"", "data:image/webp;base64,AAAA"}},
        {"an SVG data image could load more", wrap("<image href=\"data:image/svg+xml;base64,PHN2Zz4=\"/>"),
         {"svg+xml"}, {}},
    };
    // The checks complement each other: an empty drawing would pass the search for removed words,
    // and unchanged input would pass the search for kept ones.
    for (const Case &c : cases) {
        const std::optional<QString> out = SVGSanitizer::sanitizedSVG(c.input);
        // ASSERT leaves the whole test here, since the lines below dereference the result; later
        // cases are then not run.
        ASSERT_TRUE(out) << c.name;
        const QString lowered = out->toLower();
        // Both sides are lower-cased so that a leftover in another spelling, such as ONLOAD, is
        // found too. Kept fragments are compared exactly, because their case and quoting must not
        // change.
        for (const QString &word : c.gone)
            EXPECT_FALSE(lowered.contains(word.toLower())) << c.name << ": " << word.toStdString() << " in\n"
                                                           << out->toStdString();
        for (const QString &word : c.kept)
            EXPECT_TRUE(out->contains(word)) << c.name << ": " << word.toStdString() << " missing from\n"
                                             << out->toStdString();
        EXPECT_TRUE(isWellFormed(*out)) << c.name;
    }
}

TEST(SVGSanitizerTest, OnlySvgDocumentsInTheSvgNamespaceAreRecognised)
{
    // White space before and after the root element is accepted, in contrast to the Markdown text
    // around an SVG in the list below.
    EXPECT_TRUE(SVGSanitizer::sanitizedSVG(QStringLiteral("  \n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n")));
    // Upper-case root name in the namespace still counts, as the name is compared lower-cased.
    EXPECT_TRUE(SVGSanitizer::sanitizedSVG(QStringLiteral("<SVG xmlns=\"http://www.w3.org/2000/svg\"/>")));
    const char *notSvg[] = {
        "<svg width=\"1\"/>",                                    // no namespace
        "<svg xmlns=\"http://www.w3.org/2000/svg/\"/>",          // not exactly the namespace
        "<html xmlns=\"http://www.w3.org/2000/svg\"/>",          // another root
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>",   // not well-formed
        "# Title\n\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", // Markdown around it
        "<svg xmlns=\"http://www.w3.org/2000/svg\"/><svg xmlns=\"http://www.w3.org/2000/svg\"/>",
        "",
    };
    // Refusal means an empty optional rather than an empty document, so a caller can tell "not an
    // SVG" from a drawing that lost its content.
    for (const char *text : notSvg)
        EXPECT_FALSE(SVGSanitizer::sanitizedSVG(QString::fromUtf8(text))) << text;
}

TEST(SVGSanitizerTest, DeepNestingIsCutAndLayoutKept)
{
    // This has to exceed maximumDepth, otherwise nothing would be cut and "bottom" would stay in
    // the result.
    const int levels = 100000;
    QString deep = svgOpen;
    for (int i = 0; i < levels; ++i)
        deep += QStringLiteral("<g>");
    deep += QStringLiteral("<text>bottom</text>");
    for (int i = 0; i < levels; ++i)
        deep += QStringLiteral("</g>");
    deep += QStringLiteral("</svg>");
    // The root is level 1 and the groups are levels 2 to 100001, which puts the text at level
    // 100002.
    const std::optional<QString> out = SVGSanitizer::sanitizedSVG(deep);
    ASSERT_TRUE(out);
    // Below the root, levels 2 to maximumDepth stay (the deepest now empty).
    EXPECT_EQ(out->count(QStringLiteral("<g>")) + out->count(QStringLiteral("<g/>")), SVGSanitizer::maximumDepth - 1);
    EXPECT_FALSE(out->contains(QStringLiteral("bottom")));
    EXPECT_TRUE(isWellFormed(*out));

    // White space between parts of a text is part of the picture and stays as it was.
    const QString text = wrap(QStringLiteral("\n  <text>A<tspan>B</tspan><tspan>C</tspan> <tspan>D</tspan></text>\n"));
    // The gap between C and D is visible when drawn, and B and C touch because nothing separates
    // them. Re-indenting or trimming the output would change both.
    EXPECT_TRUE(SVGSanitizer::sanitizedSVG(text)->contains(
        QStringLiteral("\n  <text>A<tspan>B</tspan><tspan>C</tspan> <tspan>D</tspan></text>\n")));
}

TEST(SVGSanitizerTest, StyleTextMayReferOnlyToTheDocument)
{
    struct Case { const char *style; bool safe; };
    // Accepted url() targets are fragments and base64 raster images, with optional quotes, inner
    // spaces and any letter case. @import is refused even with a local target, and image-set
    // because it can name a file without url(). A comment holding a harmless url(#a) must not
    // vouch for the real one after it, and escaped letters must be read as the letters they stand
    // for.
    const Case cases[] = {
        {"fill:red;stroke:#000", true},
        {"fill:url(#grad)", true},
        {"fill:url( \"#grad\" )", true},
        {"background:url(data:image/jpeg;base64,/9j/4AAQ)", true},
        {"background:url('DATA:IMAGE/GIF;BASE64,R0lG')", true},
        {"fill:url(http://127.0.0.1/x)", false},
        {"fill:url(HTTPS://h/x)", false},
        {"fill:url(//h/x)", false},
        {"fill:url(file:///etc/passwd)", false},
        {"fill:url(other.svg#g)", false},
        {"fill:url(data:image/svg+xml;base64,AA)", false},
        {"@import url(#x)", false},
        {"@IMPORT 'x.css'", false},
        {"x:javascript:alert(1)", false},
        {"fill:\\75\\72\\6c(http://h/)", false},
        {"fill:u\\\nrl(http://h/)", false},
        {"fill:/* url(#a) */url(//h)", false},
        {"background-image:image-set('http://h/a.png' 1x)", false},
        {"width:expression(alert(1))", false},
        {"font-family:'Noto Sans CJK SC'", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SVGSanitizer::isSafeLocalStyle(QString::fromUtf8(c.style)), c.safe) << c.style;
}

TEST(SVGSanitizerTest, LinksStayOnlyInsideTheDocument)
{
    struct Case { const char *link; bool safe; };
    const Case cases[] = {
        {"#a", true},
        {"  #a ", true},
        {"\t#a", true},
        {"data:image/png;base64,AAAA", true},
        {"Data:Image/PNG;Base64,AAAA", true},
        {"data:image/svg+xml,<svg/>", false},
        {"data:text/html,<script>", false},
        {"javascript:alert(1)", false},
        {"java\tscript:alert(1)", false},
        {"http://h/#a", false},
        {"a.svg#x", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SVGSanitizer::isSafeLink(QString::fromUtf8(c.link)), c.safe) << c.link;
}

} // namespace
