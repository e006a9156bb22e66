#pragma once

#include "export/ObsidianExporter.h"
#include "office/ExportFormat.h"
#include "shell/DocumentExportTarget.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>

class ClipboardStore;
class ExportPreviewWindowController;
class FileChooser;
class WindowPresenter;

// Exports one clip to a file the user names: a save dialog asks where, the file's
// bytes are built on the thread pool (PDF is laid out by the preview's web engine in
// its own process), and the file is written atomically on the main thread. Also opens
// the preview windows of the HTML and SVG exports and saves clips to Obsidian. Every
// outcome is posted as a notice of the clip store; a cancelled dialog writes and
// posts nothing. A text over the 2 MiB conversion cap is refused before the dialog
// opens ("导出失败：文本超过 2 MB，请分段转换"), for every format that lays it out.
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

    void exportClip(const ClipItem &item, ExportFormat format) override;
    void preview(const ClipItem &item, ExportFormat format) override;
    void saveToObsidian(const ClipItem &item) override;
    // There is no notes application to script on Linux; see notesAvailable().
    void exportToNotes(const ClipItem &item) override;
    bool notesAvailable() const override { return false; }

    ObsidianExporter &obsidian() { return m_obsidian; }
    // The open preview windows, oldest first.
    QList<ExportPreviewWindowController *> previewWindows() const;
    // Exports whose dialog is open or whose file is still being made.
    int runningExports() const { return m_running; }

Q_SIGNALS:
    // An export ended: `path` was written, or nothing was (`path` empty after a cancel
    // or a text refused for the conversion cap, the chosen path after a failure, which
    // the notice reports).
    void exportFinished(const QString &path, bool written);

private:
    void finish(const QString &path, bool written);
    void writeBytes(const QString &path, const QByteArray &bytes);
    void post(const QString &message, bool isError);
    // "导出失败：文本超过 2 MB，请分段转换": a text over the conversion cap.
    void refuseTooLarge();

    ClipboardStore &m_store;
    FileChooser *m_chooser;
    WindowPresenter *m_presenter;
    ObsidianExporter m_obsidian;
    // The only owner of each open preview window.
    QHash<QUuid, ExportPreviewWindowController *> m_previewWindows;
    QList<QUuid> m_previewOrder;
    int m_running = 0;
};
