// The export-template side of AppPreferences: the template store it owns and the
// two-way synchronisation between the active template and the eight document-style
// preferences.
#include "store/AppPreferences.h"

#include "settings/LVariants.h"
#include "settings/Localization.h"

namespace {
const char *const standardTemplateName = "标准模板";
}

ExportTemplateStyle AppPreferences::legacyTemplateStyle() const
{
    // Assigned field by field; the store clamps and normalises what it keeps.
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    style.body.westernFont = m_font;
    style.body.chineseFont = m_font == QStringLiteral("Arial") ? QStringLiteral("PingFang SC") : m_font;
    style.body.size = m_fontSize == 0 ? 12 : m_fontSize;
    style.tableBorders = m_tableBorders;
    style.tableBorderWeight = fromRawValue<TableStyle::Weight>(m_tableBorderWeight).value_or(TableStyle::Weight::thin);
    style.tableBorderColor = m_tableBorderColor;
    style.tableHeaderBold = m_tableHeaderBold;
    style.tableHeaderShading = m_tableHeaderShading;
    style.excelProseBorders = m_excelProseBorders;
    return style;
}

void AppPreferences::createTemplateStore()
{
    // English interfaces named it "Standard Template" before their texts took sentence case;
    // a file stored under that name is the built-in template all the same.
    m_templateStore = new ExportTemplateStore(legacyTemplateStyle(), Localization::text(standardTemplateName),
        LVariants(QString::fromUtf8(standardTemplateName)) << QStringLiteral("Standard Template"), m_defaults, this);
    applyTemplateStyle(m_templateStore->activeTemplate().style);
}

void AppPreferences::applyTemplateStyle(const ExportTemplateStyle &style)
{
    // Eight assignments, one file write.
    const UserDefaults::Batch batch(defaults());
    m_applyingTemplate = true;
    setFont(style.body.westernFont);
    setFontSize(style.body.size);
    setTableBorders(style.tableBorders);
    setTableBorderWeight(rawValue(style.tableBorderWeight));
    setTableBorderColor(style.tableBorderColor);
    setTableHeaderBold(style.tableHeaderBold);
    setTableHeaderShading(style.tableHeaderShading);
    setExcelProseBorders(style.excelProseBorders);
    m_applyingTemplate = false;
}

void AppPreferences::writeBackToTemplate(const std::function<void(ExportTemplateStyle &)> &edit)
{
    // A failed write leaves the template as it was and is published as the store's
    // lastError; the preference keeps the user's value.
    if (!m_applyingTemplate && m_templateStore)
        m_templateStore->updateActive(edit);
}

void AppPreferences::selectExportTemplate(const QUuid &id)
{
    const auto &templates = m_templateStore->templates();
    const auto found = std::find_if(templates.begin(), templates.end(),
        [&id](const ExportTemplateFile &file) { return file.id == id; });
    if (found == templates.end())
        return;
    const ExportTemplateStyle style = found->style;
    m_templateStore->select(id);
    applyTemplateStyle(style);
}

TableStyle AppPreferences::tableStyle() const
{
    return TableStyle(m_tableBorders,
        fromRawValue<TableStyle::Weight>(m_tableBorderWeight).value_or(TableStyle::Weight::thin), m_tableBorderColor,
        m_tableHeaderBold, m_tableHeaderShading, m_excelProseBorders);
}

DocumentStyle AppPreferences::documentStyle() const
{
    return DocumentStyle(m_font, m_fontSize, tableStyle(), m_templateStore->activeTemplate().style);
}
