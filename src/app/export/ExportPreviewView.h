#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class MarkdownPreview;
class QPushButton;

// The export preview window's content: a header with "文件预览" and the "导出…"
// button, a divider, and the page in the shared HTML preview (no script, nothing
// remote) filling the rest.
class ExportPreviewView final : public QWidget {
    Q_OBJECT
public:
    // `exportClip` runs when the button is pressed.
    ExportPreviewView(const QString &html, std::function<void()> exportClip, QWidget *parent = nullptr);

    QString html() const { return m_html; }
    MarkdownPreview *preview() const { return m_preview; }
    QPushButton *exportButton() const { return m_button; }

private:
    QString m_html;
    std::function<void()> m_export;
    MarkdownPreview *m_preview = nullptr;
    QPushButton *m_button = nullptr;
};
