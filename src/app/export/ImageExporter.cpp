/*
 * Turns a text clip into page images: start() checks the text and opens the save dialog, render()
 * has the pages drawn, encoded and staged in the background, rendered() judges the outcome, and
 * commit() puts the staged files in place and posts the notice. The Job in m_job carries the state
 * between these steps and allows one export at a time. Dialog, timer, worker and question answer
 * later, so each brings the job's number back and gives up when m_job is empty or holds another. A
 * job ends in finish(), which empties m_job before it tells the listeners.
 */
#include "export/ImageExporter.h"

#include "desktop/ExportProgressWindow.h"
#include "desktop/FixedSizeWindow.h"
#include "desktop/WindowPresenter.h"
#include "documents/MarkdownDocument.h"
#include "export/PageImageEncoder.h"
#include "office/PageImageFiles.h"
#include "platform/FileChooser.h"
#include "settings/CountedText.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ImageExportTemplateStore.h"
#include "support/BackgroundWork.h"
#include "support/MemoryAdvice.h"
#include "support/StagedFiles.h"
#include "support/UuidText.h"
#include "support/WorkProgress.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

Q_LOGGING_CATEGORY(lcImageExport, "app.vastel.clipboard.imageexport")

namespace {
// These texts are just marked for translation here; the translated text is looked up through
// Localization or CountedText where a message is put together.
const char *const noTextMessage = QT_TRANSLATE_NOOP("Vastel", "请先复制要导出的 Markdown 或文字。");
const char *const dialogTitle = QT_TRANSLATE_NOOP("Vastel", "导出图片");
const char *const formatLabel = QT_TRANSLATE_NOOP("Vastel", "导出格式");
const char *const scaleLabel = QT_TRANSLATE_NOOP("Vastel", "导出倍率");
const char *const failedMessage = QT_TRANSLATE_NOOP("Vastel", "导出失败：%@");
const char *const noPageMessage = QT_TRANSLATE_NOOP("Vastel", "导出失败：无法生成图片");
const char *const noMemoryMessage = QT_TRANSLATE_NOOP("Vastel", "导出失败：内存不足，无法生成第 %@ 页图片");
const char *const exportedMessage = QT_TRANSLATE_NOOP("Vastel", "已导出：%@");
const char *const exportedManyMessage = QT_TRANSLATE_NOOP("Vastel", "已导出 %d 张图片到 %@");
const char *const cancelledMessage = QT_TRANSLATE_NOOP("Vastel", "已取消导出：%@");
const char *const busyMessage = QT_TRANSLATE_NOOP("Vastel", "图片导出仍在进行，请等它完成或先取消");
const char *const truncatedNote = QT_TRANSLATE_NOOP("Vastel", "超过 %@ 页的内容没有导出");
const char *const clippedNote = QT_TRANSLATE_NOOP("Vastel", "%@ 处高过一页的内容在页尾被截断");
const char *const scaleNote = QT_TRANSLATE_NOOP("Vastel", "页面太大，按 %@ 倍导出");
const char *const crowdedNote = QT_TRANSLATE_NOOP("Vastel", "%@ 个表格列数太多，部分数字或词语被折行");
const char *const splitNote = QT_TRANSLATE_NOOP("Vastel", "%@ 个表格太宽，已将列分段排出");
const char *const withNotes = QT_TRANSLATE_NOOP("Vastel", "%@（%@）");
const char *const noteSeparator = QT_TRANSLATE_NOOP("Vastel", "；");
const char *const replaceOne = QT_TRANSLATE_NOOP("Vastel", "“%@”已经存在。要替换它吗？");
const char *const replaceMany = QT_TRANSLATE_NOOP("Vastel", "“%@”等 %@ 个文件已经存在。要替换它们吗？");
const char *const replaceDetail = QT_TRANSLATE_NOOP("Vastel", "导出的图片会写在同一个文件夹里，同名的文件会被替换。");
const char *const replaceButton = QT_TRANSLATE_NOOP("Vastel", "替换");
const char *const cancelButton = QT_TRANSLATE_NOOP("Vastel", "取消");

ImageExportFormat storedFormat(const UserDefaults &defaults)
{
    // A missing or unknown stored value gives PNG.
    return fromRawValue<ImageExportFormat>(defaults.string(ImageExporter::formatKey).value_or(QString()))
        .value_or(ImageExportFormat::png);
}

// 1 to 4, or 0 when the user never picked one.
int storedScale(const UserDefaults &defaults)
{
    const qint64 scale = defaults.integer(ImageExporter::scaleKey).value_or(0);
    // The range is tested before the value is narrowed to int: a stored 4294967298 gives 0, where
    // narrowing first would have made it 2.
    return scale >= 1 && scale <= 4 ? int(scale) : 0;
}

QString scaleText(double scale)
{
    // Two significant digits: 1.5 stays "1.5", 1.333 becomes "1.3" and 2.0 becomes "2".
    return QString::number(scale, 'g', 2);
}
} // namespace

// What one export needs of the clip and the style, taken when it starts: both may
// change while the dialog is open.
struct ImageExporter::Job {
    // Tells this job from a later one when a callback arrives late.
    quint64 id = 0;
    QString text;
    ImageExportStyle style;
    QString path; // empty while the dialog is open
    ImageExportFormat format = ImageExportFormat::png;
    int scale = 1;
    std::shared_ptr<WorkProgress> progress = std::make_shared<WorkProgress>();
    // Shared with the worker, like the progress: the job may be gone while a page is still being
    // staged.
    std::shared_ptr<StagedFiles> staged = std::make_shared<StagedFiles>();
    QPointer<QObject> work;
    QPointer<ExportProgressWindow> window;
    // The window the export was asked for from, which its progress window stands over.
    QPointer<QWidget> startedFrom;
    // Clears itself when the box is deleted after closing.
    QPointer<QMessageBox> question;
    PageImageRenderer::Outcome outcome;
    bool rendered = false; // the work is over: nothing stages any more
};

// What the worker hands to rendered(). An empty error means no page failed to encode or stage;
// failedPage counts from 1 and is 0 without an error.
struct ImageExporter::Result {
    PageImageRenderer::Outcome outcome;
    QString error; // a page that could not be encoded or written
    int failedPage = 0;
};

ImageExporter::ImageExporter(ClipboardStore &store, ImageExportTemplateStore &styles, FileChooser &chooser,
                             WindowPresenter *presenter, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_styles(styles)
    , m_chooser(chooser)
    , m_presenter(presenter)
{
}

ImageExporter::~ImageExporter()
{
    // Ends a running job while the members still exist; finish() uses them and emits its signals
    // from here too.
    cancelAll();
}

void ImageExporter::post(const QString &message, bool isError)
{
    m_store.post(message, isError);
}

QList<ImageExportTarget::ImageStyle> ImageExporter::imageStyles() const
{
    QList<ImageStyle> styles;
    // The id goes out as text and comes back through exportImage(), which parses it again.
    for (const ImageExportTemplateFile &file : m_styles.templates())
        styles.append({UuidText::toString(file.id), file.name});
    return styles;
}

void ImageExporter::exportImage(const ClipItem &item)
{
    start(item, m_styles.activeTemplate());
}

void ImageExporter::exportImage(const ClipItem &item, const QString &styleID)
{
    // An id that does not parse is treated like a deleted style.
    const std::optional<QUuid> id = UuidText::parse(styleID);
    const std::optional<ImageExportTemplateFile> style = id ? m_styles.templateWithID(*id) : std::nullopt;
    // A style deleted while its menu was open: the active one stands in.
    start(item, style.value_or(m_styles.activeTemplate()));
}

ExportProgressWindow *ImageExporter::progressWindow() const
{
    return m_job ? m_job->window.data() : nullptr;
}

void ImageExporter::start(const ClipItem &item, const ImageExportTemplateFile &style)
{
    // A missing text counts as blank and is turned away here, so the later uses of *item.text have
    // a value.
    if (item.kind != ClipItem::Kind::text || item.text.value_or(QString()).trimmed().isEmpty()) {
        post(Localization::text(noTextMessage), true);
        return;
    }
    if (MarkdownDocument::isTooLarge(*item.text)) {
        post(Localization::format(failedMessage, MarkdownDocument::tooLargeMessage()), true);
        return;
    }
    if (m_job) {
        // While the save dialog is open the job has neither a progress window nor a question; then
        // the notice is all that appears.
        QWidget *shown = m_job->window ? static_cast<QWidget *>(m_job->window) : m_job->question.data();
        if (shown && m_presenter)
            m_presenter->present(shown);
        else if (shown)
            shown->raise();
        post(Localization::text(busyMessage), false);
        return;
    }

    UserDefaults &defaults = m_store.preferences().defaults();
    const ImageExportFormat format = storedFormat(defaults);
    FileChooser::SaveRequest request;
    request.title = Localization::text(dialogTitle);
    request.suggestedName = PageImageFiles::proposedName(item.title(), format);
    request.extension = fileExtension(format);
    request.typeName = fileKindName(format);
    FileChooser::SaveChoice formats{QStringLiteral("imageFormatPicker"), Localization::text(formatLabel), {}, rawValue(format)};
    for (ImageExportFormat each : allCases<ImageExportFormat>())
        formats.options.append({rawValue(each), fileKindName(each), fileExtension(each)});
    FileChooser::SaveChoice scales{QStringLiteral("imageScalePicker"), Localization::text(scaleLabel), {}, {}};
    for (int scale = 1; scale <= 4; ++scale)
        scales.options.append({QString::number(scale), QStringLiteral("%1x").arg(scale)});
    // Never picked, the export is made at the default scale: the picker says so rather
    // than showing nothing.
    const int scale = storedScale(defaults);
    scales.selected = QString::number(scale ? scale : defaultScale);
    // The order is part of the contract with the answer below: it reads the format at index 0 and
    // the scale at index 1.
    request.choices = {formats, scales};

    // The job exists before the dialog opens: a second request meanwhile gets the busy notice, and
    // the answer finds a job to continue.
    m_job = std::make_unique<Job>();
    // A number is not used again, so an answer meant for an ended job cannot match the next one.
    m_job->id = ++m_lastJob;
    m_job->text = *item.text;
    m_job->style = style.style;
    m_job->startedFrom = ExportProgressWindow::startingWindow();
    Q_EMIT exportsChanged();
    const QPointer<ImageExporter> self(this);
    const quint64 id = m_job->id;
    m_chooser.chooseSaveLocationWithChoices(request, [self, id, format](const std::optional<FileChooser::SaveAnswer> &answer) {
        // By the time the dialog answers, the exporter may be gone, or the job may have been
        // cancelled and another started.
        if (!self || !self->m_job || self->m_job->id != id)
            return;
        if (!answer || answer->path.isEmpty()) {
            // No notice is posted here: closing the dialog without a choice ends the job quietly.
            self->finish({});
            return;
        }
        const ImageExportFormat chosen = fromRawValue<ImageExportFormat>(answer->choices.value(0)).value_or(format);
        // A missing or unreadable choice becomes 0 and falls back to the default scale: "3" gives
        // 3, "9" gives the default.
        const int scale = answer->choices.value(1).toInt();
        self->render(answer->path, chosen, scale >= 1 && scale <= 4 ? scale : defaultScale);
    });
}

void ImageExporter::render(const QString &path, ImageExportFormat format, int scale)
{
    UserDefaults &defaults = m_store.preferences().defaults();
    // Stored once the dialog has been accepted, so a cancelled dialog leaves the earlier picks
    // alone. They are kept even if the export fails later.
    defaults.setString(formatKey, rawValue(format));
    defaults.setInteger(scaleKey, scale);

    Job &job = *m_job;
    job.path = path;
    job.format = format;
    job.scale = scale;
    const quint64 id = job.id;
    // The timer is not stopped when the job ends; for a quick export showProgress() finds the job
    // gone and opens nothing.
    QTimer::singleShot(progressDelay, this, [this, id] { showProgress(id); });

    // The work takes copies and shared pointers, not the exporter or the job: finish() may destroy
    // the job while pages are still being drawn.
    job.work = inBackground<Result>(
        this,
        [text = job.text, style = job.style, scale, format, path, progress = job.progress, staged = job.staged,
         allocate = m_allocate] {
            Result result;
            {
                // Has a block of its own so that the document is destroyed before the free memory
                // is released below.
                const MarkdownDocument document(text);
                result.outcome = PageImageRenderer::render(
                    document, style, scale,
                    [&](const QImage &page, int number, int total) {
                        const std::optional<QByteArray> bytes = PageImageEncoder::encode(page, format);
                        // Page numbers start at 1 and the list at 0: page 3 of 5 takes entry 2.
                        // The total goes in as well, since the names are made for the whole
                        // series.
                        const QString target = PageImageFiles::pagePaths(path, format, total).value(number - 1);
                        if (!bytes)
                            result.error = PageImageEncoder::encodingError();
                        else
                            staged->stage(target, *bytes, &result.error);
                        // After a failure the page's number is kept for the log, and the false
                        // returned below reports the failed page to the renderer.
                        result.failedPage = result.error.isEmpty() ? 0 : number;
                        return result.error.isEmpty();
                    },
                    progress.get(), allocate);
            }
            // The layouts, the pages' pixels and the encoders' buffers have gone: their
            // memory goes back now, also after a cancel or a failure, rather than staying
            // with the program.
            MemoryAdvice::releaseFreeMemory();
            return result;
        },
        [this, id](const Result &result) { rendered(id, result); });
}

void ImageExporter::rendered(quint64 id, const Result &result)
{
    if (!m_job || m_job->id != id)
        return;
    const PageImageRenderer::Outcome &outcome = result.outcome;
    if (outcome.cancelled)
        return; // the cancel said so already
    // Set before the failure branches, so that finish() discards the staged pages at once in each
    // of them.
    m_job->rendered = true;
    if (!result.error.isEmpty()) {
        qCWarning(lcImageExport, "page %d could not be written: %s", result.failedPage, qPrintable(result.error));
        post(Localization::format(failedMessage, result.error), true);
        finish({});
        return;
    }
    if (outcome.outOfMemory) {
        qCWarning(lcImageExport, "no memory for page %d", outcome.drawn + 1);
        // drawn counts the finished pages: with 4 drawn, page 5 is the one that found no memory.
        // The finished pages are given up too, as nothing has been committed.
        post(Localization::format(noMemoryMessage, qint64(outcome.drawn + 1)), true);
        finish({});
        return;
    }
    if (outcome.total == 0) {
        post(Localization::text(noPageMessage), true);
        finish({});
        return;
    }
    // Kept on the job because commit() needs it for its notes and may run much later, after the
    // question has been answered.
    m_job->outcome = outcome;
    // The dialog asked about the chosen name only; the rest of the series is asked about once.
    QStringList existing = m_job->staged->existingTargets();
    // If the chosen file is the only one that exists, the list is now empty and the export goes on
    // without a second question.
    existing.removeAll(m_job->path);
    if (existing.isEmpty()) {
        commit(id);
        return;
    }
    // The drawing is over, so there is no progress to show while the question stands.
    if (m_job->window)
        m_job->window->hide();
    askBeforeReplacing(existing, [this, self = QPointer<ImageExporter>(this), id](bool replace) {
        // self is tested before a member is reached through this: the answer may come after the
        // exporter has gone.
        if (!self || !m_job || m_job->id != id)
            return;
        if (replace) {
            commit(id);
            return;
        }
        post(Localization::format(cancelledMessage, QFileInfo(m_job->path).fileName()), false);
        finish({});
    });
}

void ImageExporter::commit(quint64 id)
{
    if (!m_job || m_job->id != id)
        return;
    const QStringList paths = m_job->staged->targets();
    QString error;
    // Up to here the pages are only staged. A failure is posted with its reason, and finish() then
    // reports that nothing was written.
    if (!m_job->staged->commit(&error)) {
        post(Localization::format(failedMessage, error), true);
        finish({});
        return;
    }
    // The chooser hears of the place after the files have been committed, not when the user merely
    // picked it.
    m_chooser.savedTo(paths.first());
    const PageImageRenderer::Outcome &outcome = m_job->outcome;
    QString message;
    if (paths.size() == 1) {
        message = Localization::format(exportedMessage, QFileInfo(paths.first()).fileName());
    } else {
        // The count goes in before the folder name, so a "%d" inside a folder's name is left as it
        // is. Three pages in the folder Notes read "已导出 3 张图片到 Notes".
        message = CountedText::text(exportedManyMessage, paths.size()).replace(QStringLiteral("%d"), QString::number(paths.size()));
        message = Localization::substitute(message, {QFileInfo(paths.first()).absoluteDir().dirName()});
    }
    QStringList notes;
    if (outcome.truncated)
        notes.append(Localization::format(truncatedNote, qint64(PageImageRenderer::maximumPages)));
    if (outcome.clipped > 0)
        notes.append(Localization::format(clippedNote, qint64(outcome.clipped)));
    if (outcome.split > 0)
        notes.append(Localization::format(splitNote, qint64(outcome.split)));
    if (outcome.crowded > 0)
        notes.append(Localization::format(crowdedNote, qint64(outcome.crowded)));
    // The small tolerance keeps rounding noise from raising a note: asked for 3 and drawn at 3.0
    // says nothing, drawn at 1.5 adds the note with "1.5".
    if (outcome.scale < m_job->scale - 1e-9)
        notes.append(Localization::format(scaleNote, scaleText(outcome.scale)));
    // Two notes A and B after a message M read "M（A；B）". They are joined first, so one pair of
    // brackets holds them all.
    if (!notes.isEmpty())
        message = Localization::substitute(Localization::text(withNotes),
                                           {message, notes.join(Localization::text(noteSeparator))});
    // Not an error even with notes: the files were written.
    post(message, false);
    finish(paths);
}

void ImageExporter::askBeforeReplacing(const QStringList &existing, std::function<void(bool)> answer)
{
    // When this function is set it answers in place of the box, and the job's question stays null.
    if (m_replaceQuestion) {
        m_replaceQuestion(existing, std::move(answer));
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, Localization::text(dialogTitle), replaceQuestionText(existing));
    box->setObjectName(QStringLiteral("replacePagesQuestion"));
    box->setWindowFlags(FixedSizeWindow::flags(Qt::Dialog));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(Localization::text(replaceDetail));
    QPushButton *replace = box->addButton(Localization::text(replaceButton), QMessageBox::AcceptRole);
    box->addButton(Localization::text(cancelButton), QMessageBox::RejectRole);
    box->setDefaultButton(replace);
    // Escape then acts as "取消", which buttons() lists after "替换" because of its role.
    box->setEscapeButton(box->buttons().last());
    // Both handlers below share this one flag through their copies of the pointer, so the question
    // is answered once.
    auto answered = std::make_shared<bool>(false);
    connect(box, &QMessageBox::buttonClicked, box, [box, replace, answer, answered](QAbstractButton *button) {
        *answered = true;
        // The answer may run through commit() to finish(), which already closes the box. Deletion
        // on close is deferred to the event loop, so the box still exists for the close() that
        // follows.
        answer(button == replace);
        box->close();
    });
    // Closed by its title bar: as "取消".
    connect(box, &QObject::destroyed, this, [answer, answered] {
        // The box is also destroyed after a button was pressed; the flag keeps that from counting
        // as a second answer.
        if (!*answered)
            answer(false);
    });
    m_job->question = box;
    WindowPresenter::presentPassing(m_presenter, box);
}

QString ImageExporter::replaceQuestionText(const QStringList &existing)
{
    const QString first = QFileInfo(existing.value(0)).fileName();
    if (existing.size() == 1)
        return Localization::format(replaceOne, first);
    // The number includes the file named: with b.png, c.png and d.png existing, the text names
    // b.png and says 3.
    return Localization::substitute(Localization::text(replaceMany), {first, QString::number(existing.size())});
}

void ImageExporter::showProgress(quint64 id)
{
    // The timer may fire late: the job may have ended or been followed by another, or its question
    // may already be open, which a progress window must not cover.
    if (!m_job || m_job->id != id || m_job->window || m_job->question || m_job->path.isEmpty())
        return;
    const QPointer<ImageExporter> self(this);
    // The window shares the job's progress object, and its cancel carries the job's number, so a
    // press after the job has ended does nothing.
    auto *window = new ExportProgressWindow(QFileInfo(m_job->path).fileName(), m_job->progress, [self, id] {
        if (self)
            self->cancel(id);
    });
    window->standOver(m_job->startedFrom);
    m_job->window = window;
    WindowPresenter::presentPassing(m_presenter, window);
}

void ImageExporter::cancel(quint64 id)
{
    if (!m_job || m_job->id != id)
        return;
    qCInfo(lcImageExport, "an image export was cancelled");
    // Posted before finish(), which takes the job away and the path with it.
    post(Localization::format(cancelledMessage, QFileInfo(m_job->path).fileName()), false);
    finish({});
}

void ImageExporter::cancelAll()
{
    // Unlike cancel(), this posts no notice; the signals are still emitted.
    if (m_job)
        finish({});
}

void ImageExporter::finish(const QStringList &written)
{
    if (!m_job)
        return;
    // Moved out first: from here on, a late callback or a second finish() finds no job and
    // returns, and a listener of the signals below may start a new export.
    const std::unique_ptr<Job> job = std::move(m_job);
    // The work stops at its next page; what it staged goes with the last reference, or
    // now when the work is over.
    job->progress->cancel();
    // While the worker is still running it may be staging a page from its own thread, so the files
    // are not discarded from here then.
    if (job->rendered)
        job->staged->discard();
    if (job->window) {
        // Over: closing the window cancels nothing any more.
        ExportProgressWindow *window = job->window;
        window->hide();
        // Deleted later, not now: the click on the window's own cancel button may be what led
        // here.
        window->deleteLater();
    }
    if (job->question) {
        QMessageBox *box = job->question;
        // Cuts the destroyed() handler, which would otherwise give a "取消" answer for a job that
        // has already ended.
        box->disconnect(this);
        box->close();
    }
    // An empty list says that nothing was written, whether by cancel, failure or a closed dialog.
    Q_EMIT exportFinished(written);
    Q_EMIT exportsChanged();
}
