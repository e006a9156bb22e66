#include "export/PDFExporter.h"

#include "documents/DocumentStyle.h"
#include "support/DocumentFile.h"
#include "views/MarkdownPreview.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QTextDocument>
#include <QtConcurrent>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

namespace {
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

QPageLayout PDFExporter::pageLayout(const DocumentStyle &style)
{
    const PageMargins &m = style.templateStyle.margins;
    double top = checkedMargin(m.top), bottom = checkedMargin(m.bottom);
    double left = checkedMargin(m.left), right = checkedMargin(m.right);
    fit(left, right, pageWidth);
    fit(top, bottom, pageHeight);
    const QPageSize a4(QSizeF(pageWidth, pageHeight), QPageSize::Point, QStringLiteral("A4"), QPageSize::FuzzyMatch);
    return QPageLayout(a4, QPageLayout::Portrait, QMarginsF(left, top, right, bottom), QPageLayout::Point);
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

QByteArray PDFExporter::richTextPdf(const QString &html, const QPageLayout &layout)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setResolution(72); // a point a device unit, as the layout is given
        writer.setCreator(QStringLiteral("Vastel"));
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setHtml(html);
        document.setPageSize(layout.paintRect(QPageLayout::Point).size());
        document.print(&writer);
    }
    return pdf;
}

void PDFExporter::write(const QString &html, const DocumentStyle &style, const QString &path,
                        std::function<void(bool ok)> done, qsizetype limit)
{
    auto finish = [path, done](const QByteArray &pdf) {
        if (pdf.isEmpty()) {
            qCWarning(lcExport, "the page could not be printed");
            done(false);
            return;
        }
        QString error;
        if (!DocumentFile::write(path, pdf, &error)) {
            qCWarning(lcExport, "the PDF could not be written: %s", qPrintable(error));
            done(false);
            return;
        }
        done(true);
    };
    const QPageLayout layout = pageLayout(style);
    if (html.size() > limit) {
        auto *watcher = new QFutureWatcher<QByteArray>();
        QObject::connect(watcher, &QFutureWatcher<QByteArray>::finished, watcher, [watcher, finish] {
            finish(watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run([html, layout] { return richTextPdf(html, layout); }));
        return;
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
}
