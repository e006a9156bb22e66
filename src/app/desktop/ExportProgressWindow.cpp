/*
 * Puts a message and an ExportProgressView into a window of fixed size, and leads both the button
 * and an accepted close to one callback. The constructor for exports only fills in the texts and
 * hands on to the general one. A press of the button does not close the window, so a close after
 * it runs the callback again, which must bear that.
 */
#include "desktop/ExportProgressWindow.h"

#include "desktop/ExportProgressView.h"
#include "desktop/WindowCloseKeys.h"
#include "settings/Localization.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int windowWidth = 480;
} // namespace

ExportProgressWindow::ExportProgressWindow(const QString &fileName, std::shared_ptr<WorkProgress> progress,
                                           std::function<void()> cancel)
    : ExportProgressWindow(Texts{Localization::text(QT_TRANSLATE_NOOP("Vastel", "正在导出")),
                                 Localization::format(QT_TRANSLATE_NOOP("Vastel", "正在导出“%@”…"), fileName), {}},
                           std::move(progress), std::move(cancel))
{
}

QWidget *ExportProgressWindow::startingWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible())
        return nullptr;
    // Compared as whole types, not bits: a tool window or popup contains the Window bit too, but
    // is not counted.
    const Qt::WindowType type = active->windowType();
    return type == Qt::Window || type == Qt::Dialog ? active : nullptr;
}

// Call before show(), as setParent() hides the widget. Passing the flags keeps it a window instead
// of embedding it, and from then on it is deleted with `window`.
void ExportProgressWindow::standOver(QWidget *window)
{
    if (!window || window == this)
        return;
    // A child that is a window of its own: transient for its parent, kept above it.
    setParent(window, windowFlags());
}

ExportProgressWindow::ExportProgressWindow(const Texts &texts, std::shared_ptr<WorkProgress> progress,
                                           std::function<void()> cancel)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("exportProgressWindow"));
    setWindowTitle(texts.title);
    m_message = new QLabel(texts.message, this);
    m_message->setObjectName(QStringLiteral("exportProgressMessage"));
    m_message->setWordWrap(true);
    // A file name holding something like <b> is shown as it stands, not read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_view = new ExportProgressView(
        std::move(progress),
        [this] {
            if (m_cancel)
                m_cancel();
        },
        this, texts.detail);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(m_message);
    layout->addWidget(m_view);
    setFixedWidth(windowWidth);
    // Measured last, when the layout holds both the message and the row.
    setFixedHeight(sizeHint().height());
    // Escape cancels, as on every progress window; closing is what cancels here.
    WindowCloseKeys::install(this, WindowCloseKeys::ctrlWAndEscape);
}

void ExportProgressWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The window is the export's only sign of life: closing it stops the export.
    if (event->isAccepted() && m_cancel)
        m_cancel();
}
