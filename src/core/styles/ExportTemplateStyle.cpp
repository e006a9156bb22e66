/*
 * Builds, limits and serialises the look of an exported document. Every constructor ends in the
 * one that takes a heading list, which fixes the heading count and normalises the border colour.
 * The members are public and can be assigned past that check, so clamped() caps the numbers and
 * sends all parts through their constructors again. toJson() and fromJson() delegate to the nested
 * styles, and one part that fails makes the whole conversion fail.
 */
#include "styles/ExportTemplateStyle.h"

#include "styles/ColorHex.h"
#include "support/JsonFields.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The default headings share fonts, colour, bold, left alignment and 1.5 line spacing; only the
// size and the spacing before and after differ by level.
TemplateTextStyle heading(qint64 size, double before, double after)
{
    return TemplateTextStyle(QStringLiteral("PingFang SC"), QStringLiteral("Arial"), size, QStringLiteral("24394B"),
        true, TemplateAlignment::left, 1.5, 0, before, after, false, false);
}

// Makes the list safe to index by level 0 to 2: five entries lose the last two, and a single entry
// is followed by two default text styles, not by the larger default headings.
QList<TemplateTextStyle> exactlyThree(QList<TemplateTextStyle> headings)
{
    if (headings.size() > 3)
        headings.resize(3);
    while (headings.size() < 3)
        headings.append(TemplateTextStyle());
    return headings;
}

// std::min keeps a NaN, which the constructors then turn into their lower bound.
double atMost(double value, double maximum)
{
    return std::min(value, maximum);
}

// Only upper ends are applied here, the lower ones being left to the constructor. A line spacing
// of 1e308 becomes 3, and a spacing of 100 before a paragraph becomes 72.
TemplateTextStyle reclamped(const TemplateTextStyle &s)
{
    using S = ExportTemplateStyle;
    return TemplateTextStyle(s.chineseFont, s.westernFont, s.size, s.colorHex, s.bold, s.alignment,
        atMost(s.lineSpacing, S::maximumLineSpacing), atMost(s.firstLineIndent, S::maximumFirstLineIndent),
        atMost(s.beforeSpacing, S::maximumParagraphSpacing), atMost(s.afterSpacing, S::maximumParagraphSpacing),
        s.plainTextNumbering, s.orderedListUsesPeriod);
}

// NaN has to be tested first, because std::clamp compares with < and would hand it back unchanged.
// Otherwise -1 gives 0 and 12 gives 8.
double margin(double value, double standard)
{
    return std::isnan(value) ? standard : std::clamp(value, 0.0, ExportTemplateStyle::maximumMargin);
}
} // namespace

// Goes through the constructor without a heading list, so the default headings are added there.
// The bare flags after the table style mean, in order: borders on, header bold, header shaded, no
// prose borders. It must not call standard(), whose static value is built by this very
// constructor.
ExportTemplateStyle::ExportTemplateStyle()
    : ExportTemplateStyle(PageMargins(), PageBackground(),
        TemplateTextStyle(QStringLiteral("PingFang SC"), QStringLiteral("Arial"), 22, QStringLiteral("20262E"), true,
            TemplateAlignment::center, 1.5, 0, 0, 0.5, false, false),
        TemplateTextStyle(), TemplateTableStyle(), true, TableStyle::Weight::thin, tableBorderColorFallback, true,
        true, false, TemplateHeaderFooter())
{
}

// The heading count and the border colour are the two things enforced here; the other parts are
// copied as their own constructors or later assignments left them. A border colour that does not
// reduce to six digits becomes tableBorderColorFallback.
ExportTemplateStyle::ExportTemplateStyle(const PageMargins &margins, const PageBackground &background,
    const TemplateTextStyle &title, const TemplateTextStyle &body, const QList<TemplateTextStyle> &headings,
    const TemplateTableStyle &table, bool tableBorders, TableStyle::Weight tableBorderWeight,
    const QString &tableBorderColor, bool tableHeaderBold, bool tableHeaderShading, bool excelProseBorders,
    const TemplateHeaderFooter &headerFooter)
    : margins(margins)
    , background(background)
    , title(title)
    , body(body)
    , headings(exactlyThree(headings))
    , table(table)
    , tableBorders(tableBorders)
    , tableBorderWeight(tableBorderWeight)
    , tableBorderColor(ColorHex::normalize(tableBorderColor, tableBorderColorFallback))
    , tableHeaderBold(tableHeaderBold)
    , tableHeaderShading(tableHeaderShading)
    , excelProseBorders(excelProseBorders)
    , headerFooter(headerFooter)
{
}

ExportTemplateStyle::ExportTemplateStyle(const PageMargins &margins, const PageBackground &background,
    const TemplateTextStyle &title, const TemplateTextStyle &body, const TemplateTableStyle &table, bool tableBorders,
    TableStyle::Weight tableBorderWeight, const QString &tableBorderColor, bool tableHeaderBold,
    bool tableHeaderShading, bool excelProseBorders, const TemplateHeaderFooter &headerFooter)
    : ExportTemplateStyle(margins, background, title, body, defaultHeadings(), table, tableBorders,
        tableBorderWeight, tableBorderColor, tableHeaderBold, tableHeaderShading, excelProseBorders, headerFooter)
{
}

const ExportTemplateStyle &ExportTemplateStyle::standard()
{
    // A function-local static is initialised on the first call, so other static objects may use it
    // during their own start-up.
    static const ExportTemplateStyle value;
    return value;
}

QList<TemplateTextStyle> ExportTemplateStyle::defaultHeadings()
{
    // Each entry is size, spacing before, spacing after; all three values fall or stay level as
    // the heading gets deeper.
    return {heading(18, 1.0, 0.5), heading(16, 0.8, 0.4), heading(14, 0.6, 0.4)};
}

ExportTemplateStyle ExportTemplateStyle::clamped() const
{
    QList<TemplateTextStyle> levels;
    // The list may hold any number of levels at this point, since an editor can assign it
    // directly; the constructor below brings it back to three.
    for (const TemplateTextStyle &level : headings)
        levels.append(reclamped(level));
    const TemplateTableStyle &t = table;
    const TemplateHeaderFooter &h = headerFooter;
    // Supplies the replacement for a margin that is NaN, side by side: a bad top margin takes the
    // standard top and leaves the other three alone.
    const PageMargins standardMargins;
    const PageMargins inRange(margin(margins.top, standardMargins.top), margin(margins.bottom, standardMargins.bottom),
        margin(margins.left, standardMargins.left), margin(margins.right, standardMargins.right));
    // The background and the header and footer get no cap here; passing their fields through the
    // constructors is all that is done to them.
    return ExportTemplateStyle(inRange, PageBackground(background.kind, background.colorHex, background.imageData,
                                            background.imageName),
        reclamped(title), reclamped(body), levels,
        TemplateTableStyle(t.kind, atMost(t.cellPadding, maximumCellPadding), t.textAlignment,
            atMost(t.afterSpacing, maximumTableSpacing), t.autoHeader, t.headerAlignment, t.chineseFont, t.westernFont,
            t.fontSize),
        tableBorders, tableBorderWeight, tableBorderColor, tableHeaderBold, tableHeaderShading, excelProseBorders,
        TemplateHeaderFooter(h.headerText, h.footerText, h.pageNumber, h.pageNumberFont, h.pageNumberSize));
}

std::optional<QJsonObject> ExportTemplateStyle::toJson() const
{
    // These four parts can refuse to convert, so they are checked before any is dereferenced. The
    // background and the header and footer convert unconditionally and are added directly below.
    const std::optional<QJsonObject> marginsJson = margins.toJson();
    const std::optional<QJsonObject> titleJson = title.toJson();
    const std::optional<QJsonObject> bodyJson = body.toJson();
    const std::optional<QJsonObject> tableJson = table.toJson();
    if (!marginsJson || !titleJson || !bodyJson || !tableJson)
        return std::nullopt;
    QJsonArray headingsJson;
    for (const TemplateTextStyle &level : headings) {
        const std::optional<QJsonObject> levelJson = level.toJson();
        // One unconvertible heading drops the whole style, because skipping it would move the
        // later headings up a level.
        if (!levelJson)
            return std::nullopt;
        headingsJson.append(*levelJson);
    }
    return QJsonObject {
        {QStringLiteral("margins"), *marginsJson},
        {QStringLiteral("background"), background.toJson()},
        {QStringLiteral("title"), *titleJson},
        {QStringLiteral("body"), *bodyJson},
        {QStringLiteral("headings"), headingsJson},
        {QStringLiteral("table"), *tableJson},
        {QStringLiteral("tableBorders"), tableBorders},
        {QStringLiteral("tableBorderWeight"), rawValue(tableBorderWeight)},
        {QStringLiteral("tableBorderColor"), tableBorderColor},
        {QStringLiteral("tableHeaderBold"), tableHeaderBold},
        {QStringLiteral("tableHeaderShading"), tableHeaderShading},
        {QStringLiteral("excelProseBorders"), excelProseBorders},
        {QStringLiteral("headerFooter"), headerFooter.toJson()},
    };
}

std::optional<ExportTemplateStyle> ExportTemplateStyle::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const ExportTemplateStyle standard;
    const auto margins = fields.record<PageMargins>("margins"_L1);
    const auto background = fields.record<PageBackground>("background"_L1);
    const auto title = fields.record<TemplateTextStyle>("title"_L1);
    const auto body = fields.record<TemplateTextStyle>("body"_L1);
    QList<TemplateTextStyle> headings;
    // Without an array the loop does not run; the list is then empty, and whether that is an error
    // is decided by what fields has recorded when finish() is called.
    for (const QJsonValue level : fields.array("headings"_L1).value_or(QJsonArray())) {
        QString inner;
        // The text in inner has two meanings: next to a value it lists fields that took their
        // default and is passed on as a notice, without a value it is the reason for the failure.
        // The entry number is the count of headings read so far, so it starts at 0 and the second
        // heading is reported as "entry 1".
        if (const auto read = TemplateTextStyle::fromJson(level, &inner)) {
            if (!inner.isEmpty())
                fields.defaultField("headings"_L1, QStringLiteral("entry %1: %2").arg(headings.size()).arg(JsonFields::withoutDefaultedPrefix(inner)));
            headings.append(*read);
        } else
            fields.fail("headings"_L1, QStringLiteral("entry %1: %2").arg(headings.size()).arg(inner));
        // Stopping at the first failure keeps the entry numbers right, since a failed entry is not
        // appended and the next one would be reported under the same number.
        if (!fields.ok())
            break;
    }
    const auto table = fields.record<TemplateTableStyle>("table"_L1);
    const bool tableBorders = fields.boolean("tableBorders"_L1, standard.tableBorders);
    const auto weight = fields.enumeration<TableStyle::Weight>("tableBorderWeight"_L1);
    const QString borderColor = fields.string("tableBorderColor"_L1, standard.tableBorderColor);
    const bool headerBold = fields.boolean("tableHeaderBold"_L1, standard.tableHeaderBold);
    const bool headerShading = fields.boolean("tableHeaderShading"_L1, standard.tableHeaderShading);
    const bool proseBorders = fields.boolean("excelProseBorders"_L1, standard.excelProseBorders);
    const auto headerFooter = fields.record<TemplateHeaderFooter>("headerFooter"_L1);
    // Has to come before the dereferences below, which rely on every record having been read.
    if (!fields.finish(error))
        return std::nullopt;
    // A file with two headings is accepted and gets a third from the constructor. The caps for
    // margins and spacings are a separate step, done by clamped().
    return ExportTemplateStyle(*margins, *background, *title, *body, headings, *table, tableBorders, weight,
        borderColor, headerBold, headerShading, proseBorders, *headerFooter);
}
