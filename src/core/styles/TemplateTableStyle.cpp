/*
 * Holds the table settings of an export template and converts them to and from JSON. The full
 * constructor brings the numbers into range with TemplateTextStyle's helpers, and fromJson passes
 * what it read through that constructor. The font size is optional throughout: absent in memory
 * means no key in the JSON, and the reverse.
 */
#include "styles/TemplateTableStyle.h"

#include "styles/TemplateTextStyle.h"
#include "support/JsonFields.h"

#include <cmath>

using namespace Qt::StringLiterals;

TemplateTableStyle::TemplateTableStyle()
    : TemplateTableStyle(Kind::bordered, 8, TemplateAlignment::left, 0.5, false, TemplateAlignment::center, {}, {})
{
}

// A padding of -3 becomes 0, while 8 is kept. The font size is clamped only when present, so an
// absent one stays absent and does not turn into the minimum of 6. There is no upper limit on
// padding or spacing.
TemplateTableStyle::TemplateTableStyle(Kind kind, double cellPadding, TemplateAlignment textAlignment,
    double afterSpacing, bool autoHeader, TemplateAlignment headerAlignment, const QString &chineseFont,
    const QString &westernFont, std::optional<qint64> fontSize)
    : kind(kind)
    , cellPadding(TemplateTextStyle::clampedNonNegative(cellPadding))
    , textAlignment(textAlignment)
    , afterSpacing(TemplateTextStyle::clampedNonNegative(afterSpacing))
    , autoHeader(autoHeader)
    , headerAlignment(headerAlignment)
    , chineseFont(chineseFont)
    , westernFont(westernFont)
    , fontSize(fontSize ? std::optional<qint64>(TemplateTextStyle::clampedFontSize(*fontSize)) : std::nullopt)
{
}

std::optional<QJsonObject> TemplateTableStyle::toJson() const
{
    // The constructor turns NaN into 0 but lets positive infinity through, and the public fields
    // can be assigned directly, so both numbers are checked before writing.
    if (!std::isfinite(cellPadding) || !std::isfinite(afterSpacing))
        return std::nullopt;
    QJsonObject object {
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("cellPadding"), cellPadding},
        {QStringLiteral("textAlignment"), rawValue(textAlignment)},
        {QStringLiteral("afterSpacing"), afterSpacing},
        {QStringLiteral("autoHeader"), autoHeader},
        {QStringLiteral("headerAlignment"), rawValue(headerAlignment)},
        {QStringLiteral("chineseFont"), chineseFont},
        {QStringLiteral("westernFont"), westernFont},
    };
    // The key is omitted, not written as null or 0; a 0 would come back from the constructor as 6.
    if (fontSize)
        object.insert(QStringLiteral("fontSize"), *fontSize);
    return object;
}

std::optional<TemplateTableStyle> TemplateTableStyle::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const TemplateTableStyle standard;
    const Kind kind = fields.enumeration<Kind>("kind"_L1);
    const double cellPadding = fields.number("cellPadding"_L1, standard.cellPadding);
    const auto textAlignment = fields.enumeration<TemplateAlignment>("textAlignment"_L1);
    const double afterSpacing = fields.number("afterSpacing"_L1, standard.afterSpacing);
    const bool autoHeader = fields.boolean("autoHeader"_L1, standard.autoHeader);
    const auto headerAlignment = fields.enumeration<TemplateAlignment>("headerAlignment"_L1);
    const QString chineseFont = fields.string("chineseFont"_L1, standard.chineseFont);
    const QString westernFont = fields.string("westernFont"_L1, standard.westernFont);
    // Unlike the other reads this one has no default from the standard style, because absence is
    // itself a meaningful value here.
    const std::optional<qint64> fontSize = fields.optionalInteger("fontSize"_L1);
    if (!fields.finish(error))
        return std::nullopt;
    return TemplateTableStyle(kind, cellPadding, textAlignment, afterSpacing, autoHeader, headerAlignment,
        chineseFont, westernFont, fontSize);
}
