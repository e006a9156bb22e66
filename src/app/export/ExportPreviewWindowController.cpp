/*
 * Puts the preview page into a parentless top-level window with a title, size limits and closing
 * keys, and passes the window's close on to whoever keeps it.
 */
#include "export/ExportPreviewWindowController.h"

#include "desktop/WindowCloseKeys.h"
#include "export/ExportPreviewView.h"
#include "settings/Localization.h"

#include <QCloseEvent>
#include <QVBoxLayout>

ExportPreviewWindowController::ExportPreviewWindowController(const QString &kind, const QString &html,
                                                             std::function<void()> exportClip)
    : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(Localization::format(QT_TRANSLATE_NOOP("Vastel", "预览 %@"), kind));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
    m_view = new ExportPreviewView(html, std::move(exportClip), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    WindowCloseKeys::install(this, WindowCloseKeys::ctrlWAndEscape);
}

void ExportPreviewWindowController::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Asked after the base class has handled the event: an ignored close leaves the window open,
    // so its keeper must not be told.
    if (event->isAccepted() && onClose)
        onClose();
}
