#pragma once

#include "commands/ImageExportTarget.h"
#include "export/PageImageRenderer.h"
#include "office/ImageExportFormat.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ClipboardStore;
class ExportProgressWindow;
class FileChooser;
class ImageExportTemplateStore;
class WindowPresenter;

// Saves a text clip as page images: a save dialog asks for the name, the format (PNG,
// JPEG, WebP) and the scale (1x to 4x), the pages are drawn and encoded one at a time
// on the thread pool, and once all of them are written beside their names they are
// moved into place together ("Notes.png", "Notes-2.png", ...). If files of the series
// other than the one the dialog asked about exist, the user is asked once whether to
// replace them; "no" leaves every file as it was. A cancel, a failure or a quit writes
// nothing. The outcome is a notice of the clip store, which also says when content was
// left out (past 100 pages), rows were cut, or the pages were drawn at a lower scale.
//
// An export that takes a moment shows its progress in a window with "取消"; one image
// export runs at a time. The last format and scale are kept in the preferences
// "imageExportFormat" and "imageExportScale".
//
// Main thread only. Connected to the command router as its ImageExportTarget.
class ImageExporter final : public QObject, public ImageExportTarget {
    Q_OBJECT
public:
    static inline const QString formatKey = QStringLiteral("imageExportFormat");
    static inline const QString scaleKey = QStringLiteral("imageExportScale");
    // The scale of an export whose picker was never set.
    static constexpr int defaultScale = 2;
    static constexpr int progressDelay = 400;

    // Answers whether files that exist may be replaced (`answer(true)`); by default a
    // question window. Tests answer themselves.
    using ReplaceQuestion = std::function<void(const QStringList &existing, std::function<void(bool replace)> answer)>;

    // Every argument must outlive the exporter; without a presenter windows are shown
    // directly.
    ImageExporter(ClipboardStore &store, ImageExportTemplateStore &styles, FileChooser &chooser,
                  WindowPresenter *presenter = nullptr, QObject *parent = nullptr);
    ~ImageExporter() override;

    void exportImage(const ClipItem &item) override;
    QList<ImageStyle> imageStyles() const override;
    void exportImage(const ClipItem &item, const QString &styleID) override;
    bool isExportingImages() const override { return bool(m_job); }

    void setReplaceQuestion(ReplaceQuestion question) { m_replaceQuestion = std::move(question); }
    // How page images are allocated (tests make it fail).
    void setPageAllocator(PageImageRenderer::Allocator allocate) { m_allocate = std::move(allocate); }
    // The progress window shown now, if any.
    ExportProgressWindow *progressWindow() const;
    // Stops the running export: nothing is written and nothing is posted.
    void cancelAll();

    // The question asked before replacing `existing` files ("“x-2.png”已存在…").
    static QString replaceQuestionText(const QStringList &existing);

Q_SIGNALS:
    // An export ended: the page files written (none after a cancel, a refusal or a
    // failure, which the notice reports).
    void exportFinished(const QStringList &written);
    // An export started or ended.
    void exportsChanged();

private:
    struct Job;
    struct Result;
    void start(const ClipItem &item, const ImageExportTemplateFile &style);
    void render(const QString &path, ImageExportFormat format, int scale);
    void rendered(quint64 id, const Result &result);
    void commit(quint64 id);
    void showProgress(quint64 id);
    void cancel(quint64 id);
    void finish(const QStringList &written);
    void post(const QString &message, bool isError);
    void askBeforeReplacing(const QStringList &existing, std::function<void(bool)> answer);

    ClipboardStore &m_store;
    ImageExportTemplateStore &m_styles;
    FileChooser &m_chooser;
    WindowPresenter *m_presenter;
    std::unique_ptr<Job> m_job;
    quint64 m_lastJob = 0;
    ReplaceQuestion m_replaceQuestion;
    PageImageRenderer::Allocator m_allocate;
};
