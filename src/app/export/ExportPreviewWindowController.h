#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class ExportPreviewView;

// One export preview window: an ordinary, resizable window (900 x 680, at least
// 480 x 360) titled "预览 HTML" or "预览 SVG", showing the page it was opened with.
// It does not follow later changes of the clip or the style. Whoever keeps the
// window is told through onClose when the user closes it.
class ExportPreviewWindowController final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 900;
    static constexpr int defaultHeight = 680;
    static constexpr int minimumWidth = 480;
    static constexpr int minimumHeight = 360;

    // `kind` is "HTML" or "SVG"; `exportClip` is what the window's button does.
    ExportPreviewWindowController(const QString &kind, const QString &html, std::function<void()> exportClip);

    ExportPreviewView *view() const { return m_view; }

    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ExportPreviewView *m_view = nullptr;
};
