/*
 * Runs exports of a clip as jobs in m_jobs, at most one per format, and keeps the open HTML and
 * SVG preview windows. start() refuses what cannot be exported, copies the text and style and
 * opens the save dialog; build() makes the content in the background and has it written; finish()
 * takes the job out and reports the result. The later steps carry a job's id and look it up again,
 * since a cancel may have ended the job in between. Progress shows in the preview the export began
 * in, otherwise in a window of its own.
 */
#include "export/DocumentExporter.h"

#include "desktop/RunningExportWork.h"
#include "support/BackgroundWork.h"
#include "desktop/ExportProgressWindow.h"
#include "desktop/WindowPresenter.h"
#include "documents/ExportPage.h"
#include "documents/HTMLRenderer.h"
#include "documents/MarkdownDocument.h"
#include "export/ExportPreviewView.h"
#include "export/ExportPreviewWindowController.h"
#include "export/PDFExporter.h"
#include "office/ExportBuilder.h"
#include "office/ExportFileName.h"
#include "platform/FileChooser.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/DocumentFile.h"
#include "support/MemoryAdvice.h"
#include "support/WorkProgress.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcExport, "app.vastel.clipboard.export")

namespace {
// The macro only marks these texts for translation. They are looked up where a message is posted,
// so a change to a text here changes its lookup as well.
const char *const exportedMessage = QT_TRANSLATE_NOOP("Vastel", "已导出：%@");
const char *const failedMessage = QT_TRANSLATE_NOOP("Vastel", "导出失败：%@");
const char *const pdfFailedMessage = QT_TRANSLATE_NOOP("Vastel", "导出失败：无法生成 PDF");
const char *const cancelledMessage = QT_TRANSLATE_NOOP("Vastel", "已取消导出：%@");
const char *const busyMessage = QT_TRANSLATE_NOOP("Vastel", "%@ 导出仍在进行，请等它完成或先取消");
const char *const splitNote = QT_TRANSLATE_NOOP("Vastel", "%@ 个表格太宽，已将列分段排出");
const char *const withNote = QT_TRANSLATE_NOOP("Vastel", "%@（%@）");

} // namespace

// One export, from the opening of its save dialog until finish() takes it out of the map.
// Callbacks keep the id and not a pointer to this, as the job may be gone when they run.
struct DocumentExporter::Job {
    ExportFormat format = ExportFormat::markdown;
    // Empty while the dialog is open.
    QString path;
    // Shared, because the progress display and the PDF writer are given it as well as the job.
    std::shared_ptr<WorkProgress> progress = std::make_shared<WorkProgress>();
    // The step running now; deleting it abandons the step.
    QPointer<QObject> work;
    // The preview window the export was started from, which shows its progress.
    QPointer<ExportPreviewView> origin;
    QPointer<ExportProgressWindow> window;
    // The window the export was asked for from, which its progress window stands over.
    QPointer<QWidget> startedFrom;

    // The work stops and nothing more of it arrives.
    void abandon()
    {
        // While the dialog is open there is no step yet: `work` is null, and deleting null does
        // nothing.
        progress->cancel();
        delete work.data();
    }
};

DocumentExporter::DocumentExporter(ClipboardStore &store, FileChooser &chooser, WindowPresenter *presenter,
                                   QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_chooser(&chooser)
    , m_presenter(presenter)
    , m_obsidian(store, chooser)
{
    // finish() starts this timer anew each time, so several exports in quick succession free
    // memory once, after the last of them.
    m_release.setSingleShot(true);
    m_release.setInterval(releaseDelay);
    connect(&m_release, &QTimer::timeout, this, [] { MemoryAdvice::releaseFreeMemory(); });
}

DocumentExporter::~DocumentExporter()
{
    for (auto &[id, job] : m_jobs) {
        job->abandon();
        delete job->window.data();
    }
    // Cleared before the preview windows go: a view destroyed with its export still listed would
    // have showProgress() open a new window from within this destructor.
    m_jobs.clear();
    // The windows have no parent; they go with their owner.
    const QList<ExportPreviewWindowController *> windows = m_previewWindows.values();
    m_previewWindows.clear();
    for (ExportPreviewWindowController *window : windows) {
        // The handler's QPointer to this object is still set while the destructor body runs, so it
        // is the cleared handler that keeps a close from reaching back into the maps.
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

// The pointer holds until finish() erases the job. Look it up again after anything that may end an
// export.
DocumentExporter::Job *DocumentExporter::job(quint64 id)
{
    const auto found = m_jobs.find(id);
    return found == m_jobs.end() ? nullptr : found->second.get();
}

// A job counts from the moment its save dialog opens, not only once its content is being made.
bool DocumentExporter::isExporting(ExportFormat format) const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(), [format](const auto &entry) { return entry.second->format == format; });
}

QList<ExportProgressWindow *> DocumentExporter::progressWindows() const
{
    QList<ExportProgressWindow *> windows;
    for (const auto &[id, job] : m_jobs) {
        if (job->window)
            windows.append(job->window);
    }
    return windows;
}

void DocumentExporter::exportClip(const ClipItem &item, ExportFormat format)
{
    start(item, format, nullptr);
}

// The refusals come in order: an image for Excel goes to the table recognition, a clip without
// text is ignored, too large a text is reported, and a format already being exported gets the busy
// message. Of these, only the size refusal emits exportFinished. No job exists until all of them
// are passed.
void DocumentExporter::start(const ClipItem &item, ExportFormat format, ExportPreviewView *origin)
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
    // The limit is per format: a PDF and an HTML export may run side by side, a second PDF may
    // not.
    if (isExporting(format)) {
        // The running one comes forward where it shows its progress.
        for (const auto &[id, job] : m_jobs) {
            QWidget *shown = nullptr;
            // The job's own window is taken first, then the preview window showing its progress.
            // While the save dialog is still open there is neither, and the message below is all
            // that happens.
            if (job->format == format && job->window)
                shown = job->window;
            else if (job->format == format && job->origin && job->origin->progress())
                shown = job->origin->window();
            if (shown && m_presenter)
                m_presenter->present(shown);
            else if (shown)
                shown->raise();
        }
        post(Localization::format(busyMessage, fileKindName(format)), false);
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
    // Ids count up and are not handed out twice, so a late callback of a finished export cannot
    // hit a newer one.
    const quint64 id = ++m_lastJob;
    auto job = std::make_unique<Job>();
    job->format = format;
    job->origin = origin;
    job->startedFrom = ExportProgressWindow::startingWindow();
    // Entered before the chooser is called, so that the answer finds the job even if it comes
    // during the call.
    m_jobs.emplace(id, std::move(job));
    Q_EMIT exportsChanged();
    const QPointer<DocumentExporter> self(this);
    m_chooser->chooseSaveLocation(request, [self, id, source, style](const std::optional<QString> &path) {
        // cancelAll() can end the job while the dialog is open; a path chosen after that is
        // ignored.
        if (!self || !self->job(id))
            return;
        // No path means the dialog was dismissed: the job ends with an empty path and no message.
        if (!path || path->isEmpty())
            self->finish(id, QString(), false);
        else
            self->build(id, source, style, *path);
    });
}

void DocumentExporter::build(quint64 id, const ExportBuilder::Source &source, const DocumentStyle &style,
                             const QString &path)
{
    // Not checked for null: the dialog's callback in start() has just found the job.
    Job *job = this->job(id);
    job->path = path;
    // In the preview window's header at once; a window of its own only for an export
    // that takes a moment, so that quick ones flash nothing.
    if (job->origin)
        showProgress(id);
    else
        QTimer::singleShot(progressDelay, this, [this, id] { showProgress(id); });
    const QPointer<DocumentExporter> self(this);
    // Copied out, since the background function must not reach into a job that may be erased while
    // it runs.
    const ExportFormat format = job->format;
    if (format == ExportFormat::pdf) {
        // A PDF takes two steps: the page is laid out in the background, then PDFExporter writes
        // it to the path. Either can be abandoned through `work`.
        job->work = inBackground<HTMLRenderer::PrintedPage>(
            this,
            [source, style] {
                const RunningExportWork running;
                return HTMLRenderer::renderForPrint(MarkdownDocument(source.text), style);
            },
            [self, id, style, path](const HTMLRenderer::PrintedPage &page) {
                Job *job = self ? self->job(id) : nullptr;
                if (!job)
                    return;
                // Kept by value for the final message, because `page` is only a reference and the
                // writer's callback comes later.
                const int split = page.splitTables;
                // Takes the place of the finished layout step, so that a cancel from here on
                // deletes the writer.
                job->work = PDFExporter::write(
                    page.html, PDFExporter::pageLayout(style, page.landscape), path,
                    [self, id, path, split](bool ok, const QString &error) {
                        if (!self || !self->job(id))
                            return;
                        if (ok) {
                            self->m_chooser->savedTo(path);
                            QString message = Localization::format(exportedMessage, QFileInfo(path).fileName());
                            // With 2 split tables and a file a.pdf, the untranslated message reads
                            // "已导出：a.pdf（2 个表格太宽，已将列分段排出）".
                            if (split > 0)
                                message = Localization::substitute(Localization::text(withNote),
                                                                   {message, Localization::format(splitNote, qint64(split))});
                            self->post(message, false);
                        } else if (!error.isEmpty()) {
                            // A PDF made but not written says why, as the other formats do.
                            self->post(Localization::format(failedMessage, error), true);
                        } else {
                            self->post(Localization::text(pdfFailedMessage), true);
                        }
                        self->finish(id, path, ok);
                    },
                    job->progress);
            });
        return;
    }
    job->work = inBackground<QByteArray>(
        this,
        [format, source, style] {
            const RunningExportWork running;
            return ExportBuilder::build(format, source, style).value_or(QByteArray());
        },
        [self, id, path](const QByteArray &bytes) {
            if (self)
                self->writeBytes(id, path, bytes);
        });
}

void DocumentExporter::showProgress(quint64 id)
{
    // The delayed call from build() comes even when the export has already finished; it then finds
    // no job and shows nothing. A job that has its window does not get a second one.
    Job *job = this->job(id);
    if (!job || job->window)
        return;
    const QPointer<DocumentExporter> self(this);
    auto cancel = [self, id] {
        if (self)
            self->cancel(id);
    };
    if (job->origin) {
        job->origin->showProgress(job->progress, cancel);
        // Closing the preview window leaves the export running: its progress moves to
        // a window of its own.
        connect(job->origin, &QObject::destroyed, this, [this, id] {
            // The connection outlives the export, so the job is looked up first. With `origin`
            // null, the call goes past the branch above and opens the window at once, without the
            // delay build() uses.
            if (Job *running = this->job(id)) {
                running->origin = nullptr;
                showProgress(id);
            }
        });
        return;
    }
    auto *window = new ExportProgressWindow(QFileInfo(job->path).fileName(), job->progress, cancel);
    window->standOver(job->startedFrom);
    job->window = window;
    // Like the About window, it never keeps the program in the taskbar on its own.
    WindowPresenter::presentPassing(m_presenter, window);
}

void DocumentExporter::cancel(quint64 id)
{
    Job *job = this->job(id);
    if (!job)
        return;
    // Abandoned before finish(), so the step's result cannot arrive for an export already reported
    // as cancelled.
    job->abandon();
    qCInfo(lcExport, "an export was cancelled");
    post(Localization::format(cancelledMessage, QFileInfo(job->path).fileName()), false);
    finish(id, job->path, false);
}

void DocumentExporter::cancelAll()
{
    // Starts from begin() each round, as finish() erases the entry and its signals may lead to
    // further changes of the map. Unlike cancel(), it posts no message.
    while (!m_jobs.empty()) {
        const quint64 id = m_jobs.begin()->first;
        Job &job = *m_jobs.begin()->second;
        job.abandon();
        finish(id, job.path, false);
    }
}

// Every outcome of a started job, written, failed or cancelled, comes through here; only the
// destructor clears jobs without it. A second call for the same id does nothing.
void DocumentExporter::finish(quint64 id, const QString &path, bool written)
{
    const auto found = m_jobs.find(id);
    if (found == m_jobs.end())
        return;
    // Held until the function returns: cancel() and cancelAll() pass the job's own path by
    // reference, and exportFinished below still reads it.
    const std::unique_ptr<Job> job = std::move(found->second);
    // Erased before the window is closed, so that a cancel coming from that close finds no job and
    // posts nothing.
    m_jobs.erase(found);
    if (job->window) {
        // The export is over: the window's close cancels nothing any more.
        job->window->close();
        job->window->deleteLater();
    }
    if (job->origin)
        job->origin->hideProgress();
    m_release.start();
    // Sent last, when the job is out of the map: isExporting() no longer counts it, and a receiver
    // may start the same format again.
    Q_EMIT exportFinished(path, written);
    Q_EMIT exportsChanged();
}

void DocumentExporter::writeBytes(quint64 id, const QString &path, const QByteArray &bytes)
{
    // The export may have been cancelled while the bytes were made; nothing is written then.
    if (!job(id))
        return;
    QString error;
    if (!DocumentFile::write(path, bytes, &error)) {
        qCWarning(lcExport, "an export could not be written: %s", qPrintable(error));
        post(Localization::format(failedMessage, error), true);
        finish(id, path, false);
        return;
    }
    m_chooser->savedTo(path);
    post(Localization::format(exportedMessage, QFileInfo(path).fileName()), false);
    finish(id, path, true);
}

void DocumentExporter::refuseTooLarge()
{
    post(Localization::format(failedMessage, MarkdownDocument::tooLargeMessage()), true);
}

// Other formats, and clips without text, are passed over silently. The page is rendered right
// here, before the window exists, so the call takes as long as the rendering does; too large a
// text is refused first.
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
    // Made before the window because both callbacks need it: the export callback is handed to the
    // constructor, when there is no window pointer to capture yet.
    const QUuid key = QUuid::createUuid();
    auto *window = new ExportPreviewWindowController(html ? QStringLiteral("HTML") : QStringLiteral("SVG"), page,
                                                     [self, item, format, key] {
                                                         if (!self)
                                                             return;
                                                         // Its progress shows in this window.
                                                         ExportPreviewWindowController *origin = self->m_previewWindows.value(key);
                                                         // Null when the window is no longer listed; the
                                                         // export then runs like one started without a
                                                         // preview.
                                                         self->start(item, format, origin ? origin->view() : nullptr);
                                                     });
    window->onClose = [self, key] {
        if (!self)
            return;
        // take() removes the entry, so a repeated close finds nothing. Deletion waits for the
        // event loop, since this runs from within the window's own closing.
        if (ExportPreviewWindowController *closed = self->m_previewWindows.take(key)) {
            self->m_previewOrder.removeOne(key);
            closed->deleteLater();
        }
    };
    m_previewWindows.insert(key, window);
    // The map's random keys say nothing about age; this list keeps the order of opening for
    // previewWindows().
    m_previewOrder.append(key);
    WindowPresenter::centre(window);
    // Watched with the default `keepsRegular`, so an open preview keeps the program in the
    // taskbar, which a progress window does not.
    if (m_presenter)
        m_presenter->watchClosing(window);
    WindowPresenter::present(m_presenter, window);
}

QList<ExportPreviewWindowController *> DocumentExporter::previewWindows() const
{
    QList<ExportPreviewWindowController *> windows;
    for (const QUuid &key : m_previewOrder)
        windows.append(m_previewWindows.value(key));
    return windows;
}

// Makes no entry in m_jobs, so isExporting(), progressWindows() and cancelAll() do not cover it.
void DocumentExporter::saveToObsidian(const ClipItem &item)
{
    m_obsidian.save(item);
}

