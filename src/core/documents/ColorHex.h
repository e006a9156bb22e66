#pragma once

#include <QString>

// Colours of styles and templates are six upper-case hexadecimal digits without "#".
// Every colour that comes from a user, a template file or a Word document passes
// through here before it is stored or written into HTML, CSS, RTF or XML.
class ColorHex {
public:
    // Upper-cases the text and keeps only the ASCII hexadecimal digits; exactly six
    // left make the colour, anything else gives `fallback`. Full-width digits do not
    // count, so the result is always plain ASCII.
    static QString normalize(const QString &text, const QString &fallback);
    // True for exactly six upper-case ASCII hexadecimal digits.
    static bool isNormalized(const QString &text);
};
