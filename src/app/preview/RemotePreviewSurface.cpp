/*
 * A widget that stands in for a page drawn by another process. It turns calls, keys and focus
 * changes into messages under the number the client gave it, and the replies into the caller's
 * callbacks. The number is 0 while no helper serves the surface: a page or print request then
 * tries to attach again, a colour is kept for later, and edits and focus changes are not sent. The
 * helper's window is wrapped in a container when its id arrives, and is let go before the helper
 * is told to destroy the surface.
 */
#include "preview/RemotePreviewSurface.h"

#include "platform/WindowEmbedding.h"
#include "preview/PreviewHostClient.h"
#include "preview/PreviewHostMessage.h"
#include "settings/Localization.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

Q_DECLARE_LOGGING_CATEGORY(lcPreview)

using Kind = PreviewHostMessage::Kind;

RemotePreviewSurface::RemotePreviewSurface(PreviewHostClient &host, QWidget *parent, Events events)
    : QWidget(parent)
    , m_host(&host)
    , m_events(std::move(events))
{
    setFocusPolicy(Qt::StrongFocus);
    // With the palette colour from setBackground(), the widget paints the page's background itself
    // wherever no embedded window covers it.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    attached();
}

RemotePreviewSurface::~RemotePreviewSurface()
{
    // Comes before detach(), which sends the message that makes the helper drop the surface and
    // its window.
    letGoOfWindow(m_id != 0);
    if (m_id && m_host)
        m_host->detach(m_id);
}

bool RemotePreviewSurface::attached()
{
    if (m_id)
        return true;
    // Once the notice is up there is no further attempt, so a helper that cannot start is not
    // tried again with each page.
    if (m_unavailable || !m_host)
        return false;
    m_id = m_host->attach(this);
    if (!m_id) {
        showUnavailable();
        return false;
    }
    // The helper must know the number before other messages use it, so create goes first.
    // Background and focus may have been set before this helper existed, so they are sent again
    // here.
    m_host->send({Kind::create, m_id, {size()}});
    if (m_background.isValid())
        m_host->send({Kind::background, m_id, {m_background}});
    if (hasFocus())
        m_host->send({Kind::focus, m_id, {true}});
    return true;
}

void RemotePreviewSurface::setBackground(const QColor &colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    QPalette filled = palette();
    filled.setColor(QPalette::Window, colour);
    setPalette(filled);
    // Without a number the colour waits in m_background until attached() sends it.
    if (m_id)
        m_host->send({Kind::background, m_id, {colour}});
}

// When this returns false, the caller sends nothing and loadFinished(false) follows from the event
// loop, unless the surface is destroyed first.
bool RemotePreviewSurface::readyForPage()
{
    if (attached())
        return true;
    // Reported as a page the engine could not load, after the caller has returned.
    QTimer::singleShot(0, this, [this] {
        if (m_events.loadFinished)
            m_events.loadFinished(false);
    });
    return false;
}

void RemotePreviewSurface::showPage(const QString &prepared)
{
    if (readyForPage())
        m_host->send({Kind::showPage, m_id, {prepared}});
}

void RemotePreviewSurface::showFile(const QUrl &file)
{
    if (readyForPage())
        m_host->send({Kind::showFile, m_id, {file}});
}

void RemotePreviewSurface::printToPdf(const QPageLayout &layout, std::function<void(const QByteArray &)> done)
{
    if (!attached()) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QByteArray()); });
        return;
    }
    const quint32 request = m_nextPrint++;
    // Stored before the request is sent, so that the reply, or the loss of the helper, finds the
    // callback under its number.
    m_prints.insert(request, std::move(done));
    const QPageSize size = layout.pageSize();
    const QMarginsF margins = layout.margins();
    // The order and types must match the print entry in fieldTypes(). The size goes in the unit it
    // was defined in, so A4 travels as 210 by 297 with millimetres as its unit, not rounded to
    // points.
    m_host->send({Kind::print, m_id,
                 {request, size.definitionSize(), int(size.definitionUnits()), int(layout.orientation()), margins.left(),
                  margins.top(), margins.right(), margins.bottom(), int(layout.units())}});
}

void RemotePreviewSurface::copySelection()
{
    if (m_id)
        m_host->send({Kind::edit, m_id, {int(PreviewHostMessage::Edit::copy)}});
}

void RemotePreviewSurface::selectAll()
{
    if (m_id)
        m_host->send({Kind::edit, m_id, {int(PreviewHostMessage::Edit::selectAll)}});
}

void RemotePreviewSurface::receive(const PreviewHostMessage &message)
{
    // The fields are read without checks because decode() has already verified their number and
    // types.
    switch (message.kind) {
    case Kind::created:
        embed(message.fields[0].toULongLong());
        break;
    case Kind::loadFinished:
        if (m_events.loadFinished)
            m_events.loadFinished(message.fields[0].toBool());
        break;
    case Kind::linkActivated:
        if (m_events.linkActivated)
            m_events.linkActivated(message.fields[0].toUrl());
        break;
    case Kind::renderProcessEnded:
        if (m_events.renderProcessEnded)
            m_events.renderProcessEnded();
        break;
    case Kind::printed:
        // take() removes the callback, so a repeated reply does not run it twice; for an unknown
        // request it gives an empty function, which is skipped.
        if (const std::function<void(const QByteArray &)> done = m_prints.take(message.fields[0].toUInt()))
            done(message.fields[1].toByteArray());
        break;
    case Kind::pressed:
        // The page was clicked: its keys now go to it, through this widget.
        setFocus(Qt::MouseFocusReason);
        break;
    default:
        break;
    }
}

void RemotePreviewSurface::embed(quint64 window)
{
    if (!window) {
        showUnavailable();
        return;
    }
    // A window embedded earlier is given up first, so there is at most one container.
    letGoOfWindow(true);
    qCDebug(lcPreview, "embedding the preview host's window 0x%llx", window);
    m_window = QWindow::fromWinId(WId(window));
    m_container = QWidget::createWindowContainer(m_window, this);
    // The container would hand the X keyboard focus to the host's window.
    m_container->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(m_container);
}

// `hostHasIt` tells whether the helper still holds the window. If it does not, the hiding,
// reparenting and round trip are left out and only the container is deleted.
void RemotePreviewSurface::letGoOfWindow(bool hostHasIt)
{
    if (!m_container)
        return;
    // Out of this program's window before the host destroys it, so that neither the
    // host's nor this program's requests meet a window that is gone.
    if (m_window && hostHasIt) {
        m_window->hide();
        m_window->setParent(nullptr);
        // A round trip: the X server has done both before the host hears of it. (Not
        // QGuiApplication::sync(), which also runs the program's pending events.)
        if (m_host)
            m_host->embedding().roundTrip();
        delete m_window;
    }
    delete m_container;
    m_container = nullptr;
}

void RemotePreviewSurface::hostLost()
{
    // Cleared before the callbacks below run: one that shows a page again then attaches anew
    // instead of sending under a number the client has forgotten.
    m_id = 0;
    // Its windows went with it, or go as it ends.
    letGoOfWindow(false);
    // Moved out of the member first, so a callback that prints again adds to a fresh map and not
    // to the one being walked. Empty data is the same answer a failed print gives.
    const QHash<quint32, std::function<void(const QByteArray &)>> prints = std::exchange(m_prints, {});
    for (const std::function<void(const QByteArray &)> &done : prints)
        done(QByteArray());
    if (m_events.renderProcessEnded)
        m_events.renderProcessEnded();
}

void RemotePreviewSurface::showUnavailable()
{
    if (m_unavailable)
        return;
    // The pointer also serves as the mark that attached() tests.
    m_unavailable = new QLabel(Localization::text("无法加载预览组件"), this);
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    layout()->addWidget(m_unavailable);
}

void RemotePreviewSurface::forwardKey(QKeyEvent *event)
{
    // Tab moves the keyboard on through the program's window; Escape, which a page
    // shown to be read has no use for, is the window's (it closes a preview window).
    if (!m_id || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Escape) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    // Presses and releases both come through here and differ only in the type field. The order
    // must match the key entry in fieldTypes().
    m_host->send({Kind::key, m_id,
                 {int(event->type()), event->key(), int(event->modifiers()), event->text(), event->isAutoRepeat(),
                  int(event->count()), event->nativeScanCode(), event->nativeVirtualKey(), event->nativeModifiers()}});
    event->accept();
}

void RemotePreviewSurface::keyPressEvent(QKeyEvent *event)
{
    forwardKey(event);
}

void RemotePreviewSurface::keyReleaseEvent(QKeyEvent *event)
{
    forwardKey(event);
}

void RemotePreviewSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The X focus stays with the program's window, so the helper learns of the page's focus only
    // from this message. Focus gained while there is no number is reported by attached().
    if (m_id)
        m_host->send({Kind::focus, m_id, {true}});
}

void RemotePreviewSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Nothing needs keeping without a number, as attached() reports focus only if the widget has
    // it at that time.
    if (m_id)
        m_host->send({Kind::focus, m_id, {false}});
}
