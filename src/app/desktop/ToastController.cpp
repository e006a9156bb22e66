/*
 * Holds one toast panel and the single timer that closes it. show() stops the timer, closes the
 * old panel, places the new one and starts the timer again. Panels delete themselves on close, so
 * the guarded pointer is what keeps later calls off a dead one.
 */
#include "desktop/ToastController.h"

#include "desktop/ToastPanel.h"
#include "platform/FloatingPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

ToastController::ToastController(FloatingPanel &floating, QObject *parent)
    : QObject(parent)
    , m_floating(floating)
{
    m_closeWork.setSingleShot(true);
    m_closeWork.setTimerType(Qt::PreciseTimer);
    connect(&m_closeWork, &QTimer::timeout, this, [this] {
        if (m_panel)
            m_panel->close();
        // Deletion on close is deferred, so the pointer is cleared by hand.
        m_panel = nullptr;
    });
}

ToastController::~ToastController()
{
    if (m_panel)
        m_panel->close();
}

void ToastController::show(const QString &message, bool error)
{
    // A timeout left over from the old message would close the new one early.
    m_closeWork.stop();
    if (m_panel)
        m_panel->close(); // deletes itself
    m_panel = nullptr;

    auto *panel = new ToastPanel(message, error, m_floating.translucencyAvailable());
    m_floating.showOnAllDesktops(panel);

    QRect frame(0, 0, 1200, 800);
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        frame = screen->availableGeometry();
    else if (QScreen *primary = QGuiApplication::primaryScreen())
        frame = primary->availableGeometry();
    const QSize size = panel->size();
    // In a 1920 by 1040 frame at the origin, a 300 by 60 panel goes to 810, 916.
    panel->move(frame.x() + frame.width() / 2 - size.width() / 2,
                frame.y() + frame.height() - bottomOffset - size.height());
    panel->show();

    m_panel = panel;
    m_closeWork.start(error ? errorDuration : successDuration);
}

int ToastController::remainingTime() const
{
    return m_panel && m_closeWork.isActive() ? m_closeWork.remainingTime() : -1;
}
