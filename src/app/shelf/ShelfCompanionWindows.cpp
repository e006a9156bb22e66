#include "shelf/ShelfCompanionWindows.h"

#include "desktop/WindowPresenter.h"
#include "platform/FloatingPanel.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWindow>

namespace {

Q_LOGGING_CATEGORY(lcShelfWindows, "app.vastel.clipboard.shelf", QtInfoMsg)

// How long after it first shows a window's places are followed: the window manager's
// placement comes within it also on a loaded desktop, and later moves are the user's.
constexpr int placementFollowMs = 5000;

} // namespace

ShelfCompanionWindows::ShelfCompanionWindows(QWidget *shelf, FloatingPanel &floating, QObject *parent)
    : QObject(parent)
    , m_shelf(shelf)
    , m_floating(floating)
{
}

ShelfCompanionWindows::~ShelfCompanionWindows()
{
    setShelfShowing(false);
}

void ShelfCompanionWindows::setShelfShowing(bool showing, QWidget *hadKeyboard)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    m_hadKeyboard = hadKeyboard;
    m_showingSince.start();
    // Every window of the program passes here while the shelf is up; only the show and
    // activation of top-level windows are looked at.
    if (showing) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        letGo();
    }
}

QWidget *ShelfCompanionWindows::companionOf(QWidget *window, const QWidget *shelf)
{
    if (!window || !window->isWindow())
        return nullptr;
    // A dialog stays with the window it belongs to: that window is the one kept over
    // the shelf, and the dialog comes along above it.
    QWidget *outermost = window;
    while (QWidget *owner = outermost->parentWidget())
        outermost = owner->window();
    if (outermost == shelf)
        return nullptr;
    for (const QWidget *each : {window, outermost}) {
        const Qt::WindowType type = each->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)
            return nullptr;
        if (each->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return nullptr;
    }
    return outermost;
}

QList<QWidget *> ShelfCompanionWindows::kept() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_kept) {
        if (window)
            windows.append(window);
    }
    return windows;
}

bool ShelfCompanionWindows::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched->isWidgetType())
            shown(static_cast<QWidget *>(watched));
        break;
    case QEvent::WindowActivate:
        if (watched->isWidgetType())
            activated(static_cast<QWidget *>(watched));
        break;
    case QEvent::Hide:
        if (watched->isWidgetType())
            hidden(static_cast<QWidget *>(watched));
        break;
    case QEvent::MouseButtonPress:
        // The user reaches for a window: it comes up over the shelf, whoever gave it the
        // keyboard.
        if (watched->isWidgetType()) {
            m_handover.invalidate();
            keep(companionOf(static_cast<QWidget *>(watched)->window(), m_shelf), "clicked");
        }
        break;
    case QEvent::Expose:
        if (!m_arriving.isEmpty() && watched->isWindowType())
            onScreen(static_cast<QWindow *>(watched));
        break;
    default:
        break;
    }
    return false;
}

void ShelfCompanionWindows::activated(QWidget *window)
{
    if (!window->isWindow())
        return;
    m_active = window;
    // The window that had the keyboard when the shelf was called, taking it again in the
    // shelf's first moments, is what came before the shelf, not a wish: on a busy desktop
    // the history window just opened took it once more right after the shelf had (its
    // activation delivered late, or its embedded preview's window coming in), and came up
    // over the cards it had been opened under. A click on it is a wish.
    if (window == m_hadKeyboard && m_showingSince.isValid() && m_showingSince.elapsed() < handoverLimit)
        return;
    QWidget *companion = companionOf(window, m_shelf);
    // The keyboard can pass through several windows on its way back to the shelf (the
    // window manager's choice comes after the shelf's own wish): none of them is kept.
    if (!companion || (handingOver() && !m_kept.contains(companion)))
        return;
    keep(companion, "took the keyboard");
}

bool ShelfCompanionWindows::handingOver() const
{
    return m_handover.isValid() && m_handover.elapsed() < handoverLimit;
}

void ShelfCompanionWindows::hidden(QWidget *window)
{
    // The window with the keyboard goes: the window manager hands it on to a window of
    // its choosing, and the shelf takes it back.
    if (window->isWindow() && window == m_active) {
        m_active = nullptr;
        m_handover.start();
    }
}

void ShelfCompanionWindows::shown(QWidget *window)
{
    QWidget *companion = companionOf(window, m_shelf);
    if (!companion)
        return;
    if (companion != window) {
        // A dialog over its owner: the owner is on screen already and is kept over the
        // shelf; the dialog comes along above it.
        keep(companion, "a dialog of it shown");
        return;
    }
    // Not on screen yet: it moves down below the shelf before it appears, and is kept
    // over the shelf once it is there (while it is being mapped the platform writes its
    // own idea of what the window belongs to). One that would find its own place as it
    // shows (a dialog centres itself) is centred here first, as it would be, so that
    // the place below the shelf stays.
    if (!window->testAttribute(Qt::WA_Moved))
        WindowPresenter::centre(window);
    WindowPresenter::placeBelowShelf(window, m_shelf, m_frameGuess);
    m_arriving.removeAll(nullptr);
    if (!m_arriving.contains(window))
        m_arriving.append(window);
}

void ShelfCompanionWindows::onScreen(QWindow *handle)
{
    if (!handle->isExposed())
        return;
    for (const QPointer<QWidget> &arriving : std::as_const(m_arriving)) {
        if (!arriving || arriving->windowHandle() != handle)
            continue;
        QWidget *window = arriving;
        m_arriving.removeAll(window);
        // Now that its frame is known, the place is made exact.
        if (const QMargins frame = handle->frameMargins(); !frame.isNull())
            m_frameGuess = frame;
        WindowPresenter::placeBelowShelf(window, m_shelf);
        keep(window, "shown");
        // On a busy desktop the window manager's own placement can still be on its way
        // (seconds under load): until it arrives the place Qt knows is the one asked
        // for, so the move above changes nothing and the window ends where the window
        // manager put it. Each place it is given in its first moments is looked at again.
        const QPointer<QWidget> placed = window;
        auto *following = new QObject(this);
        connect(handle, &QWindow::yChanged, following, [this, placed] {
            if (m_showing && placed && placed->isVisible())
                WindowPresenter::placeBelowShelf(placed, m_shelf);
        });
        QTimer::singleShot(placementFollowMs, following, &QObject::deleteLater);
        return;
    }
}

void ShelfCompanionWindows::keep(QWidget *window, const char *why)
{
    if (!m_showing || !window || !window->isVisible() || !m_shelf->isVisible())
        return;
    // Which window came over the shelf, and why, for whoever finds one there unasked.
    if (!m_kept.contains(window))
        qCDebug(lcShelfWindows).noquote() << "kept over the shelf:" << window->windowTitle() << "(" << why << ")";
    m_floating.keepOver(window, m_shelf);
    m_kept.removeAll(nullptr);
    if (!m_kept.contains(window))
        m_kept.append(window);
}

void ShelfCompanionWindows::letGo()
{
    m_handover.invalidate();
    m_active = nullptr;
    for (const QPointer<QWidget> &window : std::as_const(m_kept)) {
        if (window)
            m_floating.keepOver(window, nullptr);
    }
    m_kept.clear();
    m_arriving.clear();
}
