#pragma once

#include <QString>

struct DocumentStyle;

// The pages a clip's text becomes when it is exported or previewed as HTML or SVG:
// the HTML page (an SVG document shown as an image, HTML rebuilt without what runs or
// loads (HTMLSanitizer), anything else rendered as Markdown), the SVG (an SVG document sanitised, anything else the
// rendered page inside a foreign object) and the preview window's page for an SVG.
//
// Pure functions, safe on any thread.
class ExportPage {
public:
    // The width of the SVG page, and the characters a line of it holds.
    static constexpr int svgWidth = 1200;
    static constexpr int svgLineCharacters = 52;

    // The HTML export page.
    static QString renderedHTML(const QString &text, const DocumentStyle &style);
    // The SVG export.
    static QString svg(const QString &text, const DocumentStyle &style);
    // Whether the text already is HTML: it begins with a document type, html, head or
    // body tag, or holds an opening tag of a common block or media element.
    static bool isHTMLSource(const QString &text);
    // The preview window's page showing an SVG document as an image that fills it.
    static QString svgPreviewPage(const QString &svg);

    // The height of the SVG page for a text: 32 pixels a line of 52 characters plus
    // 160, at least 600.
    static qint64 svgHeight(const QString &text);
    // The SVG of last resort: the text as one text element.
    static QString plainTextSVG(const QString &text);
};
