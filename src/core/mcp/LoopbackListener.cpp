#include "mcp/LoopbackListener.h"

#include "mcp/HTTPRequestParser.h"
#include "mcp/MCPLogging.h"
#include "settings/Localization.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

// One accepted connection. It is the context of every signal connection made for it,
// so deleting it cuts them all at once.
class LoopbackListener::Connection : public QObject {
public:
    Connection(QTcpSocket *socket, QObject *parent)
        : QObject(parent)
        , socket(socket)
    {
        socket->setParent(this);
        deadline.setSingleShot(true);
    }

    QTcpSocket *socket;
    QTimer deadline{this};
    HTTPRequestParser parser;
    bool answered = false;
    bool finished = false;
};

LoopbackListener::LoopbackListener(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

LoopbackListener::~LoopbackListener()
{
    stop();
    // The connections go with this object; nothing may report back to it meanwhile.
    for (Connection *connection : std::as_const(m_connections)) {
        connection->finished = true;
        connection->socket->disconnect(connection);
        delete connection;
    }
    m_connections.clear();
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

void LoopbackListener::retire()
{
    stop();
    m_retired = true;
    m_onState = {};
    const QList<Connection *> open = m_connections;
    for (Connection *connection : open) {
        if (!connection->answered)
            finish(connection);
    }
    if (m_connections.isEmpty())
        deleteLater();
}

bool LoopbackListener::isListening() const
{
    return m_server && m_server->isListening();
}

void LoopbackListener::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        if (m_connections.size() >= m_maximumConnections) {
            const auto sending = std::find_if(m_connections.cbegin(), m_connections.cend(),
                                              [](const Connection *connection) { return !connection->answered; });
            if (sending == m_connections.cend()) {
                // Every connection is taking its response, each within its deadline: the
                // rest wait in the kernel's queue until one closes.
                m_server->pauseAccepting();
                return;
            }
            qCDebug(lcMCP) << "all connections taken: closing the oldest one still sending its request";
            finish(*sending);
        }
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // Owned by the listener, not the server: stopping the server lets a connection
        // finish its exchange.
        auto *connection = new Connection(socket, this);
        m_connections.append(connection);
        serve(connection);
    }
}

void LoopbackListener::serve(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    connection->deadline.setInterval(m_requestDeadline);
    connect(&connection->deadline, &QTimer::timeout, connection, [this, connection] {
        qCDebug(lcMCP) << (connection->answered ? "response not taken" : "request not complete") << "within the deadline";
        finish(connection);
    });
    connect(socket, &QTcpSocket::disconnected, connection, [this, connection] { finish(connection); });
    connect(socket, &QAbstractSocket::errorOccurred, connection, [this, connection](QAbstractSocket::SocketError) {
        if (connection->socket->state() == QAbstractSocket::UnconnectedState)
            finish(connection);
    });

    auto onReadable = [this, connection]() {
        QTcpSocket *socket = connection->socket;
        if (connection->answered) {
            // Pipelined requests are never answered.
            socket->readAll();
            return;
        }
        HTTPRequestParser::State state = connection->parser.state();
        while (state == HTTPRequestParser::State::incomplete && socket->bytesAvailable() > 0)
            state = connection->parser.append(socket->read(readChunkBytes));
        switch (state) {
        case HTTPRequestParser::State::incomplete:
            return;
        case HTTPRequestParser::State::malformed:
            answer(connection, HTTPResponse{400, {}, {}});
            return;
        case HTTPRequestParser::State::tooLarge:
            finish(connection);
            return;
        case HTTPRequestParser::State::complete:
            answer(connection, m_handler ? m_handler(connection->parser.request()) : HTTPResponse{404, {}, {}});
            return;
        }
    };
    connect(socket, &QTcpSocket::readyRead, connection, onReadable);
    connection->deadline.start();
    if (socket->bytesAvailable() > 0)
        onReadable();
}

void LoopbackListener::answer(Connection *connection, const HTTPResponse &response)
{
    connection->answered = true;
    // The response gets its own deadline: a client that does not take it in that time
    // loses it.
    connection->deadline.start();
    connection->socket->write(response.data());
    connection->socket->disconnectFromHost();
}

void LoopbackListener::finish(Connection *connection)
{
    if (connection->finished)
        return;
    connection->finished = true;
    m_connections.removeOne(connection);
    connection->deadline.stop();
    connection->socket->disconnect(connection);
    connection->socket->abort();
    connection->deleteLater();

    if (m_retired) {
        if (m_connections.isEmpty())
            deleteLater();
        return;
    }
    if (m_server && m_connections.size() < m_maximumConnections) {
        m_server->resumeAccepting();
        // Connections accepted while paused are waiting in the server's own list.
        QTimer::singleShot(0, this, &LoopbackListener::acceptPending);
    }
}
