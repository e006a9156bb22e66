#include "desktop/WindowCloseKeys.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

void WindowCloseKeys::install(QWidget *window, Keys keys)
{
    new WindowCloseKeys(window, keys);
}

WindowCloseKeys::WindowCloseKeys(QWidget *window, Keys keys)
    : QObject(window)
    , m_window(window)
{
    auto *close = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_W), window);
    close->setObjectName(QStringLiteral("closeWindowShortcut"));
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, window, &QWidget::close);
    // Escape is no shortcut: a shortcut is matched before the control that has the
    // keyboard sees the key, and would close the window where Escape should close an open
    // list, end a recording or clear a field. Here it comes to the window only when the
    // controls left it unused.
    if (keys == ctrlWAndEscape)
        window->installEventFilter(this);
}

bool WindowCloseKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        if (press->key() == Qt::Key_Escape && (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_window->close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
