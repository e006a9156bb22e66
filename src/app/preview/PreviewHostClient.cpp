#include "preview/PreviewHostClient.h"

#include "preview/PreviewHostChannel.h"
#include "preview/PreviewHostMessage.h"
#include "preview/RemotePreviewSurface.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPalette>
#include <QStyle>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcPreview)

namespace {
// The helper's end of the socket pair, as its descriptor number.
constexpr int hostDescriptor = 3;
// How long an ended helper is given to go before it is killed.
constexpr int endingMs = 5000;
} // namespace

PreviewHostClient::PreviewHostClient(WindowEmbedding &embedding, QObject *parent)
    : QObject(parent)
    , m_embedding(embedding)
    , m_program(QCoreApplication::applicationFilePath())
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(defaultIdleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_surfaces.isEmpty())
            end();
    });
    // The helper draws its menus in the program's style and colours.
    qApp->installEventFilter(this);
}

PreviewHostClient::~PreviewHostClient()
{
    qApp->removeEventFilter(this);
    const QHash<quint32, QPointer<RemotePreviewSurface>> surfaces = std::exchange(m_surfaces, {});
    for (const QPointer<RemotePreviewSurface> &surface : surfaces) {
        if (surface)
            surface->hostLost();
    }
    // The helper ends when it reads the end of its connection; it is waited for here,
    // so that it never outlives the program.
    if (m_process)
        m_process->disconnect(this);
    if (m_channel) {
        m_channel->disconnect(this);
        m_channel->close();
    }
    if (m_process && !m_process->waitForFinished(endingMs)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

PreviewSurface *PreviewHostClient::createSurface(QWidget *parent, PreviewSurface::Events events)
{
    return new RemotePreviewSurface(*this, parent, std::move(events));
}

qint64 PreviewHostClient::processId() const
{
    return m_process && m_channel ? m_process->processId() : 0;
}

bool PreviewHostClient::start()
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        qCWarning(lcPreview, "cannot make the preview host's connection: %s", std::strerror(errno));
        return false;
    }
    // An earlier helper still ending goes on its own (its process object with it).
    if (m_process) {
        m_process->disconnect(this);
        QProcess *old = m_process;
        if (old->state() == QProcess::NotRunning) {
            old->deleteLater();
        } else {
            QTimer::singleShot(endingMs, old, [old] { old->kill(); });
            connect(old, &QProcess::finished, old, &QObject::deleteLater);
        }
        m_process = nullptr;
    }
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments({QStringLiteral("--preview-host")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // It draws into this program's windows, so on the same X display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    const int hostEnd = pair[1];
    m_process->setChildProcessModifier([hostEnd] {
        // Between fork and exec: only async-signal-safe calls.
        if (hostEnd == hostDescriptor)
            ::fcntl(hostEnd, F_SETFD, 0);
        else
            ::dup2(hostEnd, hostDescriptor);
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit || code != 0)
            qCWarning(lcPreview, "the preview host ended with %s %d", status == QProcess::CrashExit ? "a crash," : "status",
                      code);
        lost();
    });
    m_process->start();
    ::close(hostEnd);
    if (!m_process->waitForStarted(10000)) {
        qCWarning(lcPreview, "cannot start the preview host %s: %s", qPrintable(m_program),
                  qPrintable(m_process->errorString()));
        ::close(pair[0]);
        m_process->deleteLater();
        m_process = nullptr;
        return false;
    }
    m_channel = new PreviewHostChannel(pair[0], this);
    connect(m_channel, &PreviewHostChannel::received, this, &PreviewHostClient::receive);
    connect(m_channel, &PreviewHostChannel::closed, this, &PreviewHostClient::lost);
    qCInfo(lcPreview, "preview host started (process %lld)", m_process->processId());
    sendAppearance();
    return true;
}

quint32 PreviewHostClient::attach(RemotePreviewSurface *surface)
{
    m_idle.stop();
    if (!m_channel && !start())
        return 0;
    const quint32 id = m_nextID++;
    m_surfaces.insert(id, surface);
    return id;
}

void PreviewHostClient::detach(quint32 id)
{
    if (!m_surfaces.remove(id))
        return;
    send(PreviewHostMessage{PreviewHostMessage::Kind::destroy, id, {}});
    if (m_surfaces.isEmpty())
        m_idle.start();
}

void PreviewHostClient::send(const PreviewHostMessage &message)
{
    if (m_channel)
        m_channel->send(message);
}

void PreviewHostClient::receive(const PreviewHostMessage &message)
{
    if (RemotePreviewSurface *surface = m_surfaces.value(message.surface))
        surface->receive(message);
}

void PreviewHostClient::end()
{
    if (!m_channel)
        return;
    qCInfo(lcPreview, "no preview left: the preview host ends");
    // The helper ends when it reads the end of its connection.
    m_channel->close();
    if (m_process) {
        QProcess *process = m_process;
        QTimer::singleShot(endingMs, process, [process] { process->kill(); });
    }
}

void PreviewHostClient::lost()
{
    if (m_channel) {
        m_channel->disconnect(this);
        m_channel->close();
        m_channel->deleteLater();
        m_channel = nullptr;
    }
    // Surfaces that are still there show their next page in a new helper.
    const QHash<quint32, QPointer<RemotePreviewSurface>> surfaces = std::exchange(m_surfaces, {});
    for (const QPointer<RemotePreviewSurface> &surface : surfaces) {
        if (surface)
            surface->hostLost();
    }
    if (m_process && m_process->state() == QProcess::NotRunning) {
        m_process->deleteLater();
        m_process = nullptr;
    }
}

void PreviewHostClient::sendAppearance()
{
    const QString style = QApplication::style() ? QApplication::style()->name() : QString();
    send(PreviewHostMessage{PreviewHostMessage::Kind::appearance, 0, {style, QVariant::fromValue(QApplication::palette())}});
}

bool PreviewHostClient::eventFilter(QObject *watched, QEvent *event)
{
    // A change of style comes with one of the palette (AppAppearance sets both).
    if (watched == qApp && m_channel && event->type() == QEvent::ApplicationPaletteChange)
        sendAppearance();
    return QObject::eventFilter(watched, event);
}
