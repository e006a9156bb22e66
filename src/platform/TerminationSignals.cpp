#include "platform/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignals, "app.vastel.clipboard.lifecycle")

namespace {

// [0] is read by the event loop, [1] written by the handler.
int pipeEnds[2] = {-1, -1};

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// Signals that reached the handler. Two signals sent together may run the handler on two
// threads at once, both before the default actions are back.
std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

// Whether a TerminationSignals reads the pipe (the handlers may have been installed
// before, at the start of main).
bool watched = false;

void restoreDefaultActions()
{
    struct sigaction usual = {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    for (const int signalNumber : handled)
        ::sigaction(signalNumber, &usual, nullptr);
}

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    // The first signal asks for the orderly quit; any later one ends the program at once,
    // also while the main thread is too busy to read the pipe. So the default actions
    // come back here, not from the event loop.
    restoreDefaultActions();
    if (arrived.fetch_add(1) > 0) {
        // Blocked while this handler runs; on its return it ends the program as usual.
        ::raise(signalNumber);
        errno = savedErrno;
        return;
    }
    const char byte = char(signalNumber);
    // Async-signal-safe; if the pipe is full a shut-down is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

const QList<int> &TerminationSignals::handledSignals()
{
    static const QList<int> signals_(std::begin(handled), std::end(handled));
    return signals_;
}

bool TerminationSignals::catchFromNow()
{
    if (pipeEnds[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        qCWarning(lcSignals) << "no pipe for termination signals:" << strerror(errno);
        pipeEnds[0] = pipeEnds[1] = -1;
        return false;
    }
    arrived = 0;
    // The handler must never block.
    ::fcntl(pipeEnds[1], F_SETFL, ::fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : handledSignals())
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

bool TerminationSignals::hasArrived()
{
    return arrived.load() > 0;
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (watched) {
        qCWarning(lcSignals) << "termination signals are already handled";
        return;
    }
    // A signal caught before the event loop existed waits in the pipe and is read as soon
    // as the loop runs.
    if (!catchFromNow())
        return;
    watched = true;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    restoreDefaultActions();
    delete m_notifier;
    m_notifier = nullptr;
    watched = false;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::onReadable()
{
    char byte = 0;
    if (::read(pipeEnds[0], &byte, 1) != 1)
        return;
    const int signalNumber = int(byte);
    qCInfo(lcSignals) << "received signal" << signalNumber << "- shutting down";
    Q_EMIT received(signalNumber);
}
