#pragma once

#include "mcp/HTTPRequest.h"
#include "mcp/HTTPResponse.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTcpServer;
class QTimer;

// A minimal HTTP/1.1 server on 127.0.0.1: one request per connection, answered by the
// handler, then the connection closes. No keep-alive, chunked coding or TLS.
//
// Everything runs on the thread that owns the listener, driven by its event loop; the
// handler is called there too. A connection has one request deadline to deliver its
// whole request (head and body), counted from when it is accepted and not renewed by
// the bytes it sends, and the same time again to take the response. At most
// maximumConnections are open at once; when all are taken, a new connection displaces
// the oldest one still sending its request after the displacement grace, so connections
// that never finish cannot keep a complete request from being answered
// (ConnectionAdmission has the rule). A request that has arrived is always answered; a
// displaced connection is told 503 with Retry-After before it closes; a request over
// maximumRequestBytes is told 413 (431 when its head alone is) and its remaining bytes
// are read and dropped until the client closes, so that the answer is not lost to a reset. While nobody can
// be displaced, further connections wait in the kernel's queue.
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HTTPResponse(const HTTPRequest &)>;
    // No text when the listener is ready; an error text when it cannot start or fails.
    using StateCallback = std::function<void(const std::optional<QString> &error)>;

    static constexpr int defaultMaximumConnections = 32;
    static constexpr int listenBacklog = 256;
    static constexpr std::chrono::milliseconds defaultRequestDeadline{10000};
    // How long a connection may be sending its request before it can lose its place.
    static constexpr std::chrono::milliseconds defaultDisplacementGrace{1000};
    static constexpr qint64 readChunkBytes = 65536;

    explicit LoopbackListener(Handler handler, QObject *parent = nullptr);
    ~LoopbackListener() override;

    // Stops any listening this object does, then listens on 127.0.0.1:port. Ports
    // outside 1...65535 are refused with "端口无效". onState is called before this
    // returns: with no text once listening, with the error text otherwise, and again
    // later if accepting connections fails.
    void start(int port, StateCallback onState);
    // Stops listening. Connections already accepted finish their exchange.
    void stop();
    // Stops listening for good and closes the connections still sending a request;
    // responses being written go on, each within its deadline, and the listener deletes
    // itself once the last one has closed (on the next turn of the event loop when there
    // is none).
    void retire();

    bool isListening() const;
    int openConnections() const { return int(m_connections.size()); }

    void setRequestDeadline(std::chrono::milliseconds deadline) { m_requestDeadline = deadline; }
    void setMaximumConnections(int maximum) { m_maximumConnections = qMax(1, maximum); }
    void setDisplacementGrace(std::chrono::milliseconds grace) { m_displacementGrace = grace; }

private:
    class Connection;

    void acceptPending();
    // Frees a place for a newcomer when one can be freed now; false when it must wait.
    bool makeRoom();
    // Reads what has arrived on the connection and not been read yet; true when that
    // ended its request.
    bool readArrived(Connection *connection);
    void displace(Connection *connection);
    void serve(Connection *connection);
    void readRequest(Connection *connection);
    void answer(Connection *connection, const HTTPResponse &response);
    // Answers `response` to a request that is refused while its client may still send it.
    void refuseWhileSending(Connection *connection, const HTTPResponse &response);
    void finish(Connection *connection);
    static QString cannotListenText(int port, const QString &reason);

    Handler m_handler;
    StateCallback m_onState;
    QPointer<QTcpServer> m_server;
    int m_port = 0;
    // The connections holding a place, oldest first.
    QList<Connection *> m_connections;
    // Displaced connections taking their refusal; they hold no place.
    QList<Connection *> m_refused;
    int m_maximumConnections = defaultMaximumConnections;
    std::chrono::milliseconds m_requestDeadline = defaultRequestDeadline;
    std::chrono::milliseconds m_displacementGrace = defaultDisplacementGrace;
    // Accepting again once a place may be free.
    QTimer *m_lookAgain = nullptr;
    bool m_paused = false;
    bool m_retired = false;
};
