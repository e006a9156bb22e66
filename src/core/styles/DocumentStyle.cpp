/*
 * Fills in a document style from the user's choices, deriving an export template from them when
 * none is supplied.
 */
#include "styles/DocumentStyle.h"

#include <algorithm>

namespace {

ExportTemplateStyle derivedTemplate(const QString &font, qint64 size, const TableStyle &table)
{
    // A copy, so the shared standard style stays unchanged.
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    style.body.westernFont = font;
    // Arial has no Chinese glyphs, so Chinese text keeps the standard's Chinese font.
    if (font != QLatin1String("Arial"))
        style.body.chineseFont = font;
    style.body.size = size;
    style.tableBorders = table.borders;
    style.tableBorderWeight = table.weight;
    style.tableBorderColor = table.colorHex;
    style.tableHeaderBold = table.headerBold;
    style.tableHeaderShading = table.headerShading;
    style.excelProseBorders = table.proseBorders;
    return style;
}

} // namespace

// The template is derived from the clamped member, not the parameter: a size of 40 gives 18 in
// both places. This needs fontSize declared before templateStyle, because members are initialised
// in declaration order.
DocumentStyle::DocumentStyle(const QString &font, qint64 fontSize, const TableStyle &table,
                             const std::optional<ExportTemplateStyle> &templateStyle)
    : font(font)
    , fontSize(std::clamp(fontSize, minimumFontSize, maximumFontSize))
    , table(table)
    , templateStyle(templateStyle ? *templateStyle : derivedTemplate(font, this->fontSize, table))
{
}
