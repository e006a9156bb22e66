/*
 * Turns a text into a page for export or preview. Both exports first ask SVGSanitizer whether the
 * text is an SVG document and use its cleaned result if there is one. Otherwise the HTML export
 * sends HTML source to HTMLSanitizer and renders anything else as Markdown, while the SVG export
 * renders the text as Markdown in either case, then cuts the style sheet and body out of that page
 * and sets them in a foreign object. If the page cannot be cut apart, one plain text element takes
 * its place. No state is kept between calls.
 */
#include "documents/ExportPage.h"

#include "documents/HTMLSanitizer.h"
#include "documents/MarkdownDocument.h"
#include "documents/SVGSanitizer.h"
#include "documents/XmlEscape.h"
#include "styles/DocumentStyle.h"

#include <QRegularExpression>

namespace {

// Stops inside the src attribute, so the base64 data and then imagePageEnd must follow directly.
// The 64px taken off the image's height are the body's 32px padding above and below.
QString imagePageStart()
{
    return QLatin1String("<!doctype html><html><head><meta charset=\"utf-8\">") + HTMLSanitizer::policyMeta()
        + QLatin1String(
            "<meta name=\"viewport\" content=\"width=device-width\"><style>"
            "html,body{margin:0;min-height:100%;background:#f1f3f5}body{display:flex;align-items:flex-start;"
            "justify-content:center;padding:32px;box-sizing:border-box}img{display:block;max-width:100%;"
            "max-height:calc(100vh - 64px);height:auto;object-fit:contain}</style></head><body>"
            "<img src=\"data:image/svg+xml;base64,");
}
const QLatin1String imagePageEnd("\" alt=\"SVG image\"></body></html>");

// Unlike the export page this sets no greatest height: an image taller than the window keeps its
// proportions and the body scrolls.
const QLatin1String previewPageStart(
    "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\"><style>"
    "html,body{margin:0;width:100%;height:100%;background:#f1f3f5}body{display:flex;align-items:flex-start;"
    "justify-content:center;overflow:auto}img{display:block;max-width:100%;height:auto}</style></head><body>"
    "<img src=\"data:image/svg+xml;base64,");
const QLatin1String previewPageEnd("\" alt=\"SVG preview\"></body></html>");

QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Stands in for the regular expression's word class: a name followed by one of these is part of a
// longer word.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.category() == QChar::Mark_NonSpacing;
}

// The elements whose opening tag anywhere makes a text HTML.
const QStringList &htmlElements()
{
    static const QStringList names = {
        QStringLiteral("article"), QStringLiteral("aside"),  QStringLiteral("blockquote"), QStringLiteral("br"),
        QStringLiteral("button"),  QStringLiteral("canvas"), QStringLiteral("div"),        QStringLiteral("footer"),
        QStringLiteral("form"),    QStringLiteral("h1"),     QStringLiteral("h2"),         QStringLiteral("h3"),
        QStringLiteral("h4"),      QStringLiteral("h5"),     QStringLiteral("h6"),         QStringLiteral("header"),
        QStringLiteral("hr"),      QStringLiteral("iframe"), QStringLiteral("img"),        QStringLiteral("main"),
        QStringLiteral("nav"),     QStringLiteral("ol"),     QStringLiteral("p"),          QStringLiteral("pre"),
        QStringLiteral("section"), QStringLiteral("span"),   QStringLiteral("style"),      QStringLiteral("svg"),
        QStringLiteral("table"),   QStringLiteral("ul"),
    };
    return names;
}

// "<", optional white space, one of the element names, then a word boundary, with a
// ">" somewhere after it: the tag test as a single forward scan, because the pattern
// "<\s*(name)\b[^>]*>" would take quadratic time on a text of many unclosed tags.
bool hasOpeningTag(const QString &text)
{
    // A tag needs a ">" after it, so the last one bounds the whole scan. Without any, the answer
    // is no at once.
    const qsizetype lastClose = text.lastIndexOf(QLatin1Char('>'));
    if (lastClose < 0)
        return false;
    for (qsizetype at = text.indexOf(QLatin1Char('<')); at >= 0 && at < lastClose;
         at = text.indexOf(QLatin1Char('<'), at + 1)) {
        qsizetype i = at + 1;
        // Stops at the next "<" at the latest, so the stretches scanned from successive "<" do not
        // overlap and the work stays linear.
        while (i < lastClose && text[i].isSpace())
            ++i;
        for (const QString &name : htmlElements()) {
            // With "<p>", i is 1 and end is 2, the index of the ">". As end never passes
            // lastClose, text[end] below is always a valid index.
            const qsizetype end = i + name.size();
            if (end > lastClose || QStringView(text).mid(i, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // \b: the name must not run on into a longer word ("<pa" is no "<p").
            if (!isWordCharacter(text[end]))
                return true;
        }
    }
    return false;
}

} // namespace

QString ExportPage::renderedHTML(const QString &text, const DocumentStyle &style)
{
    // Must come before the HTML test: "svg" is among htmlElements(), so an SVG document would
    // otherwise be taken for HTML. An SVG that yields no document here goes on to that test.
    if (const std::optional<QString> document = SVGSanitizer::sanitizedSVG(text))
        return imagePageStart() + base64(*document) + imagePageEnd;
    // Not as it is: a browser opening the file would run the HTML's scripts.
    if (isHTMLSource(text))
        return HTMLSanitizer::sanitizedPage(text);
    return MarkdownDocument(text).html(style, false);
}

bool ExportPage::isHTMLSource(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    static const QRegularExpression documentStart(
        QStringLiteral("^\\s*(?:<!doctype\\s+html?\\b|<html\\b|<head\\b|<body\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    // These openings count even when unclosed: "<html" alone is enough here, whereas
    // hasOpeningTag() needs a ">" later in the text.
    if (documentStart.match(trimmed).hasMatch())
        return true;
    return hasOpeningTag(trimmed);
}

qint64 ExportPage::svgHeight(const QString &text)
{
    qint64 rows = 0;
    qint64 scalars = 0;
    // Rounds up to whole rows: 52 characters take one, 53 take (53 + 51) / 52 = 2. An empty line
    // still takes one.
    auto endLine = [&] { rows += scalars == 0 ? 1 : (scalars + svgLineCharacters - 1) / svgLineCharacters; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is one character, so an emoji outside the basic plane does not count
        // twice. An unpaired surrogate counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (isLineBreak(c)) {
            endLine();
            scalars = 0;
        } else {
            ++scalars;
        }
    }
    // The last line has no break after it to count it. This also gives an empty text its one row.
    endLine();
    // 13 rows give 576 and are raised to 600; 14 rows give 608.
    return qMax<qint64>(600, rows * 32 + 160);
}

QString ExportPage::plainTextSVG(const QString &text)
{
    return QLatin1String("<svg xmlns=\"") + SVGSanitizer::svgNamespace
        + QLatin1String("\" width=\"1200\" height=\"600\" viewBox=\"0 0 1200 600\"><text x=\"60\" y=\"80\">")
        + xmlEscape(text) + QLatin1String("</text></svg>");
}

QString ExportPage::svg(const QString &text, const DocumentStyle &style)
{
    if (const std::optional<QString> document = SVGSanitizer::sanitizedSVG(text))
        return *document;
    const QString page = MarkdownDocument(text).html(style, false);
    const QLatin1String styleTag("<style>");
    const qsizetype styleAt = page.indexOf(styleTag);
    // The cut relies on there being exactly one style tag; with a second, it would be unclear
    // which holds the page's rules.
    if (styleAt < 0 || page.indexOf(styleTag, styleAt + styleTag.size()) >= 0)
        return plainTextSVG(text);
    const QStringView rest = QStringView(page).mid(styleAt + styleTag.size());
    const qsizetype styleEnd = rest.indexOf(QLatin1String("</style>"));
    const qsizetype bodyStart = rest.indexOf(QLatin1String("<body>"));
    const qsizetype bodyEnd = rest.indexOf(QLatin1String("</body>"));
    // The 6 is the length of "<body>", here and in the cut below. It keeps the body's length from
    // going negative.
    if (styleEnd < 0 || bodyStart < 0 || bodyEnd < 0 || bodyEnd < bodyStart + 6)
        return plainTextSVG(text);
    QString css = rest.left(styleEnd).toString();
    // Inside the SVG there is no body element, so its rules move to the class the div below
    // carries.
    css.replace(QLatin1String("body{"), QLatin1String(".svg-document{"));
    QString body = rest.mid(bodyStart + 6, bodyEnd - bodyStart - 6).toString();
    // The result is XML, where an unclosed "<br>" or "<hr>" would make the whole file malformed.
    body.replace(QLatin1String("<br>"), QLatin1String("<br/>"));
    body.replace(QLatin1String("<hr>"), QLatin1String("<hr/>"));

    // An estimate from the source text, not a measured layout. The picture, its view box, the
    // foreign object and the div share it, so one unit stays one pixel; content running past it is
    // hidden.
    const QString height = QString::number(svgHeight(text));
    const QString &svgNS = SVGSanitizer::svgNamespace;
    const QString &xhtmlNS = SVGSanitizer::xhtmlNamespace;
    QString out;
    out.reserve(css.size() + body.size() + 600);
    out += QLatin1String("<svg xmlns=\"") + svgNS + QLatin1String("\" xmlns:xhtml=\"") + xhtmlNS
        + QLatin1String("\" width=\"1200\" height=\"") + height + QLatin1String("\" viewBox=\"0 0 1200 ") + height
        + QLatin1String("\">\n  <foreignObject x=\"0\" y=\"0\" width=\"1200\" height=\"") + height
        + QLatin1String("\">\n    <div xmlns=\"") + xhtmlNS
        + QLatin1String("\" class=\"svg-document\" style=\"box-sizing:border-box;width:1200px;height:") + height
        // The stylesheet's page rule gives the document the template's margins too;
        // inside the fixed-width picture they would push the right side out of view.
        + QLatin1String("px;overflow:hidden;padding:60px 80px;margin:0\">\n      ");
    out += body;
    // The style sheet comes after the document: as the div's first child it would keep
    // the title from being the first child, which the title's rule ("h1:first-child")
    // asks for, and the title would lose its centring and size.
    out += QLatin1String("\n      <style>");
    out += css;
    out += QLatin1String("</style>\n    </div>\n  </foreignObject>\n</svg>");
    return out;
}

QString ExportPage::svgPreviewPage(const QString &svg)
{
    // Base64 holds no quote or angle bracket, so the document cannot end the src attribute early.
    // Browsers run no scripts in an SVG shown through an img element.
    return previewPageStart + base64(svg) + previewPageEnd;
}
