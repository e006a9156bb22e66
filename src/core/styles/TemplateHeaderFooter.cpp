/*
 * Holds the header and footer texts and the page number's place, font and size, and converts them
 * to and from JSON. Both constructors and fromJson end in the full constructor, which limits the
 * size through TemplateTextStyle, so page numbers and body text share one range.
 */
#include "styles/TemplateHeaderFooter.h"

#include "styles/TemplateTextStyle.h"
#include "support/JsonFields.h"

using namespace Qt::StringLiterals;

TemplateHeaderFooter::TemplateHeaderFooter()
    : TemplateHeaderFooter({}, {}, PageNumber::none, QStringLiteral("PingFang SC"), 9)
{
}

// A size of 3 becomes 6 and one of 100 becomes 72. The fields stay public, so a size assigned
// later is not limited until it passes through here again.
TemplateHeaderFooter::TemplateHeaderFooter(const QString &headerText, const QString &footerText,
    PageNumber pageNumber, const QString &pageNumberFont, qint64 pageNumberSize)
    : headerText(headerText)
    , footerText(footerText)
    , pageNumber(pageNumber)
    , pageNumberFont(pageNumberFont)
    , pageNumberSize(TemplateTextStyle::clampedFontSize(pageNumberSize))
{
}

QJsonObject TemplateHeaderFooter::toJson() const
{
    return QJsonObject {
        {QStringLiteral("headerText"), headerText},
        {QStringLiteral("footerText"), footerText},
        {QStringLiteral("pageNumber"), rawValue(pageNumber)},
        {QStringLiteral("pageNumberFont"), pageNumberFont},
        {QStringLiteral("pageNumberSize"), pageNumberSize},
    };
}

std::optional<TemplateHeaderFooter> TemplateHeaderFooter::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const TemplateHeaderFooter standard;
    const QString headerText = fields.string("headerText"_L1, standard.headerText);
    const QString footerText = fields.string("footerText"_L1, standard.footerText);
    const auto pageNumber = fields.enumeration<PageNumber>("pageNumber"_L1);
    const QString pageNumberFont = fields.string("pageNumberFont"_L1, standard.pageNumberFont);
    // Read as a 64-bit integer and passed on unnarrowed, so a huge number in a file reaches the
    // clamp intact and becomes 72 instead of wrapping.
    const qint64 pageNumberSize = fields.integer("pageNumberSize"_L1, standard.pageNumberSize);
    if (!fields.finish(error))
        return std::nullopt;
    return TemplateHeaderFooter(headerText, footerText, pageNumber, pageNumberFont, pageNumberSize);
}
