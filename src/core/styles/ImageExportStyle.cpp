/*
 * Holds the look of text exported as page images, together with the built-in presets. Every style,
 * whether default, preset, clamped copy or decoded JSON, is produced by the one full constructor,
 * which pulls numbers into range and replaces unusable colours. Presets come from a static table
 * that supplies the theme and colours, while presetStyle() adds the fonts and page measures they
 * share. Reading JSON therefore only has to deal with missing or wrongly typed fields, not with
 * ranges.
 */
#include "styles/ImageExportStyle.h"

#include "styles/ColorHex.h"
#include "styles/ImageExportTemplateFile.h"
#include "support/JsonFields.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Clamps in 64 bits and narrows afterwards. Narrowing first would wrap: 4294967300 would turn into
// 4 instead of the upper limit.
int clampedInt(qint64 value, int low, int high)
{
    return int(std::clamp<qint64>(value, low, high));
}

// One table row; the rows are filled by position, so reordering these fields without the rows
// would silently swap colours.
struct Preset {
    // UTF-8 and untranslated; presets() passes it to the caller's translation function.
    const char *name;
    // Stored in the style exactly as written here, whatever the interface language, so it is not
    // marked for translation.
    const char *theme;
    const char *cover;
    const char *body;
    const char *background;
    const char *heading;
    const char *bold;
    const char *code;
};

// The built-in styles' names are their localisation keys.
const Preset presetTable[] = {
    {QT_TRANSLATE_NOOP("Vastel", "浅色"), "浅色", "2B2B2B", "3A3A3A", "FFFFFF", "2F6FED", "1F1F1F", "F4F4F5"},
    {QT_TRANSLATE_NOOP("Vastel", "象牙"), "浅色", "8A5A20", "4A4238", "FFFAF0", "B07A2E", "3A3228", "F3EDE1"},
    {QT_TRANSLATE_NOOP("Vastel", "纸张"), "浅色", "6B4A2F", "4B463D", "FBF7F0", "8B5E3C", "2F2A24", "F2EDE3"},
    {QT_TRANSLATE_NOOP("Vastel", "深色"), "深色", "F2F2F2", "D6D6D6", "1E2126", "6FB3FF", "FFFFFF", "2A2E35"},
    {QT_TRANSLATE_NOOP("Vastel", "午夜"), "深色", "E6EDF3", "C9D1D9", "10131A", "7AA2F7", "E6EDF3", "1B1F27"},
    {QT_TRANSLATE_NOOP("Vastel", "复古"), "浅色", "8B4513", "5B4636", "F3E9D2", "A0522D", "3E2C1C", "E8DCC3"},
    {QT_TRANSLATE_NOOP("Vastel", "粉色"), "浅色", "D6407F", "5C4750", "FFF5F7", "E0568A", "8E3355", "FCE7EE"},
    {QT_TRANSLATE_NOOP("Vastel", "薄荷"), "浅色", "1E8A66", "3F5A50", "F1FBF6", "2FA37C", "23503F", "E2F5EC"},
    {QT_TRANSLATE_NOOP("Vastel", "海洋"), "浅色", "175B8C", "3A4C5A", "EFF6FB", "1F6FA8", "1D3B4E", "E1EEF7"},
    {QT_TRANSLATE_NOOP("Vastel", "薰衣草"), "浅色", "5A3FD6", "4C4763", "F6F4FB", "7A5AF8", "3D3560", "EBEAF6"},
};

// Presets differ only in theme and colours; each has a 440 by 586 page, a margin of 30, a line
// height of 1.8 and a page number at the bottom right. The theme is decoded as UTF-8 because it is
// Chinese text, whereas the colours are plain ASCII.
ImageExportStyle presetStyle(const Preset &p)
{
    return ImageExportStyle(QStringLiteral("Smiley Sans"), 36, QString::fromLatin1(p.cover),
        QStringLiteral("Source Han Serif SC"), 15, QString::fromLatin1(p.body), 1.8, QString::fromUtf8(p.theme),
        QString::fromLatin1(p.background), QString::fromLatin1(p.heading), QString::fromLatin1(p.bold),
        QString::fromLatin1(p.code), 440, 586, 30, true, ImageExportStyle::bottomRight, false, true);
}
} // namespace

// The first table row is the default style, and fromJson() takes its fallbacks from it too, so
// moving another row to the top changes both.
ImageExportStyle::ImageExportStyle()
    : ImageExportStyle(presetStyle(presetTable[0]))
{
}

// The margin limit depends on the page size, so it is computed from the already clamped members;
// pageWidth and pageHeight must therefore stay declared before pageMargin. A NaN line height is
// caught separately because std::clamp would let it through, and it becomes the minimum. A
// position other than the three known ones becomes bottomRight. Fonts and theme are kept as given.
ImageExportStyle::ImageExportStyle(const QString &coverFont, qint64 coverSize, const QString &coverColor,
    const QString &bodyFont, qint64 bodySize, const QString &bodyColor, double lineHeight, const QString &theme,
    const QString &backgroundColor, const QString &headingColor, const QString &boldColor,
    const QString &codeBackground, qint64 pageWidth, qint64 pageHeight, qint64 pageMargin, bool showPageNumber,
    const QString &pageNumberPosition, bool pageLines, bool pageBreakOnRule)
    : coverFont(coverFont)
    , coverSize(clampedInt(coverSize, minimumCoverSize, maximumCoverSize))
    , coverColor(ColorHex::normalize(coverColor, coverColorFallback))
    , bodyFont(bodyFont)
    , bodySize(clampedInt(bodySize, minimumBodySize, maximumBodySize))
    , bodyColor(ColorHex::normalize(bodyColor, bodyColorFallback))
    , lineHeight(std::isnan(lineHeight) ? minimumLineHeight : std::clamp(lineHeight, minimumLineHeight, maximumLineHeight))
    , theme(theme)
    , backgroundColor(ColorHex::normalize(backgroundColor, backgroundColorFallback))
    , headingColor(ColorHex::normalize(headingColor, headingColorFallback))
    , boldColor(ColorHex::normalize(boldColor, boldColorFallback))
    , codeBackground(ColorHex::normalize(codeBackground, codeBackgroundFallback))
    , pageWidth(clampedInt(pageWidth, minimumPageWidth, maximumPageWidth))
    , pageHeight(clampedInt(pageHeight, minimumPageHeight, maximumPageHeight))
    , pageMargin(clampedInt(pageMargin, minimumPageMargin, maximumMarginFor(this->pageWidth, this->pageHeight)))
    , showPageNumber(showPageNumber)
    , pageNumberPosition(pageNumberPosition == bottomLeft || pageNumberPosition == bottomCenter
                             ? pageNumberPosition
                             : bottomRight)
    , pageLines(pageLines)
    , pageBreakOnRule(pageBreakOnRule)
{
}

// The largest margin that still leaves minimumTextArea on the shorter side of the page. It is
// halved because the margin is taken from both edges: a 440 by 586 page allows (440 -
// minimumTextArea) / 2, rounded down.
int ImageExportStyle::maximumMarginFor(int pageWidth, int pageHeight)
{
    const int room = (std::min(pageWidth, pageHeight) - minimumTextArea) / 2;
    // On a very small page the room can be negative; the result is then minimumPageMargin. It
    // never falls below that, which the constructor needs, as std::clamp requires its lower bound
    // not to exceed the upper.
    return std::clamp(room, minimumPageMargin, maximumPageMargin);
}

// The constructor does all the work, so a second call changes nothing. Shrinking the page can also
// shrink the margin, since its limit is worked out anew.
ImageExportStyle ImageExportStyle::clamped() const
{
    return ImageExportStyle(coverFont, coverSize, coverColor, bodyFont, bodySize, bodyColor, lineHeight, theme,
        backgroundColor, headingColor, boldColor, codeBackground, pageWidth, pageHeight, pageMargin, showPageNumber,
        pageNumberPosition, pageLines, pageBreakOnRule);
}

// An empty function is allowed and leaves the names as their untranslated keys.
QList<ImageExportTemplateFile> ImageExportStyle::presets(const std::function<QString(const QString &)> &name)
{
    QList<ImageExportTemplateFile> result;
    for (const Preset &preset : presetTable) {
        const QString key = QString::fromUtf8(preset.name);
        // The id is new on every call, so two calls give the same presets under different ids; an
        // id cannot be used to recognise a built-in style later.
        result.append(ImageExportTemplateFile(QUuid::createUuid(), name ? name(key) : key, presetStyle(preset)));
    }
    return result;
}

QJsonObject ImageExportStyle::toJson() const
{
    // There is no failure case as in ExportTemplateStyle: the one floating-point value,
    // lineHeight, is finite once the constructor has clamped it.
    return QJsonObject {
        {QStringLiteral("coverFont"), coverFont},
        {QStringLiteral("coverSize"), coverSize},
        {QStringLiteral("coverColor"), coverColor},
        {QStringLiteral("bodyFont"), bodyFont},
        {QStringLiteral("bodySize"), bodySize},
        {QStringLiteral("bodyColor"), bodyColor},
        {QStringLiteral("lineHeight"), lineHeight},
        {QStringLiteral("theme"), theme},
        {QStringLiteral("backgroundColor"), backgroundColor},
        {QStringLiteral("headingColor"), headingColor},
        {QStringLiteral("boldColor"), boldColor},
        {QStringLiteral("codeBackground"), codeBackground},
        {QStringLiteral("pageWidth"), pageWidth},
        {QStringLiteral("pageHeight"), pageHeight},
        {QStringLiteral("pageMargin"), pageMargin},
        {QStringLiteral("showPageNumber"), showPageNumber},
        {QStringLiteral("pageNumberPosition"), pageNumberPosition},
        {QStringLiteral("pageLines"), pageLines},
        {QStringLiteral("pageBreakOnRule"), pageBreakOnRule},
    };
}

std::optional<ImageExportStyle> ImageExportStyle::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const ImageExportStyle standard;
    const QString coverFont = fields.string("coverFont"_L1, standard.coverFont);
    // Whole numbers are read as 64-bit values so that an oversized one reaches clampedInt()
    // intact.
    const qint64 coverSize = fields.integer("coverSize"_L1, standard.coverSize);
    const QString coverColor = fields.string("coverColor"_L1, standard.coverColor);
    const QString bodyFont = fields.string("bodyFont"_L1, standard.bodyFont);
    const qint64 bodySize = fields.integer("bodySize"_L1, standard.bodySize);
    const QString bodyColor = fields.string("bodyColor"_L1, standard.bodyColor);
    const double lineHeight = fields.number("lineHeight"_L1, standard.lineHeight);
    const QString theme = fields.string("theme"_L1, standard.theme);
    const QString backgroundColor = fields.string("backgroundColor"_L1, standard.backgroundColor);
    const QString headingColor = fields.string("headingColor"_L1, standard.headingColor);
    const QString boldColor = fields.string("boldColor"_L1, standard.boldColor);
    const QString codeBackground = fields.string("codeBackground"_L1, standard.codeBackground);
    const qint64 pageWidth = fields.integer("pageWidth"_L1, standard.pageWidth);
    const qint64 pageHeight = fields.integer("pageHeight"_L1, standard.pageHeight);
    const qint64 pageMargin = fields.integer("pageMargin"_L1, standard.pageMargin);
    const bool showPageNumber = fields.boolean("showPageNumber"_L1, standard.showPageNumber);
    const QString pageNumberPosition = fields.string("pageNumberPosition"_L1, standard.pageNumberPosition);
    const bool pageLines = fields.boolean("pageLines"_L1, standard.pageLines);
    const bool pageBreakOnRule = fields.boolean("pageBreakOnRule"_L1, standard.pageBreakOnRule);
    // Checked once after all fields have been read; a failure yields no style at all, not a partly
    // filled one.
    if (!fields.finish(error))
        return std::nullopt;
    // Values of the right type but out of range are no error: the constructor moves a huge cover
    // size to the maximum and replaces a colour such as "red" with that field's fallback.
    return ImageExportStyle(coverFont, coverSize, coverColor, bodyFont, bodySize, bodyColor, lineHeight, theme,
        backgroundColor, headingColor, boldColor, codeBackground, pageWidth, pageHeight, pageMargin, showPageNumber,
        pageNumberPosition, pageLines, pageBreakOnRule);
}
