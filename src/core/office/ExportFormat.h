#pragma once

// The formats one clip can be exported to, in their listed order.
enum class ExportFormat { word, pdf, excel, markdown, html, svg, xmind };
