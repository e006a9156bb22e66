#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ExportProgressView;
class MarkdownPreview;
class QHBoxLayout;
class QPushButton;
class WorkProgress;

// The export preview window's content: a header with "文件预览" and the "导出…"
// button, a divider, and the page in the shared HTML preview (no script, nothing
// remote) filling the rest. While the export started from the window runs, its
// progress and a "取消" button stand in the header and the button waits.
class ExportPreviewView final : public QWidget {
    Q_OBJECT
public:
    // `exportClip` runs when the button is pressed.
    ExportPreviewView(const QString &html, std::function<void()> exportClip, QWidget *parent = nullptr);

    QString html() const { return m_html; }
    MarkdownPreview *preview() const { return m_preview; }
    QPushButton *exportButton() const { return m_button; }

    // The export started here is running: its progress and `cancel` in the header.
    void showProgress(std::shared_ptr<WorkProgress> progress, std::function<void()> cancel);
    // It ended: the button exports again.
    void hideProgress();
    // The progress shown, or null.
    ExportProgressView *progress() const { return m_progress; }

private:
    QString m_html;
    std::function<void()> m_export;
    MarkdownPreview *m_preview = nullptr;
    QPushButton *m_button = nullptr;
    QHBoxLayout *m_header = nullptr;
    ExportProgressView *m_progress = nullptr;
};
