#include "desktop/WindowPresenter.h"

#include "platform/TaskbarPresence.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWindow>

WindowPresenter::WindowPresenter(TaskbarPresence &taskbar, QObject *parent)
    : QObject(parent)
    , m_taskbar(taskbar)
{
}

void WindowPresenter::setActivationPolicy(ActivationPolicy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    m_presented.removeAll(nullptr);
    for (const QPointer<QWidget> &window : std::as_const(m_presented))
        applyTaskbarPresence(window);
    Q_EMIT activationPolicyChanged(policy);
}

void WindowPresenter::applyTaskbarPresence(QWidget *window) const
{
    m_taskbar.setShown(window, m_policy == ActivationPolicy::regular);
}

void WindowPresenter::setStatusItemShown(bool shown)
{
    if (shown == m_statusItemShown)
        return;
    m_statusItemShown = shown;
    Q_EMIT statusItemShownChanged(shown);
}

void WindowPresenter::present(QWidget *window)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_QuitOnClose, false);
    if (!m_presented.contains(window))
        m_presented.append(window);
    setActivationPolicy(ActivationPolicy::regular);
    applyTaskbarPresence(window);

    // Shown first, then raised and given the keyboard.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowPresenter::present(WindowPresenter *presenter, QWidget *window)
{
    if (presenter) {
        presenter->present(window);
    } else if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void WindowPresenter::watchClosing(QWidget *window, bool keepsRegular)
{
    if (!window)
        return;
    for (const Watched &watched : std::as_const(m_watched)) {
        if (watched.window == window)
            return;
    }
    m_watched.append({window, keepsRegular});
    window->installEventFilter(this);
}

bool WindowPresenter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        // The window may still refuse to close; look once the event has been handled.
        QPointer<QWidget> window = qobject_cast<QWidget *>(watched);
        QTimer::singleShot(0, this, [this, window] {
            if (window && !window->isVisible())
                windowWillClose(window);
        });
    }
    return QObject::eventFilter(watched, event);
}

void WindowPresenter::windowWillClose(QWidget *closing)
{
    m_watched.removeIf([](const Watched &watched) { return watched.window.isNull(); });
    for (const Watched &watched : std::as_const(m_watched)) {
        if (watched.keepsRegular && watched.window != closing && watched.window->isVisible())
            return;
    }
    setActivationPolicy(m_statusItemShown ? ActivationPolicy::accessory : ActivationPolicy::regular);
}

QPoint WindowPresenter::placedBelow(const QRect &window, const QRect &shelfFrame, const QRect &visibleArea)
{
    const int visibleBottom = visibleArea.y() + visibleArea.height();
    const int lowestTop = visibleBottom - screenMargin - window.height();
    int top = qMin(shelfFrame.y() + shelfFrame.height() + shelfGap, lowestTop);
    top = qMax(top, window.y()); // only ever moves down
    top = qMin(top, lowestTop);
    return {window.x(), top};
}

void WindowPresenter::placeBelowShelf(QWidget *window, const QWidget *shelf, const QMargins &frameGuess)
{
    if (!window || !shelf || !shelf->isVisible())
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before it first comes on screen a window knows nothing of its frame.
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = frameGuess;
    const QRect client = window->geometry();
    const QRect outer = client.marginsAdded(frame);
    const QPoint top = placedBelow(outer, shelf->frameGeometry(), screen->availableGeometry());
    if (top != outer.topLeft())
        window->setGeometry(QRect(top + QPoint(frame.left(), frame.top()), client.size()));
}

namespace {
// The window manager's frame around a window: its own once it has been on screen,
// else a title bar and thin borders, at the size window managers draw them at any scale.
QMargins frameAround(const QWidget *window)
{
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    return frame.isNull() ? QMargins(2, 32, 2, 2) : frame;
}
} // namespace

QSize WindowPresenter::room(const QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size().shrunkBy(frameAround(window)).expandedTo(QSize(1, 1));
}

void WindowPresenter::centre(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size its parts ask for, as it will first show.
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    const QSize space = room(window);
    // A least size larger than the screen would hold the window beyond its edges.
    if (window->minimumSize() != fitted(window->minimumSize(), space))
        window->setMinimumSize(fitted(window->minimumSize(), space));
    if (window->size() != fitted(window->size(), space))
        window->resize(fitted(window->size(), space));
    const QRect area = screen->availableGeometry();
    QRect frame = window->geometry().marginsAdded(frameAround(window));
    frame.moveCenter(area.center());
    // A window still larger than the room (its parts ask for more) keeps its title bar
    // on the screen.
    frame.moveTopLeft(QPoint(std::max(frame.left(), area.left()), std::max(frame.top(), area.top())));
    window->move(frame.topLeft());
}

void WindowPresenter::presentPassing(WindowPresenter *presenter, QWidget *window)
{
    centre(window);
    if (presenter) {
        presenter->watchClosing(window, false);
        presenter->present(window);
    } else {
        window->show();
        window->raise();
    }
}
