#pragma once

#include <QList>
#include <QString>

// The formats one clip can be exported to, in their listed order.
enum class ExportFormat { word, pdf, excel, markdown, html, svg, xmind };

// Every format in the listed order.
QList<ExportFormat> allExportFormats();
// The save dialog's title in the interface language ("导出 Word 文档", ...).
QString panelTitle(ExportFormat format);
// The file name extension, lower case and without the dot ("docx", "pdf", ...).
QString fileExtension(ExportFormat format);
// The short name of the kind of file, for the dialog's file type ("Word", "PDF", ...).
QString fileKindName(ExportFormat format);
