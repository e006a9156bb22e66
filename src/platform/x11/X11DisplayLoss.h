#pragma once

#include <QtGlobal>

#include <functional>

struct xcb_connection_t;

// Qt's X11 plugin ends the process with exit() from inside the event loop when the
// connection to the X server breaks (after saying so in a warning). The shut-down
// sequence never runs then, and exit() destroys static objects under threads that
// still work: an export drawing its pages crashed there. While an instance lives, the
// loss is caught where Qt reports it (a message on the main thread while the
// application's connection has an error; an exit handler as the last resort), the
// given last words run (write what is pending; no X calls), and the process ends at
// once with status 1.
//
// One instance at a time; made and destroyed on the main thread.
class X11DisplayLoss {
public:
    explicit X11DisplayLoss(std::function<void()> lastWords);
    // Stops watching; the previous message handler is back.
    ~X11DisplayLoss();

    X11DisplayLoss(const X11DisplayLoss &) = delete;
    X11DisplayLoss &operator=(const X11DisplayLoss &) = delete;

private:
    static void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static void atExit();
    // Runs the last words once and ends the process.
    [[noreturn]] void end();

    std::function<void()> m_lastWords;
    xcb_connection_t *m_connection = nullptr;
    QtMessageHandler m_previous = nullptr;
};
