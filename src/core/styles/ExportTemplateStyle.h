#pragma once

#include "styles/PageBackground.h"
#include "styles/PageMargins.h"
#include "styles/TableStyle.h"
#include "styles/TemplateHeaderFooter.h"
#include "styles/TemplateTableStyle.h"
#include "styles/TemplateTextStyle.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// The whole look of an exported document: page, text styles, tables, header and
// footer. The six table fields are the template's copy of a TableStyle.
class ExportTemplateStyle {
public:
    ExportTemplateStyle(); // equal to standard()
    // Keeps exactly three headings: a short list is filled with copies of the
    // standard body style, a long one cut after the third.
    ExportTemplateStyle(const PageMargins &margins, const PageBackground &background, const TemplateTextStyle &title,
        const TemplateTextStyle &body, const QList<TemplateTextStyle> &headings, const TemplateTableStyle &table,
        bool tableBorders, TableStyle::Weight tableBorderWeight, const QString &tableBorderColor,
        bool tableHeaderBold, bool tableHeaderShading, bool excelProseBorders,
        const TemplateHeaderFooter &headerFooter);
    // Without a heading list: the three default headings.
    ExportTemplateStyle(const PageMargins &margins, const PageBackground &background, const TemplateTextStyle &title,
        const TemplateTextStyle &body, const TemplateTableStyle &table, bool tableBorders,
        TableStyle::Weight tableBorderWeight, const QString &tableBorderColor, bool tableHeaderBold,
        bool tableHeaderShading, bool excelProseBorders, const TemplateHeaderFooter &headerFooter);

    // The built-in style, built once (thread-safe) and never changed.
    static const ExportTemplateStyle &standard();
    // Heading levels 1 to 3 of the built-in style.
    static QList<TemplateTextStyle> defaultHeadings();

    PageMargins margins;
    PageBackground background;
    TemplateTextStyle title;
    TemplateTextStyle body;
    QList<TemplateTextStyle> headings; // levels 1, 2, 3
    TemplateTableStyle table;
    bool tableBorders;
    TableStyle::Weight tableBorderWeight;
    QString tableBorderColor;
    bool tableHeaderBold;
    bool tableHeaderShading;
    bool excelProseBorders;
    TemplateHeaderFooter headerFooter;

    bool operator==(const ExportTemplateStyle &) const = default;

    static constexpr QLatin1StringView tableBorderColorFallback = TableStyle::colorFallback;

    // The upper ends of the ranges clamped() keeps, as the template editor offers them;
    // the spacing before and after a paragraph reaches as far as Word documents use it.
    // Beyond them a page holds no text (a margin of metres) or a text takes thousands
    // of pages (a line spacing of 1e308).
    static constexpr double maximumMargin = 8;              // cm, each side
    static constexpr double maximumLineSpacing = 3;         // a multiple of the line
    static constexpr double maximumFirstLineIndent = 8;     // characters
    static constexpr double maximumParagraphSpacing = 72;   // pt, before and after
    static constexpr double maximumCellPadding = 32;        // pt
    static constexpr double maximumTableSpacing = 8;        // lines after a table

    // A copy with every member passed through its constructor again and kept within
    // the ranges above: fields an editor assigned directly (a size of 100, a colour
    // "red", two headings) or a hand-edited file holds (1e308 everywhere) come back in
    // range, colours normalised and exactly three headings. A margin that is not a
    // number takes the standard one. Every template the program keeps or reads is
    // clamped so.
    ExportTemplateStyle clamped() const;

    // Absent when a float is not finite.
    std::optional<QJsonObject> toJson() const;
    // Decoded values go through the constructors (see clamped()), so what a
    // hand-edited file holds never reaches a writer unchecked.
    static std::optional<ExportTemplateStyle> fromJson(const QJsonValue &value, QString *error = nullptr);
};
