#include "platform/x11/X11DisplayLoss.h"

#include "platform/x11/X11Support.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
X11DisplayLoss *watching = nullptr;
bool exitHandlerRegistered = false;
} // namespace

X11DisplayLoss::X11DisplayLoss(std::function<void()> lastWords)
    : m_lastWords(std::move(lastWords))
    , m_connection(X11Support::connection())
{
    Q_ASSERT(!watching);
    watching = this;
    m_previous = qInstallMessageHandler(&X11DisplayLoss::onMessage);
    // Exit handlers run last registered first, before the static objects made earlier
    // are destroyed.
    if (!exitHandlerRegistered) {
        exitHandlerRegistered = true;
        std::atexit(&X11DisplayLoss::atExit);
    }
}

X11DisplayLoss::~X11DisplayLoss()
{
    qInstallMessageHandler(m_previous);
    watching = nullptr;
}

void X11DisplayLoss::onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    X11DisplayLoss *self = watching;
    if (self && self->m_previous)
        self->m_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    // Qt's plugin calls exit() on the main thread right after its warning about the
    // broken connection: end here instead, while everything is still in place.
    if (self && self->m_connection && QThread::currentThread() == QCoreApplication::instance()->thread()
        && xcb_connection_has_error(self->m_connection))
        self->end();
}

void X11DisplayLoss::atExit()
{
    // Only an exit() while an instance lives: after the program's own end there is none.
    if (X11DisplayLoss *self = watching)
        self->end();
}

void X11DisplayLoss::end()
{
    watching = nullptr;
    qInstallMessageHandler(m_previous);
    std::fprintf(stderr, "vastel: the connection to the display is gone; writing what is pending and ending\n");
    if (m_lastWords)
        m_lastWords();
    std::fflush(nullptr);
    // Nothing else: the threads still working must not see the static objects go.
    ::_exit(EXIT_FAILURE);
}
