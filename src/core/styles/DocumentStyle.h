#pragma once

#include "styles/ExportTemplateStyle.h"
#include "styles/TableStyle.h"

#include <QString>

#include <optional>

// The user's typographic choices handed to every renderer and writer: the body font
// and size, the table style and an export template style.
struct DocumentStyle {
    // Body sizes: 9...18 points.
    static constexpr qint64 minimumFontSize = 9;
    static constexpr qint64 maximumFontSize = 18;

    // Clamps fontSize to 9...18. Without a template, the standard template takes the
    // font (the Chinese font too, unless it is "Arial"), the clamped size and the six
    // table settings; a given template is kept exactly as it is.
    DocumentStyle(const QString &font, qint64 fontSize, const TableStyle &table,
                  const std::optional<ExportTemplateStyle> &templateStyle = std::nullopt);

    QString font;    // body font family, as named (it need not be installed)
    qint64 fontSize; // points
    TableStyle table;
    ExportTemplateStyle templateStyle;

    bool operator==(const DocumentStyle &) const = default;
};
