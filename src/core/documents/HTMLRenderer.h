#pragma once

#include "documents/DocumentBlock.h"

#include <QString>

struct DocumentStyle;
class MarkdownDocument;

// One self-contained HTML page for a document: an embedded style sheet from a fixed
// base and the style's export template, the blocks as plain elements, and the
// template's header and footer. No script and no external resource.
class HTMLRenderer {
public:
    static QString render(const MarkdownDocument &document, const DocumentStyle &style, bool preview);

    // A template colour as CSS: "#" and six upper-case hexadecimal digits when the
    // text normalises to them, else `fallback` as given.
    static QString color(const QString &text, const QString &fallback);
    // The shortest decimal that reads back as the same number, always with a fraction
    // ("12.0", "0.5", "1.25").
    static QString number(double value);
};
