#include "export/PDFExporter.h"

#include "desktop/RunningExportWork.h"
#include "export/LayoutMarks.h"
#include "support/BackgroundWork.h"
#include "preview/MarkdownPreview.h"
#include "styles/DocumentStyle.h"
#include "support/DocumentFile.h"
#include "support/MemoryAdvice.h"
#include "support/WorkProgress.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QLoggingCategory>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

namespace {
// Characters laid out between two looks at a cancel: a fraction of a second of work.
constexpr qsizetype layoutStretch = 20000;

double checkedMargin(double centimetres)
{
    const double points = centimetres * PDFExporter::pointsPerCentimetre;
    return std::isfinite(points) && points > 0 ? points : 0;
}

// Shrinks two opposite margins in proportion so that `size` keeps room for the text.
void fit(double &first, double &second, double size)
{
    const double room = size - PDFExporter::minimumTextSize;
    if (first + second <= room)
        return;
    const double scale = room / (first + second);
    first *= scale;
    second *= scale;
}
} // namespace

QPageLayout PDFExporter::pageLayout(const DocumentStyle &style, bool landscape)
{
    const PageMargins &m = style.templateStyle.margins;
    double top = checkedMargin(m.top), bottom = checkedMargin(m.bottom);
    double left = checkedMargin(m.left), right = checkedMargin(m.right);
    // The template's left and right margins stay at the sides of the text on a
    // landscape page, its top and bottom at its top and bottom.
    fit(left, right, landscape ? pageHeight : pageWidth);
    fit(top, bottom, landscape ? pageWidth : pageHeight);
    const QPageSize a4(QSizeF(pageWidth, pageHeight), QPageSize::Point, QStringLiteral("A4"), QPageSize::FuzzyMatch);
    return QPageLayout(a4, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(left, top, right, bottom),
                       QPageLayout::Point);
}

QString PDFExporter::printPage(const QString &html)
{
    // The page's body margin stands for the template's margins on one long sheet; on
    // paper every page has them already.
    QString page = html;
    const qsizetype styleEnd = page.indexOf(QLatin1String("</style>"));
    const QLatin1String rule("@media print{html,body{margin:0!important}}");
    if (styleEnd >= 0)
        page.insert(styleEnd, rule);
    return page;
}

QByteArray PDFExporter::richTextPdf(const QString &html, const QPageLayout &layout, WorkProgress *progress)
{
    const auto cancelled = [progress] { return progress && progress->isCancelled(); };
    if (cancelled())
        return {};
    QTextDocument document;
    document.setDocumentMargin(0);
    // Qt's parser has no point to stop at: seconds on a long page, looked at either side.
    qCDebug(lcExport, "parsing a page of %lld characters", qlonglong(html.size()));
    document.setHtml(html);
    if (cancelled())
        return {};
    LayoutMarks::breakLongRuns(document);
    const QSizeF page = layout.paintRect(QPageLayout::Point).size();
    document.setPageSize(page);
    // The layout goes on from where it stopped whenever a later block is asked for, so
    // laying it out a stretch at a time lets a cancel in between.
    QAbstractTextDocumentLayout *pages = document.documentLayout();
    qsizetype nextStretch = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.position() < nextStretch)
            continue;
        if (cancelled())
            return {};
        pages->blockBoundingRect(block);
        nextStretch = block.position() + layoutStretch;
    }
    const int count = document.pageCount();
    if (progress)
        progress->report(0, count);

    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setResolution(72); // a point a device unit, as the layout is given
        writer.setCreator(QStringLiteral("Vastel"));
        QPainter painter(&writer);
        if (!painter.isActive())
            return {};
        // Page by page as QTextDocument::print() draws a paginated document, with a
        // look at the cancel between pages.
        for (int index = 0; index < count; ++index) {
            if (cancelled() || (index > 0 && !writer.newPage()))
                return {};
            const QRectF view(0, index * page.height(), page.width(), page.height());
            painter.save();
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            // Black on paper whatever the desktop's text colour.
            context.palette.setColor(QPalette::Text, Qt::black);
            pages->draw(&painter, context);
            painter.restore();
            if (progress)
                progress->report(index + 1, count);
        }
    }
    return pdf;
}

QObject *PDFExporter::write(const QString &html, const QPageLayout &layout, const QString &path,
                            std::function<void(bool ok, const QString &error)> done, std::shared_ptr<WorkProgress> progress, qsizetype limit)
{
    auto finish = [path, done](const QByteArray &pdf) {
        if (pdf.isEmpty()) {
            qCWarning(lcExport, "the page could not be printed");
            done(false, QString());
            return;
        }
        QString error;
        if (!DocumentFile::write(path, pdf, &error)) {
            qCWarning(lcExport, "the PDF could not be written: %s", qPrintable(error));
            done(false, error);
            return;
        }
        done(true, QString());
    };
    if (html.size() > limit) {
        if (!progress)
            progress = std::make_shared<WorkProgress>();
        QObject *work = inBackground<QByteArray>(
            nullptr,
            [html, layout, progress] {
                const RunningExportWork running;
                QByteArray pdf = richTextPdf(html, layout, progress.get());
                // The laid-out document, hundreds of megabytes for a long page, has gone: its
                // memory goes back now, also for an export that was cancelled, rather than
                // staying with the program.
                MemoryAdvice::releaseFreeMemory();
                return pdf;
            },
            finish);
        // An abandoned print stops drawing at its next page.
        QObject::connect(work, &QObject::destroyed, [progress] { progress->cancel(); });
        return work;
    }
    // A preview of its own that is never shown: it loads only this page.
    auto *printer = new MarkdownPreview();
    printer->setAttribute(Qt::WA_DontShowOnScreen);
    const QPointer<MarkdownPreview> guard(printer);
    printer->printToPdf(printPage(html), layout, [guard, finish](const QByteArray &pdf) {
        if (guard)
            guard->deleteLater();
        finish(pdf);
    });
    return printer;
}
