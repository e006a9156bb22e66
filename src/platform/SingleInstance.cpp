#include "platform/SingleInstance.h"

#include "support/AppPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcInstance, "app.vastel.clipboard.instance")

namespace {
// Long enough for any real message, short enough that nobody can make us buffer more.
constexpr qint64 maximumMessageBytes = 64;
constexpr int clientTimeoutMs = 2000;
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");
} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::defaultFolder()
{
    // Qt checks that the runtime folder is the user's own and private, and makes a
    // private one when the session has none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(QStringLiteral("vastel"));
}

namespace {
const QByteArray settingsPrefix = QByteArrayLiteral("vastel:show-settings=");

// A page name goes into a line of a fixed small size and comes back out of a message
// anybody with access to the socket may write: only short plain names pass.
bool isPlainPageName(QByteArrayView name)
{
    if (name.size() > SingleInstance::maximumPageLength)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}
} // namespace

QByteArray SingleInstance::messageFor(Request request, const QString &settingsPage)
{
    switch (request) {
    case Request::showHistory:
        return QByteArrayLiteral("vastel:show-history\n");
    case Request::showSettings: {
        const QByteArray page = settingsPage.toUtf8();
        return settingsPrefix + (isPlainPageName(page) ? page : QByteArray()) + '\n';
    }
    case Request::activate:
    case Request::replace:
        break;
    }
    return QByteArrayLiteral("vastel:activate\n");
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("instance"));
}

SingleInstance::Outcome SingleInstance::start(Request request, const std::optional<QString> &settingsPage)
{
    m_otherIsRunning = false;
    if (m_folder.isEmpty() || !AppPaths::ensurePrivateDirectory(m_folder, &m_error)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no private runtime folder");
        return Outcome::failed;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("instance.lock")));
    // Never stale by age; a lock whose process has died is taken over.
    m_lock->setStaleLockTime(0);
    // The other instance may still be starting up (not listening yet) or shutting down
    // (no longer listening, lock still held): keep trying both ways for a while.
    const QDeadlineTimer deadline(request == Request::replace ? replaceWaitMilliseconds : waitMilliseconds);
    for (;;) {
        if (m_lock->tryLock(0)) {
            if (m_otherIsRunning)
                qCInfo(lcInstance) << "the running instance has ended; this launch takes its place";
            m_otherIsRunning = false;
            // We hold the lock, so any socket left here belongs to an instance that is gone.
            QLocalServer::removeServer(socketPath());
            m_server.setSocketOptions(QLocalServer::UserAccessOption);
            if (!m_server.listen(socketPath())) {
                m_error = m_server.errorString();
                return Outcome::failed;
            }
            return Outcome::primary;
        }
        m_otherIsRunning = true;
        // A relaunch takes the place of the instance that is quitting for it; handing
        // the request over would end this launch instead.
        if (request != Request::replace && forwardAll(request, settingsPage))
            return Outcome::forwarded;
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("the running instance did not answer");
    return Outcome::failed;
}

void SingleInstance::stopListening()
{
    m_server.close();
}

std::unique_ptr<QLockFile> SingleInstance::takeLock()
{
    if (!m_lock || !m_lock->isLocked())
        return nullptr;
    return std::move(m_lock);
}

bool SingleInstance::forwardAll(Request request, const std::optional<QString> &settingsPage)
{
    if (request == Request::showSettings || (request == Request::activate && settingsPage))
        return forward(messageFor(Request::showSettings, settingsPage.value_or(QString())));
    if (!forward(messageFor(request)))
        return false;
    // The first request got through, so the instance is there: the second is one more
    // connection to it, and a failure of it is logged, not retried as a new launch.
    if (settingsPage && !forward(messageFor(Request::showSettings, *settingsPage)))
        qCWarning(lcInstance) << "the running instance took the first request but not the settings page";
    return true;
}

bool SingleInstance::forward(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(500))
        return false;
    socket.write(message);
    socket.waitForBytesWritten(clientTimeoutMs);
    QByteArray reply;
    while (reply.size() < acknowledgement.size() && socket.waitForReadyRead(clientTimeoutMs))
        reply += socket.read(acknowledgement.size() - reply.size());
    return reply == acknowledgement;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that says nothing in time is dropped.
        QTimer::singleShot(clientTimeoutMs, socket, [socket] { socket->abort(); });
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->read(maximumMessageBytes - buffer->size()));
            if (!buffer->contains('\n')) {
                if (buffer->size() >= maximumMessageBytes)
                    socket->abort();
                return;
            }
            const bool history = *buffer == messageFor(Request::showHistory);
            const bool activate = *buffer == messageFor(Request::activate);
            const QByteArrayView line = QByteArrayView(*buffer).chopped(1);
            const bool settings = buffer->endsWith('\n') && line.startsWith(settingsPrefix)
                                  && isPlainPageName(line.sliced(settingsPrefix.size()));
            if (history || activate || settings) {
                socket->write(acknowledgement);
                socket->flush();
                socket->disconnectFromServer();
                if (settings) {
                    const QString page = QString::fromLatin1(line.sliced(settingsPrefix.size()));
                    qCInfo(lcInstance).noquote() << "a second launch asked to show the settings at" << page;
                    Q_EMIT showSettingsRequested(page);
                } else {
                    qCInfo(lcInstance) << "a second launch asked to" << (history ? "show the history" : "activate");
                    if (history)
                        Q_EMIT showHistoryRequested();
                    else
                        Q_EMIT activationRequested();
                }
            } else {
                // Not one of ours: no answer, no effect.
                qCInfo(lcInstance) << "ignored an unknown message on the instance socket";
                socket->abort();
            }
            buffer->clear();
        });
    }
}
