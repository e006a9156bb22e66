#pragma once

#include "office/ExportFormat.h"
#include "styles/DocumentStyle.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of an exported file, for every format built from the clip's text alone
// (all but PDF, which needs a page renderer). What the export reads of a clip is
// copied into a Source, so the build can run on a worker thread while the clip store
// changes.
//
// Pure functions, safe on any thread.
class ExportBuilder {
public:
    struct Source {
        QString text;
        std::optional<QByteArray> originalHTML;
        // The default file name, without extension: the title of an XMind map.
        QString title;
    };

    // The file's bytes in `format`; none for pdf, and none for a text over the
    // conversion cap (exceedsConversionCap).
    static std::optional<QByteArray> build(ExportFormat format, const Source &source, const DocumentStyle &style);

    // Whether the export would lay out a text over the 2 MiB that Markdown conversion
    // takes (MarkdownDocument::isTooLarge, "文本超过 2 MB，请分段转换"): every format
    // but Markdown, which is the text itself, and but an SVG document exported as SVG
    // or HTML, and HTML exported as HTML, which are not converted. Such an export is
    // refused as a conversion is, instead of writing the text unformatted.
    static bool exceedsConversionCap(ExportFormat format, const QString &text);
};
