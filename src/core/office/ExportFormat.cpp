/*
 * Supplies the texts a save dialog shows for an export format: a title, a file extension and a
 * short kind name. The functions share no state, and each switch names every enumerator without a
 * default, so a compiler can warn when a newly added format has no case.
 */
#include "office/ExportFormat.h"

#include "settings/Localization.h"

QList<ExportFormat> allExportFormats()
{
    // Written out by hand, so a new enumerator has to be added here as well; no switch warning
    // covers this list.
    return {ExportFormat::word, ExportFormat::pdf,  ExportFormat::excel, ExportFormat::markdown,
            ExportFormat::html, ExportFormat::svg, ExportFormat::xmind};
}

QString panelTitle(ExportFormat format)
{
    switch (format) {
    // Titles go through Localization because they are sentences to translate, while extensions and
    // kind names are fixed literals in every language.
    case ExportFormat::word: return Localization::text("导出 Word 文档");
    case ExportFormat::pdf: return Localization::text("导出 PDF");
    case ExportFormat::excel: return Localization::text("导出 Excel");
    case ExportFormat::markdown: return Localization::text("导出 Markdown");
    case ExportFormat::html: return Localization::text("导出 HTML");
    case ExportFormat::svg: return Localization::text("导出 SVG");
    case ExportFormat::xmind: return Localization::text("导出 XMind 思维导图");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return QString();
}

QString fileExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::word: return QStringLiteral("docx");
    case ExportFormat::pdf: return QStringLiteral("pdf");
    case ExportFormat::excel: return QStringLiteral("xlsx");
    case ExportFormat::markdown: return QStringLiteral("md");
    case ExportFormat::html: return QStringLiteral("html");
    case ExportFormat::svg: return QStringLiteral("svg");
    case ExportFormat::xmind: return QStringLiteral("xmind");
    }
    return QString();
}

QString fileKindName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::word: return QStringLiteral("Word");
    case ExportFormat::pdf: return QStringLiteral("PDF");
    case ExportFormat::excel: return QStringLiteral("Excel");
    case ExportFormat::markdown: return QStringLiteral("Markdown");
    case ExportFormat::html: return QStringLiteral("HTML");
    case ExportFormat::svg: return QStringLiteral("SVG");
    case ExportFormat::xmind: return QStringLiteral("XMind");
    }
    return QString();
}
