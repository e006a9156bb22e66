#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class WorkProgress;
struct DocumentStyle;

// PDF files of a document: the HTML export's page laid out on A4 pages at the export
// template's margins, written atomically. The preview's web engine lays it out (it
// draws tables, code blocks and quotes as the HTML page shows them) in its own
// process, so the main thread stays free. A page beyond engineLimit, hundreds of A4
// pages, would cost the engine minutes and gigabytes; Qt's own rich text lays such a
// page out on the thread pool instead, plainer but in a tenth of the time and memory,
// a page at a time: it reports the pages drawn and stops at the next page once
// cancelled. Main thread only.
class PDFExporter {
public:
    // UTF-16 units of HTML up to which the web engine lays the page out.
    static constexpr qsizetype engineLimit = 512 * 1024;
    static constexpr double pointsPerCentimetre = 72.0 / 2.54;
    // A4 portrait.
    static constexpr double pageWidth = 595;
    static constexpr double pageHeight = 842;
    // The least width and height left for text between the margins.
    static constexpr double minimumTextSize = 72;

    // A4 at the template's margins, in points, portrait unless asked for landscape (a
    // wide table's). Margins that are negative, not numbers, or that leave less than an
    // inch for the text are reduced.
    static QPageLayout pageLayout(const DocumentStyle &style, bool landscape = false);
    // The document's page as printed: the page, not the body, carries the margins.
    static QString printPage(const QString &html);

    // Prints `html` (the document's printed page) on pages of `layout` and writes the PDF to `path`; `done`
    // gets true on the main thread once the file is written, false when no PDF could
    // be made or written (nothing is left at `path` then), with the reason in the
    // program's words (FileErrorText) when the write failed, empty when the print did. `progress`, when given,
    // hears of the pages drawn (the web engine tells nothing: its total stays 0).
    // Returns the print: deleting it before `done` ran abandons the print, and then
    // nothing is written, `done` is never called and the work on the thread pool stops
    // at its next page. `limit` is engineLimit unless a test says otherwise.
    static QObject *write(const QString &html, const QPageLayout &layout, const QString &path,
                          std::function<void(bool ok, const QString &error)> done, std::shared_ptr<WorkProgress> progress = {},
                          qsizetype limit = engineLimit);

    // The PDF of `html` laid out by Qt's rich text; safe on a worker thread. Empty when
    // `progress` was cancelled before the last page.
    static QByteArray richTextPdf(const QString &html, const QPageLayout &layout, WorkProgress *progress = nullptr);
};
