#pragma once

#include <QString>

#include <optional>

// Colours of styles and templates are six upper-case hexadecimal digits without "#".
// Every colour that comes from a user, a template file or a Word document passes
// through here before it is stored or written into HTML, CSS, RTF or XML.
class ColorHex {
public:
    // Upper-cases the text and keeps only the ASCII hexadecimal digits; exactly six
    // left make the colour, anything else gives `fallback`. Full-width digits do not
    // count, so the result is always plain ASCII.
    static QString normalize(const QString &text, const QString &fallback);
    // What a person typed as a colour: six ASCII hexadecimal digits, in either case,
    // with or without one leading "#" and surrounding blanks; upper-cased without the
    // "#". Anything else (three digits, a name, a seventh digit, other characters
    // between them) is no colour, where normalize() would have kept the digits.
    static std::optional<QString> parseTyped(const QString &text);
    // True for exactly six upper-case ASCII hexadecimal digits.
    static bool isNormalized(const QString &text);
};
