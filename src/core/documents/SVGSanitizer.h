#pragma once

#include <QString>

#include <optional>

// Makes an SVG document from the clipboard safe to show and to save: whatever a
// browser or viewer may do with it, it runs no script and loads nothing from outside
// the file. Elements that run or change things (script, foreignObject, the animation
// elements, XHTML content), event handler attributes, links other than to a fragment
// of the document or an embedded raster image, styles that import or refer outside,
// processing instructions, the document type and nesting beyond maximumDepth are
// dropped; everything else is kept. Attributes and elements are matched by local name
// and namespace, so no prefix hides them.
//
// Pure functions, safe on any thread.
class SVGSanitizer {
public:
    static inline const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
    static inline const QString xlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");
    static inline const QString xhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");
    // Elements deeper than this (the root is level 1) are dropped with their content.
    static constexpr int maximumDepth = 256;

    // The sanitised document, laid out as the original, or none when the text is not a
    // well-formed XML document whose root is an svg element in the SVG namespace.
    static std::optional<QString> sanitizedSVG(const QString &text);

    // Whether style text refers to nothing outside the document: after CSS escapes and
    // comments are resolved, no script URL, no import, no bindings, and every url()
    // names a fragment ("#id") or an embedded PNG, JPEG, GIF or WebP image.
    static bool isSafeLocalStyle(const QString &style);

    // Whether a link may stay: a fragment of the document, or an embedded PNG, JPEG,
    // GIF or WebP image in Base64.
    static bool isSafeLink(const QString &value);
};
