#pragma once

#include "commands/DocumentExportTarget.h"
#include "export/ObsidianExporter.h"
#include "office/ExportBuilder.h"
#include "office/ExportFormat.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>

class ClipboardStore;
class ExportPreviewView;
class ExportPreviewWindowController;
class ExportProgressWindow;
class FileChooser;
class WindowPresenter;
class WorkProgress;

// Exports one clip to a file the user names: a save dialog asks where, the file's
// bytes are built on the thread pool (PDF is laid out by the preview's web engine in
// its own process), and the file is written atomically on the main thread. Also opens
// the preview windows of the HTML and SVG exports and saves clips to Obsidian. Every
// outcome is posted as a notice of the clip store; a cancelled dialog writes and
// posts nothing. A text over the 2 MiB conversion cap is refused before the dialog
// opens ("导出失败：文本超过 2 MB，请分段转换"), for every format that lays it out.
//
// An export that takes a moment shows its progress with a "取消" button: in the
// preview window it was started from, else in a small window of its own. A cancelled
// export writes nothing; the program's end cancels every export. One export of a
// format runs at a time: asking for another while it runs brings the running one
// forward and says so. The memory an export took (a long PDF lays out hundreds of
// megabytes) goes back to the system once it has ended.
//
// Main thread only. Connected to the command router as its DocumentExportTarget.
class DocumentExporter final : public QObject, public DocumentExportTarget {
    Q_OBJECT
public:
    // The store and the chooser must outlive the exporter; without a presenter the
    // preview windows are shown directly.
    DocumentExporter(ClipboardStore &store, FileChooser &chooser, WindowPresenter *presenter = nullptr,
                     QObject *parent = nullptr);
    ~DocumentExporter() override;

    void setFileChooser(FileChooser &chooser);
    // Where an Excel export of a picture goes: table recognition.
    std::function<void(const ClipItem &image)> recognizeImageTable;

    // The delay after which an export still running shows its progress window (in a
    // preview window it shows at once).
    static constexpr int progressDelay = 400;
    // How long after an export ended its memory is handed back: by then what the
    // export's steps held (the page, the file's bytes) has gone with them.
    static constexpr int releaseDelay = 1000;

    void exportClip(const ClipItem &item, ExportFormat format) override;
    bool isExporting(ExportFormat format) const override;
    void preview(const ClipItem &item, ExportFormat format) override;
    void saveToObsidian(const ClipItem &item) override;

    ObsidianExporter &obsidian() { return m_obsidian; }
    // The open preview windows, oldest first.
    QList<ExportPreviewWindowController *> previewWindows() const;
    // Exports whose dialog is open or whose file is still being made.
    int runningExports() const { return int(m_jobs.size()); }
    // The progress windows shown now, oldest first.
    QList<ExportProgressWindow *> progressWindows() const;
    // Stops every running export at once: nothing more is written and nothing is
    // posted; the work on the thread pool ends at its next step. For the program's end.
    void cancelAll();

Q_SIGNALS:
    // An export ended: `path` was written, or nothing was (`path` empty after a
    // cancelled dialog or a text refused for the conversion cap, the chosen path after
    // a failure, which the notice reports, or after a cancel).
    void exportFinished(const QString &path, bool written);
    // An export started or ended: isExporting() may say otherwise now.
    void exportsChanged();

private:
    struct Job;
    void start(const ClipItem &item, ExportFormat format, ExportPreviewView *origin);
    void build(quint64 id, const ExportBuilder::Source &source, const DocumentStyle &style, const QString &path);
    void showProgress(quint64 id);
    void cancel(quint64 id);
    // Ends the job: its progress goes, exportFinished() and exportsChanged().
    void finish(quint64 id, const QString &path, bool written);
    void writeBytes(quint64 id, const QString &path, const QByteArray &bytes);
    void post(const QString &message, bool isError);
    // "导出失败：文本超过 2 MB，请分段转换": a text over the conversion cap.
    void refuseTooLarge();
    Job *job(quint64 id);

    ClipboardStore &m_store;
    FileChooser *m_chooser;
    WindowPresenter *m_presenter;
    ObsidianExporter m_obsidian;
    // The only owner of each open preview window.
    QHash<QUuid, ExportPreviewWindowController *> m_previewWindows;
    QList<QUuid> m_previewOrder;
    // The running exports by their number, oldest first.
    std::map<quint64, std::unique_ptr<Job>> m_jobs;
    quint64 m_lastJob = 0;
    QTimer m_release;
};
