#pragma once

#include "documents/DocumentBlock.h"

#include <QString>

struct DocumentStyle;
class MarkdownDocument;

// One self-contained HTML page for a document: an embedded style sheet from a fixed
// base and the style's export template, the blocks as plain elements, and the
// template's header and footer. No script and no external resource.
//
// A preview (in a pane of the program's) has no page margins: the pane is no sheet.
// The page is laid out for a browser window: a table is as large as the body's text,
// and scrolls sideways when it is wider than the window. The page printed to PDF is laid
// out for A4 at the template's margins: a table too wide for a portrait page turns the
// pages landscape, is set smaller down to a legible floor, and past that is printed as
// bands of its columns; its numbers and dates are never broken.
class HTMLRenderer {
public:
    struct PrintedPage {
        QString html;
        bool landscape = false;
        // Tables printed as bands of columns, being too wide for the page.
        int splitTables = 0;
    };

    static QString render(const MarkdownDocument &document, const DocumentStyle &style, bool preview);
    static PrintedPage renderForPrint(const MarkdownDocument &document, const DocumentStyle &style);

    // A template colour as CSS: "#" and six upper-case hexadecimal digits when the
    // text normalises to them, else `fallback` as given.
    static QString color(const QString &text, const QString &fallback);
    // The shortest decimal that reads back as the same number, always with a fraction
    // ("12.0", "0.5", "1.25").
    static QString number(double value);
};
