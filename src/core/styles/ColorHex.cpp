/*
 * Turns colour text into six upper-case hexadecimal digits, leniently in normalize() and strictly
 * in parseTyped(); the shared digit test accepts upper case only, so both upper-case the text
 * before using it.
 */
#include "styles/ColorHex.h"

namespace {
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}
} // namespace

QString ColorHex::normalize(const QString &text, const QString &fallback)
{
    QString digits;
    digits.reserve(6);
    for (QChar c : text.toUpper()) {
        // Skipped characters are not counted: "#2f-6f ed" gives "2F6FED", while "red" leaves only
        // "ED" and gives the fallback.
        if (!isHexDigit(c))
            continue;
        if (digits.size() == 6)
            return fallback; // a seventh digit: not a colour
        digits.append(c);
    }
    return digits.size() == 6 ? digits : fallback;
}

bool ColorHex::isNormalized(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

std::optional<QString> ColorHex::parseTyped(const QString &text)
{
    QString digits = text.trimmed().toUpper();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (!isNormalized(digits))
        return std::nullopt;
    return digits;
}
