/*
 * Turns clip text into export bytes by handing each format to its own writer. The size check runs
 * first, so a refused text is never parsed or rendered. Neither function keeps state between
 * calls.
 */
#include "office/ExportBuilder.h"

#include "documents/ExportPage.h"
#include "documents/MarkdownDocument.h"
#include "documents/SVGSanitizer.h"
#include "office/DOCXWriter.h"
#include "office/XLSXWriter.h"
#include "office/XMindWriter.h"

std::optional<QByteArray> ExportBuilder::build(ExportFormat format, const Source &source, const DocumentStyle &style)
{
    if (exceedsConversionCap(format, source.text))
        return std::nullopt;
    switch (format) {
    case ExportFormat::word: return DOCXWriter::docx(MarkdownDocument(source.text), style);
    case ExportFormat::excel: return XLSXWriter::workbook(source.text, source.originalHTML, style.table);
    // The text as it was copied: no normalisation, carriage returns kept.
    case ExportFormat::markdown: return source.text.toUtf8();
    case ExportFormat::html: return ExportPage::renderedHTML(source.text, style).toUtf8();
    case ExportFormat::svg: return ExportPage::svg(source.text, style).toUtf8();
    case ExportFormat::xmind: return XMindWriter::xmind(MarkdownDocument(source.text), source.title);
    // Shares the empty result with a refused text, so a caller cannot tell the two apart from it.
    case ExportFormat::pdf: break;
    }
    return std::nullopt;
}

bool ExportBuilder::exceedsConversionCap(ExportFormat format, const QString &text)
{
    // Testing size first means the sanitizer below runs only on oversized text.
    if (format == ExportFormat::markdown || !MarkdownDocument::isTooLarge(text))
        return false;
    switch (format) {
    case ExportFormat::html:
        return !ExportPage::isHTMLSource(text) && !SVGSanitizer::sanitizedSVG(text);
    case ExportFormat::svg:
        return !SVGSanitizer::sanitizedSVG(text);
    default:
        // Includes pdf, so oversized text counts as over the cap there too.
        return true;
    }
}
