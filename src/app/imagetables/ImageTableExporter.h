#pragma once

#include "commands/ImageTableTarget.h"
#include "imagetables/LocalTableEngine.h"
#include "styles/TableStyle.h"
#include "tables/RecognizedTable.h"
#include "tables/TableRecognitionError.h"
#include "tables/TableWorkbookCache.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

class ClipboardStore;
class ExportProgressWindow;
class FileChooser;
class LocalTableEngineLoader;
class SecretStore;
class WindowPresenter;
class WorkProgress;

// Turns the picture of an image clip into an Excel workbook: recognises its tables on
// this machine (LocalTableEngine: OpenCV and Tesseract) or with the cloud service
// (BaiduTableClient, with the keys from the secret store), builds the workbook in the
// current table style, and offers it in a save dialog. One recognition runs at a time,
// off the main thread; after a moment it shows its progress in a small window whose
// "取消" (like every image-table entry of the running clip) cancels it. The last
// workbooks are kept (TableWorkbookCache), so the same picture opens the save dialog at
// once the second time. Every outcome is posted as a notice of the clip store.
//
// Main thread only. Connected to the command router as its ImageTableTarget.
class ImageTableExporter final : public QObject, public ImageTableTarget {
    Q_OBJECT
public:
    enum class Engine { local, baidu };
    static QString engineName(Engine engine);
    // The preference naming the engine ("local" or "baidu").
    static inline const QString engineKey = QStringLiteral("defaultImageTableEngine");
    // Tests point the cloud engine at a server of their own (plain HTTP only on loopback).
    static inline const char *serviceVariable = "VASTEL_TEST_TABLE_OCR_URL";

    // Upload limits of the cloud engine: each side of the picture, and the JPEG qualities
    // tried, best first, when the picture itself would make too long a request.
    static constexpr int minimumSide = 15;
    static constexpr int maximumSide = 8192;
    static constexpr int progressDelay = 400;

    // Everything passed in must outlive the exporter; without a presenter the progress
    // window is shown directly.
    ImageTableExporter(ClipboardStore &store, FileChooser &chooser, SecretStore &secrets, LocalTableEngineLoader &local,
                       WindowPresenter *presenter = nullptr, QObject *parent = nullptr);
    ~ImageTableExporter() override;

    void setFileChooser(FileChooser &chooser) { m_chooser = &chooser; }
    void setServiceURL(const QUrl &url) { m_service = url; }

    // The engine chosen in the settings: "baidu" stored gives the cloud; "local" stored,
    // or nothing stored while this machine can recognise, gives this machine (a stored
    // choice of this machine is kept even when its engine is missing: the picture is then
    // not sent anywhere, and the run says what is missing).
    Engine defaultEngine();
    static Engine defaultEngine(const std::optional<QString> &stored, bool localAvailable);

    // Starts recognising the clip's picture with `engine` and returns at once. Nothing
    // happens while a recognition runs (whichever clip it is for) or when the clip holds
    // no picture. A picture recognised before, by the same engine and in the same table
    // style, goes to the save dialog at once.
    void exportTable(const ClipItem &item, Engine engine);
    std::optional<QUuid> activeID() const { return m_run ? std::optional<QUuid>(m_run->clip) : std::nullopt; }
    // Stops the running recognition: nothing is saved or kept, and "已取消表格识别" is
    // posted. Nothing when none runs.
    void cancel();
    // The same without a notice, for the program's end.
    void cancelQuietly();
    // The progress window of the running recognition, once shown.
    ExportProgressWindow *progressWindow() const;

    // What keeps this machine from recognising, in the user's words.
    static QString missingParts(const LocalTableEngine::Status &status);
    // The notice of a saved workbook: its file name, and for each kind of mark there is
    // how many: cells that could not be read and cells read in doubt (both commented in
    // the workbook), lines of the picture's text no cell holds.
    static QString savedMessage(const QString &fileName, const RecognizedTable::Marks &marks = {});
    // The user's text for a failed recognition.
    static QString message(const TableRecognitionError &error, Engine engine);
    // The picture as the cloud service takes it: the bytes as they are when the request
    // fits, else JPEG at the first quality that fits. Errors: unreadableImage,
    // imageTooLarge (a side outside 15...8192, too many pixels, no quality fits).
    static TableResult<QByteArray> uploadImage(const QByteArray &image);

    const TableWorkbookCache &cache() const { return m_cache; }

    // ImageTableTarget
    void recognizeTable(const ClipItem &image) override;
    // Loads this machine's readers in the background unless the cloud is the chosen engine.
    void expectRecognition() override;
    std::optional<QUuid> recognizingClip() const override { return activeID(); }
    void cancelRecognition() override { cancel(); }
    void refuseTooLargePicture() override;
    std::optional<QList<RecognizedTable>> recognizedTables(const ClipItem &image) const override;

Q_SIGNALS:
    // A recognition started or ended: activeID() may say otherwise now.
    void activeIDChanged();
    // A recognition ended: its workbook went to the save dialog, or it failed, or was
    // cancelled; `error` none in the first case.
    void finished(const std::optional<TableRecognitionError> &error);
    // A save dialog's file was written (or could not be).
    void saved(const QString &path, bool written);

private:
    struct Run {
        quint64 generation = 0;
        QUuid clip;
        Engine engine = Engine::local;
        QByteArray image;
        TableStyle style;
        QString cacheKey;
        std::shared_ptr<WorkProgress> progress;
        // The step running now; deleting it abandons the step.
        QPointer<QObject> work;
        QPointer<ExportProgressWindow> window;
        // The window the recognition was asked for from, which its progress window
        // stands over.
        QPointer<QWidget> startedFrom;
    };

    bool current(quint64 generation) const { return m_run && m_run->generation == generation; }
    void runCloud(quint64 generation);
    void recognizedInCloud(quint64 generation, const QList<RecognizedTable> &tables);
    void runLocal(quint64 generation);
    void succeed(quint64 generation, const QByteArray &workbook, const QList<RecognizedTable> &tables);
    // Posts message(error), or `notice` when given.
    void fail(quint64 generation, const TableRecognitionError &error, const QString &notice = {});
    // Ends the run: its window goes, and with `abandon` the step still running (which
    // then reports nothing).
    void end(bool abandon);
    void showProgress(quint64 generation);
    // The save dialog for the workbook; its notice tells of the tables' `marks`.
    void offer(const QByteArray &workbook, const RecognizedTable::Marks &marks);
    void post(const QString &message, bool isError);

    ClipboardStore &m_store;
    FileChooser *m_chooser;
    SecretStore &m_secrets;
    LocalTableEngineLoader &m_local;
    WindowPresenter *m_presenter;
    QUrl m_service;
    TableWorkbookCache m_cache;
    std::unique_ptr<Run> m_run;
    quint64 m_generation = 0;
};
