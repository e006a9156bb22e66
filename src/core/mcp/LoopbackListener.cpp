#include "mcp/LoopbackListener.h"

#include "mcp/HTTPRequestParser.h"
#include "settings/Localization.h"
#include "mcp/MCPLogging.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

LoopbackListener::LoopbackListener(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

LoopbackListener::~LoopbackListener()
{
    stop();
    // Close the open connections before this object is gone, so that their destruction
    // does not report back to it.
    const auto sockets = findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
}

QString LoopbackListener::cannotListenText(int port, const QString &reason)
{
    return Localization::substitute(Localization::text("无法监听端口 %@：%@"), {QString::number(port), reason});
}

void LoopbackListener::start(int port, StateCallback onState)
{
    stop();
    m_onState = std::move(onState);
    m_port = port;
    if (port < 1 || port > 65535) {
        if (m_onState)
            m_onState(Localization::text("端口无效"));
        return;
    }

    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, quint16(port))) {
        const QString reason = server->errorString();
        delete server;
        qCWarning(lcMCP) << "cannot listen on port" << port << reason;
        if (m_onState)
            m_onState(cannotListenText(port, reason));
        return;
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, &LoopbackListener::acceptPending);
    connect(server, &QTcpServer::acceptError, this, [this, server](QAbstractSocket::SocketError) {
        if (server != m_server)
            return;
        qCWarning(lcMCP) << "accepting connections failed on port" << m_port << server->errorString();
        if (m_onState)
            m_onState(cannotListenText(m_port, server->errorString()));
    });
    qCInfo(lcMCP) << "listening on 127.0.0.1 port" << port;
    if (m_onState)
        m_onState(std::nullopt);
}

void LoopbackListener::stop()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool LoopbackListener::isListening() const
{
    return m_server && m_server->isListening();
}

void LoopbackListener::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        if (m_openConnections >= m_maximumConnections) {
            // Leave the rest in the kernel's queue until a connection closes.
            m_server->pauseAccepting();
            return;
        }
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // Owned by the listener, not the server: stopping the server lets a connection
        // finish its exchange.
        socket->setParent(this);
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, &LoopbackListener::connectionClosed);
        serve(socket);
    }
}

void LoopbackListener::connectionClosed()
{
    --m_openConnections;
    if (m_server && m_openConnections < m_maximumConnections) {
        m_server->resumeAccepting();
        // Connections accepted while paused are waiting in the server's own list.
        QTimer::singleShot(0, this, &LoopbackListener::acceptPending);
    }
}

void LoopbackListener::serve(QTcpSocket *socket)
{
    struct Exchange {
        HTTPRequestParser parser;
        bool answered = false;
    };
    auto exchange = std::make_shared<Exchange>();

    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_idleTimeout);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);

    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError) {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    });
    // A response that the peer does not read keeps the connection only as long as the
    // idle timeout allows.
    connect(socket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));

    auto answer = [socket, exchange, idle](const HTTPResponse &response) {
        exchange->answered = true;
        idle->start();
        socket->write(response.data());
        socket->disconnectFromHost();
    };

    auto onReadable = [this, socket, exchange, idle, answer]() {
        if (exchange->answered) {
            // Pipelined requests are never answered.
            socket->readAll();
            return;
        }
        HTTPRequestParser::State state = exchange->parser.state();
        while (state == HTTPRequestParser::State::incomplete && socket->bytesAvailable() > 0)
            state = exchange->parser.append(socket->read(readChunkBytes));
        switch (state) {
        case HTTPRequestParser::State::incomplete:
            idle->start();
            return;
        case HTTPRequestParser::State::malformed:
            answer(HTTPResponse{400, {}, {}});
            return;
        case HTTPRequestParser::State::tooLarge:
            socket->abort();
            socket->deleteLater();
            return;
        case HTTPRequestParser::State::complete:
            answer(m_handler ? m_handler(exchange->parser.request()) : HTTPResponse{404, {}, {}});
            return;
        }
    };
    connect(socket, &QTcpSocket::readyRead, socket, onReadable);
    idle->start();
    if (socket->bytesAvailable() > 0)
        onReadable();
}
