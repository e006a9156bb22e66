#include "mcp/LoopbackListener.h"

#include "mcp/ConnectionAdmission.h"
#include "mcp/HTTPRequestParser.h"
#include "mcp/MCPLogging.h"
#include "settings/Localization.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <sys/socket.h>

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
    QElapsedTimer accepted;
    HTTPRequestParser parser;
    bool answered = false;
    bool finished = false;
};

LoopbackListener::LoopbackListener(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_lookAgain(new QTimer(this))
{
    m_lookAgain->setSingleShot(true);
    connect(m_lookAgain, &QTimer::timeout, this, &LoopbackListener::acceptPending);
}

LoopbackListener::~LoopbackListener()
{
    stop();
    // The connections go with this object; nothing may report back to it meanwhile.
    for (Connection *connection : m_connections + m_refused) {
        connection->finished = true;
        connection->socket->disconnect(connection);
        delete connection;
    }
    m_connections.clear();
    m_refused.clear();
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
    // Agents that arrive together wait in the kernel's queue until a place is free; a
    // queue shorter than such a crowd (Qt's default is 50) has the system drop their
    // handshakes, and a client whose handshake never completes is reset.
    server->setListenBacklogSize(listenBacklog);
    if (!server->listen(QHostAddress::LocalHost, quint16(port))) {
        // The two reasons people meet are said in our words; others as the system says them.
        const QString reason = server->serverError() == QAbstractSocket::AddressInUseError
                ? Localization::text("这个端口已被其他程序占用")
                : server->serverError() == QAbstractSocket::SocketAccessError ? Localization::text("没有使用这个端口的权限")
                                                                              : server->errorString();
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
    m_paused = false;
    m_lookAgain->stop();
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
    m_lookAgain->stop();
    while (m_server) {
        if (!m_server->hasPendingConnections()) {
            // The next ones are still in the kernel's queue: let the server take them.
            if (m_paused) {
                m_paused = false;
                m_server->resumeAccepting();
            }
            return;
        }
        if (!makeRoom()) {
            // They wait in the kernel's queue until a place is free.
            if (!m_paused) {
                m_paused = true;
                m_server->pauseAccepting();
            }
            return;
        }
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // Owned by the listener, not the server: stopping the server lets a connection
        // finish its exchange.
        auto *connection = new Connection(socket, this);
        connection->accepted.start();
        m_connections.append(connection);
        serve(connection);
    }
}

bool LoopbackListener::makeRoom()
{
    for (;;) {
        QList<ConnectionAdmission::Open> open;
        open.reserve(m_connections.size());
        for (const Connection *connection : std::as_const(m_connections))
            open.append({connection->answered, std::chrono::milliseconds(connection->accepted.elapsed())});
        const ConnectionAdmission::Decision decision =
            ConnectionAdmission::decide(open, m_maximumConnections, m_displacementGrace);
        switch (decision.verdict) {
        case ConnectionAdmission::Verdict::accept:
            return true;
        case ConnectionAdmission::Verdict::wait:
            // Otherwise a closing connection looks again.
            if (decision.lookAgainIn)
                m_lookAgain->start(*decision.lookAgainIn);
            return false;
        case ConnectionAdmission::Verdict::displace: {
            Connection *candidate = m_connections.at(decision.index);
            // Its request may have arrived while the event loop was busy elsewhere;
            // then it is answered instead, and the choice is made again.
            if (!readArrived(candidate))
                displace(candidate);
            break;
        }
        }
    }
}

bool LoopbackListener::readArrived(Connection *connection)
{
    // Polls the socket once without blocking; what it reads goes through readyRead.
    connection->socket->waitForReadyRead(0);
    return connection->answered || connection->finished;
}

void LoopbackListener::displace(Connection *connection)
{
    qCDebug(lcMCP) << "all connections taken: refusing the oldest one still sending its request";
    m_connections.removeOne(connection);
    m_refused.append(connection);
    const qint64 seconds = qMax<qint64>(1, qint64(std::ceil(m_displacementGrace.count() / 1000.0)));
    // Its client may still be sending: closed at once, the connection would be reset
    // and the client never read why.
    refuseWhileSending(connection, HTTPResponse{503, {}, {{QStringLiteral("Retry-After"), QString::number(seconds)}}});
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
    connect(socket, &QTcpSocket::readyRead, connection, [this, connection] { readRequest(connection); });
    connection->deadline.start();
    if (socket->bytesAvailable() > 0)
        readRequest(connection);
}

void LoopbackListener::readRequest(Connection *connection)
{
    if (connection->finished)
        return;
    QTcpSocket *socket = connection->socket;
    if (connection->answered) {
        // Pipelined requests are never answered, nor the rest of a refused one.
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
        refuseWhileSending(connection, HTTPResponse{413, {}, {}});
        return;
    case HTTPRequestParser::State::headTooLarge:
        refuseWhileSending(connection, HTTPResponse{431, {}, {}});
        return;
    case HTTPRequestParser::State::complete:
        answer(connection, m_handler ? m_handler(connection->parser.request()) : HTTPResponse{404, {}, {}});
        return;
    }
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

void LoopbackListener::refuseWhileSending(Connection *connection, const HTTPResponse &response)
{
    // The client is still sending what is refused. Closing with its bytes unread would
    // reset the connection, and a reset can destroy the answer before the client reads
    // it. So the answer goes out, then only our side is shut, and what still arrives is
    // read and dropped (readRequest) until the client closes or the deadline passes.
    connection->answered = true;
    connection->deadline.start();
    QTcpSocket *socket = connection->socket;
    const auto shutWhenSent = [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, connection, shutWhenSent);
    socket->write(response.data());
    socket->flush();
    shutWhenSent();
}

void LoopbackListener::finish(Connection *connection)
{
    if (connection->finished)
        return;
    connection->finished = true;
    const bool heldAPlace = m_connections.removeOne(connection);
    m_refused.removeOne(connection);
    connection->deadline.stop();
    connection->socket->disconnect(connection);
    connection->socket->abort();
    connection->deleteLater();

    if (m_retired) {
        if (m_connections.isEmpty())
            deleteLater();
        return;
    }
    // Connections accepted while paused wait in the server's own list, the others in
    // the kernel's queue; both are looked at on the next turn of the event loop.
    if (heldAPlace && m_paused)
        m_lookAgain->start(0);
}
