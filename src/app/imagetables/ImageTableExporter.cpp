/*
 * Takes one picture at a time from a clip to an Excel workbook in a save dialog. exportTable
 * answers from the cache or fills m_run and goes on to runLocal or runCloud, whose background
 * steps end in succeed or fail. A non-null m_run means busy, and only end() clears it. Callbacks
 * carry the generation of the run that started them and stop unless current() still matches, so
 * late results of an ended run are dropped. succeed, fail and cancel call end() before they emit
 * finished, so the exporter is free again when listeners hear of it.
 */
#include "imagetables/ImageTableExporter.h"

#include "support/BackgroundWork.h"
#include "desktop/ExportProgressWindow.h"
#include "desktop/WindowPresenter.h"
#include "imagetables/LocalTableEngineLoader.h"
#include "platform/FileChooser.h"
#include "platform/ImageSafety.h"
#include "platform/SecretStore.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/DocumentFile.h"
#include "support/WorkProgress.h"
#include "tables/BaiduKeys.h"
#include "tables/BaiduTableClient.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcImageTables, "app.vastel.clipboard.imagetable")

namespace {

using Kind = TableRecognitionError::Kind;
using Tables = QList<RecognizedTable>;

// The macro only marks a literal for translation and yields it unchanged, so these texts must go
// through Localization where they are used. Each %@ is filled in there.
const char *const recognisingMessage = QT_TRANSLATE_NOOP("Vastel", "正在识别图片中的表格…");
const char *const cancelledMessage = QT_TRANSLATE_NOOP("Vastel", "已取消表格识别");
const char *const progressTitle = QT_TRANSLATE_NOOP("Vastel", "正在识别表格");
const char *const cellsDetail = QT_TRANSLATE_NOOP("Vastel", "第 %@ / %@ 格");
const char *const keysUnreadableMessage = QT_TRANSLATE_NOOP("Vastel", "无法读取百度 OCR 密钥：%@");
const char *const saveTitle = QT_TRANSLATE_NOOP("Vastel", "导出 Excel");
const char *const suggestedName = QT_TRANSLATE_NOOP("Vastel", "识别的表格");
// The save's notice: the file, then a sentence for each kind of mark there is.
const char *const exportedSentence = QT_TRANSLATE_NOOP("Vastel", "已导出：%@。");
const char *const unreadSentence = QT_TRANSLATE_NOOP("Vastel", "有 %@ 格未能识别，已用批注标出，请对照原图填写。");
const char *const doubtedSentence = QT_TRANSLATE_NOOP("Vastel", "有 %@ 格的识别结果可能有误，已用批注标出，请核对。");
const char *const unplacedSentence = QT_TRANSLATE_NOOP("Vastel", "图片中有 %@ 处文字未能放入表格，请对照原图补全。");
// Shared with the exports of clips (their translations live with them).
const char *const exportedMessage = "已导出：%@";
const char *const failedMessage = "导出失败：%@";
const char *const workingDetail = "正在处理…";


} // namespace

QString ImageTableExporter::missingParts(const LocalTableEngine::Status &status)
{
    // Missing languages come before any other problem, since the user can install them. A language
    // "chi_sim" becomes the package "tesseract-ocr-chi-sim". With no language missing the text is
    // a general one, and status.problem is not shown.
    if (!status.missingLanguages.isEmpty()) {
        QStringList packages;
        for (const QString &language : status.missingLanguages)
            packages.append(QStringLiteral("tesseract-ocr-") + QString(language).replace(u'_', u'-'));
        // Named as the package manager takes them, so that they can be pasted there.
        return Localization::format(QT_TRANSLATE_NOOP("Vastel", "缺少文字识别语言包（%@）"), packages.join(u' '));
    }
    return Localization::text(QT_TRANSLATE_NOOP("Vastel", "无法加载本地识别组件"));
}

// Not for translation: the name is part of the cache key, and it is spelled like the stored values
// that defaultEngine compares with.
QString ImageTableExporter::engineName(Engine engine)
{
    return engine == Engine::baidu ? QStringLiteral("baidu") : QStringLiteral("local");
}

ImageTableExporter::ImageTableExporter(ClipboardStore &store, FileChooser &chooser, SecretStore &secrets,
                                       LocalTableEngineLoader &local, WindowPresenter *presenter, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_chooser(&chooser)
    , m_secrets(secrets)
    , m_local(local)
    , m_presenter(presenter)
    , m_service(BaiduTableClient::serviceURL)
{
    // Read once, here; setServiceURL can still replace it. A cloud run takes m_service only when
    // its upload is ready, so a change also reaches a run that has not sent its picture yet.
    const QByteArray testService = qgetenv(serviceVariable);
    if (!testService.isEmpty())
        m_service = QUrl(QString::fromUtf8(testService));
}

ImageTableExporter::~ImageTableExporter()
{
    // Done while the members are still alive, because end() uses m_run and emits activeIDChanged.
    cancelQuietly();
}

ImageTableExporter::Engine ImageTableExporter::defaultEngine(const std::optional<QString> &stored, bool localAvailable)
{
    if (stored == QLatin1String("baidu"))
        return Engine::baidu;
    if (stored == QLatin1String("local"))
        return Engine::local;
    // Reached with nothing stored and also with an unknown value, which is treated the same way:
    // with "other" stored and no local engine, the result is baidu.
    return localAvailable ? Engine::local : Engine::baidu;
}

ImageTableExporter::Engine ImageTableExporter::defaultEngine()
{
    const std::optional<QString> stored = m_store.preferences().defaults().string(engineKey);
    // For these two values the second argument plays no part, so false is only a filler. It spares
    // asking the loader for its status, which can mean loading the module.
    if (stored == QLatin1String("baidu") || stored == QLatin1String("local"))
        return defaultEngine(stored, false);
    return defaultEngine(stored, m_local.status().available());
}

void ImageTableExporter::recognizeTable(const ClipItem &image)
{
    exportTable(image, defaultEngine());
}

void ImageTableExporter::expectRecognition()
{
    // Only the stored choice is looked at here: working out the default would load the
    // module on the main thread, which the background load does anyway.
    if (m_store.preferences().defaults().string(engineKey) != QLatin1String("baidu"))
        m_local.prepare();
}

void ImageTableExporter::refuseTooLargePicture()
{
    qCInfo(lcImageTables, "the picture on the clipboard is too large to recognise");
    // No run is started, so neither finished nor activeIDChanged is emitted. The engine is needed
    // only for the wording, which differs between the two for this kind of error.
    post(message(TableRecognitionError::of(Kind::imageTooLarge), defaultEngine()), true);
}

// Looks in the cache only and starts nothing. Both engines' results count, this machine's first,
// whichever engine is chosen now. The table style is part of the key, so after a change of style
// the same picture is not found until it has been recognised again.
std::optional<QList<RecognizedTable>> ImageTableExporter::recognizedTables(const ClipItem &image) const
{
    if (!image.image() || image.image()->isEmpty())
        return std::nullopt;
    const TableStyle style = m_store.preferences().documentStyle().table;
    for (Engine engine : {Engine::local, Engine::baidu}) {
        if (const auto hit = m_cache.find(TableWorkbookCache::key(*image.image(), engineName(engine), style)))
            return hit->tables;
    }
    return std::nullopt;
}

void ImageTableExporter::exportTable(const ClipItem &item, Engine engine)
{
    // Comes before the cache lookup, so while a run is going even a picture recognised earlier
    // does not open the save dialog.
    if (m_run || !item.image() || item.image()->isEmpty())
        return;
    const TableStyle style = m_store.preferences().documentStyle().table;
    const QString key = TableWorkbookCache::key(*item.image(), engineName(engine), style);
    if (const std::optional<TableWorkbookCache::Entry> hit = m_cache.find(key)) {
        qCInfo(lcImageTables, "table of this picture recognised before");
        offer(hit->workbook, RecognizedTable::marks(hit->tables));
        return;
    }
    m_run = std::make_unique<Run>();
    // Counted up before use, so the first run is 1 and 0 belongs to no run. The counter is not set
    // back when a run ends, which is what lets current() tell an old run's callbacks from a new
    // one's.
    m_run->generation = ++m_generation;
    m_run->clip = item.id;
    m_run->engine = engine;
    // Picture, style and key are held for the whole run, so a change of the preferred table style
    // meanwhile cannot store a workbook under a key of another style.
    m_run->image = *item.image();
    m_run->style = style;
    m_run->cacheKey = key;
    // Noted now, because the progress window appears only after the delay, when the user may have
    // moved to another window.
    m_run->startedFrom = ExportProgressWindow::startingWindow();
    m_run->progress = std::make_shared<WorkProgress>();
    const quint64 generation = m_run->generation;
    qCInfo(lcImageTables, "recognising a table with the %s engine", qPrintable(engineName(engine)));
    post(Localization::text(recognisingMessage), false);
    Q_EMIT activeIDChanged();
    // The timer is not stopped when the run ends. If run 1 ends after 200 ms and run 2 starts, run
    // 1's timer still fires at 400 ms, finds generation 2 and shows nothing; run 2 has its own
    // timer.
    QTimer::singleShot(progressDelay, this, [this, generation] { showProgress(generation); });
    if (engine == Engine::baidu)
        runCloud(generation);
    else
        runLocal(generation);
}

// Decodes, recognises and builds the workbook in a single background step, so one deletion of
// m_run->work abandons it all. Reads m_run without a check: the caller must have just started this
// run.
void ImageTableExporter::runLocal(quint64 generation)
{
    LocalTableEngine *engine = m_local.engine();
    const LocalTableEngine::Status status = m_local.status();
    if (!engine || !status.available())
        return fail(generation, TableRecognitionError::of(Kind::engineUnavailable, missingParts(status)));
    // The worker gets its own copies and the shared progress; m_run belongs to the main thread and
    // may be gone before the worker is done. The engine is captured as a bare pointer, so it has
    // to stay alive as long as the step runs.
    const QByteArray image = m_run->image;
    const TableStyle style = m_run->style;
    const std::shared_ptr<WorkProgress> progress = m_run->progress;
    // Either error is set and the other two are empty, or error is none and both are filled.
    struct Outcome {
        std::optional<TableRecognitionError> error;
        QByteArray workbook;
        Tables tables;
    };
    m_run->work = inBackground<Outcome>(
        this,
        [engine, image, style, progress]() -> Outcome {
            ImageSafety::Refusal refusal = ImageSafety::Refusal::none;
            const std::optional<QImage> picture = ImageSafety::decode(image, &refusal);
            if (!picture) {
                return {TableRecognitionError::of(refusal == ImageSafety::Refusal::tooLarge ? Kind::imageTooLarge
                                                                                             : Kind::unreadableImage),
                        {}, {}};
            }
            // end() cancels this shared progress, and the next report then returns false to the
            // engine. This is how a cancel on the main thread reaches a recognition already under
            // way.
            TableResult<Tables> tables = engine->recognize(*picture, [progress](int done, int total) {
                progress->report(done, total);
                return !progress->isCancelled();
            });
            if (!tables.ok() && tables.error().kind == Kind::engineUnavailable) {
                // Data that is there but would not load: the engine's words go to the log,
                // the user is told in the program's.
                qCWarning(lcImageTables, "the on-device recogniser could not be loaded: %s",
                          qPrintable(tables.error().detail));
                // Only the problem is set, so the list of missing languages stays empty and
                // missingParts gives its general text rather than naming packages.
                LocalTableEngine::Status status;
                status.problem = tables.error().detail;
                return {TableRecognitionError::of(Kind::engineUnavailable, missingParts(status)), {}, {}};
            }
            // Only this kind is logged with its detail; other errors, such as a picture without
            // tables, go back to the main thread without a warning.
            if (!tables.ok() && tables.error().kind == Kind::failed)
                qCWarning(lcImageTables, "the on-device recogniser failed on this picture: %s",
                          qPrintable(tables.error().detail));
            if (!tables.ok())
                return {tables.error(), {}, {}};
            TableResult<QByteArray> workbook = RecognizedTable::workbook(tables.value(), style);
            if (!workbook.ok())
                return {workbook.error(), {}, {}};
            return {std::nullopt, workbook.value(), tables.value()};
        },
        [this, generation](const Outcome &outcome) {
            // Must come before any use of m_run, which is null after a cancel or may already
            // belong to a newer run.
            if (!current(generation))
                return;
            if (outcome.error)
                fail(generation, *outcome.error);
            else
                succeed(generation, outcome.workbook, outcome.tables);
        });
}

// Four steps in a row: read the keys, prepare the upload, send it, build the workbook. Each starts
// from the callback of the one before, after checking the generation again.
void ImageTableExporter::runCloud(quint64 generation)
{
    // The keys first: without them nothing is prepared or sent.
    m_secrets.read(BaiduKeys::secretService, BaiduKeys::secretAccount, this,
                   [this, generation](const SecretStore::Outcome &keys) {
        // The read of the keys is not held in m_run->work, so a cancel has no step to delete at
        // this point. This check alone keeps a late answer from carrying on with the run.
        if (!current(generation))
            return;
        if (!keys.ok()) {
            qCWarning(lcImageTables, "the keys of the table recognition service could not be read");
            // The notice given here replaces the general text for this kind, so the user learns
            // that the keys, not the picture, were the trouble.
            return fail(generation, TableRecognitionError::of(Kind::failed, QStringLiteral("secret store")),
                        Localization::format(keysUnreadableMessage, SecretStore::describe(keys)));
        }
        const std::optional<BaiduKeys> parsed = BaiduKeys::fromJson(keys.value);
        // The store answered, but its value does not parse as keys: the user is asked to save keys
        // in the settings, not told of a failed read.
        if (!parsed)
            return fail(generation, TableRecognitionError::of(Kind::missingCredentials));
        const QByteArray image = m_run->image;
        m_run->work = inBackground<TableResult<QByteArray>>(
            this, [image] { return uploadImage(image); },
            [this, generation, keys = *parsed](const TableResult<QByteArray> &upload) {
                if (!current(generation))
                    return;
                if (!upload.ok())
                    return fail(generation, upload.error());
                BaiduTableClient::Request request{upload.value(), keys.apiKey, keys.secretKey, m_service};
                // Takes the place of the finished upload step in m_run->work, so that a cancel
                // from now on drops the request itself.
                m_run->work = BaiduTableClient::recognize(request, this,
                                                          [this, generation](const TableResult<Tables> &tables) {
                    if (!current(generation))
                        return;
                    if (!tables.ok())
                        return fail(generation, tables.error());
                    recognizedInCloud(generation, tables.value());
                });
            });
    });
}

// Dereferences m_run at once, so it may be called only after current(generation) has held. The
// tables are captured along with the style because succeed caches them beside the workbook.
void ImageTableExporter::recognizedInCloud(quint64 generation, const QList<RecognizedTable> &tables)
{
    const TableStyle style = m_run->style;
    m_run->work = inBackground<TableResult<QByteArray>>(
        this, [tables, style] { return RecognizedTable::workbook(tables, style); },
        [this, generation, tables](const TableResult<QByteArray> &workbook) {
            if (!current(generation))
                return;
            if (!workbook.ok())
                return fail(generation, workbook.error());
            succeed(generation, workbook.value(), tables);
        });
}

// Runs off the main thread and is static, so it depends on no state of the exporter.
TableResult<QByteArray> ImageTableExporter::uploadImage(const QByteArray &image)
{
    ImageSafety::Refusal refusal = ImageSafety::Refusal::none;
    const std::optional<QImage> picture = ImageSafety::decode(image, &refusal);
    if (!picture) {
        return TableRecognitionError::of(refusal == ImageSafety::Refusal::tooLarge ? Kind::imageTooLarge
                                                                                    : Kind::unreadableImage);
    }
    const QSize size = picture->size();
    // Both sides must lie within the limits, ends included: 15 by 8192 passes, 14 by 500 does not.
    // A picture that is too small is also reported as imageTooLarge, whose text for the cloud
    // engine states the whole range.
    if (std::min(size.width(), size.height()) < minimumSide || std::max(size.width(), size.height()) > maximumSide)
        return TableRecognitionError::of(Kind::imageTooLarge);
    // The length of the whole request form is what counts, not that of the picture's bytes. A
    // picture that fits keeps its own format and is not encoded again.
    if (BaiduTableClient::tableForm(image).size() <= BaiduTableClient::maxRequestBytes)
        return image;
    // If 90 makes too long a request and 75 fits, the JPEG at 75 is returned and 60 is not tried.
    // The picture keeps its size in pixels throughout. A quality that cannot be written counts as
    // one that does not fit.
    for (const int quality : {90, 75, 60}) {
        // A new array for each quality, so that nothing of a longer attempt is left behind the
        // shorter one.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        if (writer.write(*picture) && BaiduTableClient::tableForm(jpeg).size() <= BaiduTableClient::maxRequestBytes)
            return jpeg;
    }
    return TableRecognitionError::of(Kind::imageTooLarge);
}

void ImageTableExporter::succeed(quint64 generation, const QByteArray &workbook, const QList<RecognizedTable> &tables)
{
    if (!current(generation))
        return;
    // Before end(), which takes the cache key away with the run. Since the result is kept before
    // the dialog opens, a user who closes the dialog without saving can ask again without a new
    // recognition while the entry lasts.
    m_cache.insert(m_run->cacheKey, {workbook, tables});
    const RecognizedTable::Marks marks = RecognizedTable::marks(tables);
    qCInfo(lcImageTables, "table recognised: %lld tables, %d cells unread, %d in doubt, %d lines outside the cells",
           qint64(tables.size()), marks.unread, marks.doubted, marks.unplaced);
    end(false);
    Q_EMIT finished(std::nullopt);
    // The dialog works on its own copy of the workbook and needs no run, so another picture can be
    // recognised while it is open.
    offer(workbook, marks);
}

void ImageTableExporter::fail(quint64 generation, const TableRecognitionError &error, const QString &notice)
{
    if (!current(generation))
        return;
    // Read before end() empties m_run; the message below still needs to know which engine failed.
    const Engine engine = m_run->engine;
    qCInfo(lcImageTables, "table recognition failed (%d)", int(error.kind));
    end(false);
    post(notice.isEmpty() ? message(error, engine) : notice, true);
    Q_EMIT finished(error);
}

// The notice is not marked as an error, yet finished carries the kind cancelled, so that listeners
// can tell this end from a workbook that went to the save dialog.
void ImageTableExporter::cancel()
{
    if (!m_run)
        return;
    qCInfo(lcImageTables, "table recognition cancelled");
    end(true);
    post(Localization::text(cancelledMessage), false);
    Q_EMIT finished(TableRecognitionError::of(Kind::cancelled));
}

// Neither posts nor emits finished, but activeIDChanged still comes from end().
void ImageTableExporter::cancelQuietly()
{
    if (m_run)
        end(true);
}

void ImageTableExporter::end(bool abandon)
{
    // Moved out first, so that m_run is already null for whatever the lines below set off:
    // current() is false and activeID() is none. The Run itself lives until this function returns.
    const std::unique_ptr<Run> run = std::move(m_run);
    // Also done after an ordinary end, when nothing is left to stop. The worker and the progress
    // window hold the same object.
    run->progress->cancel();
    // A step that ended by itself is on its way out already (and may be the caller).
    if (abandon)
        delete run->work.data();
    if (run->window) {
        // The run is over: the window's close cancels nothing any more.
        ExportProgressWindow *window = run->window;
        run->window = nullptr;
        window->hide();
        // Deleted later, not at once, because the cancel may have come from this window's own
        // callback, which is then still running. Hiding it first takes it off the screen right
        // away.
        window->deleteLater();
    }
    Q_EMIT activeIDChanged();
}

// Null during the delay before the window is shown, and again once the run has ended.
ExportProgressWindow *ImageTableExporter::progressWindow() const
{
    return m_run ? m_run->window.data() : nullptr;
}

void ImageTableExporter::showProgress(quint64 generation)
{
    // Covers a run that ended within the delay as well as one that already has its window.
    if (!current(generation) || m_run->window)
        return;
    const ExportProgressWindow::Texts texts{
        Localization::text(progressTitle), Localization::text(recognisingMessage), [](qint64 done, qint64 total) {
            // Until a total is known there is nothing to count, so a general text stands in for
            // the cell numbers.
            if (total <= 0)
                return Localization::text(workingDetail);
            // Keeps the count from passing the total: 12 done of 10 is shown as 10 of 10.
            return Localization::substitute(Localization::text(cellsDetail),
                                            {QString::number(qMin(done, total)), QString::number(total)});
        }};
    // The window is deleted later than the run ends and may outlast the exporter, hence the
    // guarded pointer. The generation keeps an old window from cancelling a newer run.
    const QPointer<ImageTableExporter> self(this);
    auto *window = new ExportProgressWindow(texts, m_run->progress, [self, generation] {
        if (self && self->current(generation))
            self->cancel();
    });
    window->setObjectName(QStringLiteral("imageTableProgressWindow"));
    window->standOver(m_run->startedFrom);
    m_run->window = window;
    WindowPresenter::presentPassing(m_presenter, window);
}

// Called after a recognition and for a cache hit alike, so it must not rely on m_run.
void ImageTableExporter::offer(const QByteArray &workbook, const RecognizedTable::Marks &marks)
{
    FileChooser::SaveRequest request;
    request.title = Localization::text(saveTitle);
    request.suggestedName = Localization::text(suggestedName) + QStringLiteral(".xlsx");
    request.extension = QStringLiteral("xlsx");
    request.typeName = QStringLiteral("Excel");
    const QPointer<ImageTableExporter> self(this);
    // The answer may come long after this function has returned, so the workbook and marks are
    // captured by value and the exporter through a guarded pointer.
    m_chooser->chooseSaveLocation(request, [self, workbook, marks](const std::optional<QString> &path) {
        // No path means the user chose no file: nothing is posted and saved is not emitted.
        if (!self || !path || path->isEmpty())
            return;
        QString error;
        if (!DocumentFile::write(*path, workbook, &error)) {
            qCWarning(lcImageTables, "a recognised table could not be written: %s", qPrintable(error));
            self->post(Localization::format(failedMessage, error), true);
            Q_EMIT self->saved(*path, false);
            return;
        }
        // Only after the write has succeeded; a failed one returns above with an error notice and
        // saved(path, false).
        self->m_chooser->savedTo(*path);
        self->post(savedMessage(QFileInfo(*path).fileName(), marks), false);
        Q_EMIT self->saved(*path, true);
    });
}

QString ImageTableExporter::savedMessage(const QString &fileName, const RecognizedTable::Marks &marks)
{
    // A count of zero or less means no such mark. Without marks the plain notice shared with the
    // clip exports is used.
    if (marks.unread <= 0 && marks.doubted <= 0 && marks.unplaced <= 0)
        return Localization::format(exportedMessage, fileName);
    QStringList sentences{Localization::format(exportedSentence, fileName)};
    const std::pair<const char *, int> counted[] = {
        {unreadSentence, marks.unread}, {doubtedSentence, marks.doubted}, {unplacedSentence, marks.unplaced}};
    // With 3 cells unread, none in doubt and 1 line unplaced, the notice has three sentences: the
    // file, the 3 cells and the 1 line. The order is that of the array.
    for (const auto &[sentence, count] : counted) {
        if (count > 0)
            sentences.append(Localization::format(sentence, qint64(count)));
    }
    return Localization::sentences(sentences);
}

void ImageTableExporter::post(const QString &message, bool isError)
{
    m_store.post(message, isError);
}

QString ImageTableExporter::message(const TableRecognitionError &error, Engine engine)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added later. Kind::failed breaks out to the general text at the end.
    switch (error.kind) {
    case Kind::http:
        return Localization::format(QT_TRANSLATE_NOOP("Vastel", "识别服务请求失败（HTTP %@）。"), error.code);
    case Kind::service:
        return Localization::format(
            QT_TRANSLATE_NOOP("Vastel", "百度 OCR 返回错误（%@），请检查密钥、表格识别 V2 权限及账户额度。"), error.code);
    case Kind::noTables:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "没有识别到表格，请复制清晰、完整的表格图片。"));
    case Kind::invalidStructure:
    case Kind::invalidResponse:
        return Localization::text(
            QT_TRANSLATE_NOOP("Vastel", "识别结果不完整，请换一张更清晰的图片或使用另一种识别方式。"));
    case Kind::missingCredentials:
        return Localization::text(
            QT_TRANSLATE_NOOP("Vastel", "请在设置的 OCR 页面保存有效的百度 OCR API Key 和 Secret Key。"));
    case Kind::imageTooLarge:
        // The only kind whose text depends on the engine: the limits in pixels and megabytes apply
        // to the cloud alone.
        if (engine == Engine::local)
            return Localization::text(QT_TRANSLATE_NOOP("Vastel", "图片过大，无法在本机识别，请裁剪表格后重试。"));
        return Localization::text(
            QT_TRANSLATE_NOOP("Vastel", "百度 OCR 图片需为 15～8192 像素，编码后不超过 8 MB，请裁剪表格后重试。"));
    case Kind::unreadableImage:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "无法读取这张图片，请重新复制图片后再试。"));
    case Kind::engineUnavailable:
        return Localization::format(
            QT_TRANSLATE_NOOP("Vastel", "本地表格识别不可用：%@。可在设置的 OCR 页面改用百度云端识别。"), error.detail);
    case Kind::connection:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "识别服务连接失败，请检查网络后重试。"));
    case Kind::cancelled:
        return Localization::text(cancelledMessage);
    case Kind::failed:
        break;
    }
    return Localization::text(QT_TRANSLATE_NOOP("Vastel", "表格识别失败，请重试或使用另一种识别方式。"));
}
