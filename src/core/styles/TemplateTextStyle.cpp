/*
 * Holds the text settings of an export template, converts them to and from JSON, and supplies the
 * range helpers that the table and header/footer settings also use. Values are limited once, in
 * the full constructor, which the default constructor and fromJson both go through. Changing a
 * helper's limits therefore changes what those other classes accept too.
 */
#include "styles/TemplateTextStyle.h"

#include "styles/ColorHex.h"
#include "support/JsonFields.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

TemplateTextStyle::TemplateTextStyle()
    : TemplateTextStyle(QStringLiteral("PingFang SC"), QStringLiteral("Arial"), 12, colorFallback, false,
        TemplateAlignment::left, 1.5, 0, 0, 0.5, false, false)
{
}

// The helpers are static, so they can run in the initialiser list before the object is complete.
// Inside it each argument names the parameter, not the field of the same name. The three spacings
// at the end of the number list are neighbouring doubles, so their order matters at every call.
TemplateTextStyle::TemplateTextStyle(const QString &chineseFont, const QString &westernFont, qint64 size,
    const QString &colorHex, bool bold, TemplateAlignment alignment, double lineSpacing, double firstLineIndent,
    double beforeSpacing, double afterSpacing, bool plainTextNumbering, bool orderedListUsesPeriod)
    : chineseFont(chineseFont)
    , westernFont(westernFont)
    , size(clampedFontSize(size))
    , colorHex(ColorHex::normalize(colorHex, colorFallback))
    , bold(bold)
    , alignment(alignment)
    , lineSpacing(clampedLineSpacing(lineSpacing))
    , firstLineIndent(clampedNonNegative(firstLineIndent))
    , beforeSpacing(clampedNonNegative(beforeSpacing))
    , afterSpacing(clampedNonNegative(afterSpacing))
    , plainTextNumbering(plainTextNumbering)
    , orderedListUsesPeriod(orderedListUsesPeriod)
{
}

qint64 TemplateTextStyle::clampedFontSize(qint64 size)
{
    // The explicit type is needed because the limits are int literals and deduction would fail.
    // The result is returned by value, since std::clamp may hand back a reference to a temporary
    // limit.
    return std::clamp<qint64>(size, 6, 72);
}

double TemplateTextStyle::clampedLineSpacing(double value)
{
    // NaN needs its own test: NaN < 0.5 is false, so the comparison alone would keep it. 0.3
    // becomes 0.5, 1.5 stays, and nothing limits the value from above.
    return std::isnan(value) || value < 0.5 ? 0.5 : value;
}

// Negative infinity and NaN both give 0, but positive infinity is returned unchanged. Keeping NaN
// out also matters for operator==, because a style holding one would not equal itself.
double TemplateTextStyle::clampedNonNegative(double value)
{
    return std::isnan(value) || value < 0 ? 0 : value;
}

std::optional<QJsonObject> TemplateTextStyle::toJson() const
{
    // Only the floating-point fields can be non-finite, so these four are the ones to test; a new
    // double field belongs in this list.
    for (double value : {lineSpacing, firstLineIndent, beforeSpacing, afterSpacing}) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return QJsonObject {
        {QStringLiteral("chineseFont"), chineseFont},
        {QStringLiteral("westernFont"), westernFont},
        {QStringLiteral("size"), size},
        {QStringLiteral("colorHex"), colorHex},
        {QStringLiteral("bold"), bold},
        {QStringLiteral("alignment"), rawValue(alignment)},
        {QStringLiteral("lineSpacing"), lineSpacing},
        {QStringLiteral("firstLineIndent"), firstLineIndent},
        {QStringLiteral("beforeSpacing"), beforeSpacing},
        {QStringLiteral("afterSpacing"), afterSpacing},
        {QStringLiteral("plainTextNumbering"), plainTextNumbering},
        {QStringLiteral("orderedListUsesPeriod"), orderedListUsesPeriod},
    };
}

std::optional<TemplateTextStyle> TemplateTextStyle::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const TemplateTextStyle standard;
    const QString chineseFont = fields.string("chineseFont"_L1, standard.chineseFont);
    const QString westernFont = fields.string("westernFont"_L1, standard.westernFont);
    const qint64 size = fields.integer("size"_L1, standard.size);
    const QString color = fields.string("colorHex"_L1, standard.colorHex);
    const bool bold = fields.boolean("bold"_L1, standard.bold);
    const auto alignment = fields.enumeration<TemplateAlignment>("alignment"_L1);
    const double lineSpacing = fields.number("lineSpacing"_L1, standard.lineSpacing);
    const double firstLineIndent = fields.number("firstLineIndent"_L1, standard.firstLineIndent);
    const double beforeSpacing = fields.number("beforeSpacing"_L1, standard.beforeSpacing);
    const double afterSpacing = fields.number("afterSpacing"_L1, standard.afterSpacing);
    const bool plainTextNumbering = fields.boolean("plainTextNumbering"_L1, standard.plainTextNumbering);
    const bool orderedListUsesPeriod = fields.boolean("orderedListUsesPeriod"_L1, standard.orderedListUsesPeriod);
    if (!fields.finish(error))
        return std::nullopt;
    // Out-of-range numbers in a file are corrected here and do not fail the read: a size of 200
    // arrives as 72 and an indent of -1 as 0.
    return TemplateTextStyle(chineseFont, westernFont, size, color, bold, alignment, lineSpacing, firstLineIndent,
        beforeSpacing, afterSpacing, plainTextNumbering, orderedListUsesPeriod);
}
