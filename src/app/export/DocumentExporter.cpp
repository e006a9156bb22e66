#include "export/DocumentExporter.h"

#include "documents/ExportPage.h"
#include "documents/MarkdownDocument.h"
#include "export/ExportPreviewWindowController.h"
#include "export/PDFExporter.h"
#include "office/ExportBuilder.h"
#include "office/ExportFileName.h"
#include "platform/FileChooser.h"
#include "settings/Localization.h"
#include "shell/WindowPresenter.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/DocumentFile.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent>

Q_LOGGING_CATEGORY(lcExport, "app.vastel.clipboard.export")

namespace {
const char *const exportedMessage = QT_TRANSLATE_NOOP("Vastel", "已导出：%@");
const char *const failedMessage = QT_TRANSLATE_NOOP("Vastel", "导出失败：%@");
const char *const pdfFailedMessage = QT_TRANSLATE_NOOP("Vastel", "导出失败：无法生成 PDF");

// Runs `work` on the thread pool and hands its result to `then` on the main thread,
// unless `context` is gone by then.
template <typename T>
void inBackground(QObject *context, std::function<T()> work, std::function<void(const T &)> then)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, then] {
        then(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}
} // namespace

DocumentExporter::DocumentExporter(ClipboardStore &store, FileChooser &chooser, WindowPresenter *presenter,
                                   QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_chooser(&chooser)
    , m_presenter(presenter)
    , m_obsidian(store, chooser)
{
}

DocumentExporter::~DocumentExporter()
{
    // The windows have no parent; they go with their owner.
    const QList<ExportPreviewWindowController *> windows = m_previewWindows.values();
    m_previewWindows.clear();
    for (ExportPreviewWindowController *window : windows) {
        window->onClose = nullptr;
        delete window;
    }
}

void DocumentExporter::setFileChooser(FileChooser &chooser)
{
    m_chooser = &chooser;
    m_obsidian.setFileChooser(chooser);
}

void DocumentExporter::post(const QString &message, bool isError)
{
    m_store.post(message, isError);
}

void DocumentExporter::finish(const QString &path, bool written)
{
    --m_running;
    Q_EMIT exportFinished(path, written);
}

void DocumentExporter::exportClip(const ClipItem &item, ExportFormat format)
{
    if (format == ExportFormat::excel && item.kind == ClipItem::Kind::image) {
        if (recognizeImageTable)
            recognizeImageTable(item);
        return;
    }
    if (!item.text)
        return;
    // Laid out, such a text would be written unformatted: refused as a conversion is.
    if (ExportBuilder::exceedsConversionCap(format, *item.text)) {
        refuseTooLarge();
        Q_EMIT exportFinished(QString(), false);
        return;
    }

    // What the export needs of the clip and the preferences, taken now: the clip and
    // the template may change while the dialog is open.
    ExportBuilder::Source source{*item.text, item.originalHTML, ExportFileName::baseName(item.title())};
    const DocumentStyle style = m_store.preferences().documentStyle();

    FileChooser::SaveRequest request;
    request.title = panelTitle(format);
    request.suggestedName = ExportFileName::fileName(item.title(), format);
    request.extension = fileExtension(format);
    request.typeName = fileKindName(format);
    ++m_running;
    const QPointer<DocumentExporter> self(this);
    m_chooser->chooseSaveLocation(request, [self, format, source, style](const std::optional<QString> &path) {
        if (!self)
            return;
        if (!path || path->isEmpty()) {
            self->finish(QString(), false);
            return;
        }
        const QString target = *path;
        if (format == ExportFormat::pdf) {
            inBackground<QString>(
                self, [source, style] { return MarkdownDocument(source.text).html(style, false); },
                [self, style, target](const QString &page) {
                    PDFExporter::write(page, style, target, [self, target](bool ok) {
                        if (!self)
                            return;
                        if (ok) {
                            self->m_chooser->savedTo(target);
                            self->post(Localization::format(exportedMessage, QFileInfo(target).fileName()), false);
                        } else {
                            self->post(Localization::text(pdfFailedMessage), true);
                        }
                        self->finish(target, ok);
                    });
                });
            return;
        }
        inBackground<std::optional<QByteArray>>(
            self, [format, source, style] { return ExportBuilder::build(format, source, style); },
            [self, target](const std::optional<QByteArray> &bytes) {
                if (bytes) {
                    self->writeBytes(target, *bytes);
                } else {
                    self->refuseTooLarge();
                    self->finish(target, false);
                }
            });
    });
}

void DocumentExporter::writeBytes(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!DocumentFile::write(path, bytes, &error)) {
        qCWarning(lcExport, "an export could not be written: %s", qPrintable(error));
        post(Localization::format(failedMessage, error), true);
        finish(path, false);
        return;
    }
    m_chooser->savedTo(path);
    post(Localization::format(exportedMessage, QFileInfo(path).fileName()), false);
    finish(path, true);
}

void DocumentExporter::refuseTooLarge()
{
    post(Localization::format(failedMessage, MarkdownDocument::tooLargeMessage()), true);
}

void DocumentExporter::preview(const ClipItem &item, ExportFormat format)
{
    if ((format != ExportFormat::html && format != ExportFormat::svg) || !item.text)
        return;
    if (ExportBuilder::exceedsConversionCap(format, *item.text)) {
        refuseTooLarge();
        return;
    }
    const DocumentStyle style = m_store.preferences().documentStyle();
    const QString &text = *item.text;
    const bool html = format == ExportFormat::html;
    const QString page = html ? ExportPage::renderedHTML(text, style) : ExportPage::svgPreviewPage(ExportPage::svg(text, style));

    const QPointer<DocumentExporter> self(this);
    auto *window = new ExportPreviewWindowController(html ? QStringLiteral("HTML") : QStringLiteral("SVG"), page,
                                                     [self, item, format] {
                                                         if (self)
                                                             self->exportClip(item, format);
                                                     });
    const QUuid key = QUuid::createUuid();
    window->onClose = [self, key] {
        if (!self)
            return;
        if (ExportPreviewWindowController *closed = self->m_previewWindows.take(key)) {
            self->m_previewOrder.removeOne(key);
            closed->deleteLater();
        }
    };
    m_previewWindows.insert(key, window);
    m_previewOrder.append(key);
    WindowPresenter::centre(window);
    if (m_presenter) {
        m_presenter->watchClosing(window);
        m_presenter->present(window);
    } else {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

QList<ExportPreviewWindowController *> DocumentExporter::previewWindows() const
{
    QList<ExportPreviewWindowController *> windows;
    for (const QUuid &key : m_previewOrder)
        windows.append(m_previewWindows.value(key));
    return windows;
}

void DocumentExporter::saveToObsidian(const ClipItem &item)
{
    m_obsidian.save(item);
}

void DocumentExporter::exportToNotes(const ClipItem &)
{
    qCInfo(lcExport, "no notes application to export to");
}
