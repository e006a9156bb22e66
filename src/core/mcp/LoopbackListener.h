#pragma once

#include "mcp/HTTPRequest.h"
#include "mcp/HTTPResponse.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A minimal HTTP/1.1 server on 127.0.0.1: one request per connection, answered by the
// handler, then the connection closes. No keep-alive, chunked coding or TLS.
//
// Everything runs on the thread that owns the listener, driven by its event loop; the
// handler is called there too. Connections that stall are closed after an idle
// timeout, and at most maximumConnections are open at once (further ones wait in the
// kernel's queue until one closes).
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HTTPResponse(const HTTPRequest &)>;
    // No text when the listener is ready; an error text when it cannot start or fails.
    using StateCallback = std::function<void(const std::optional<QString> &error)>;

    static constexpr int defaultMaximumConnections = 32;
    static constexpr std::chrono::milliseconds defaultIdleTimeout{15000};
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

    bool isListening() const;
    int openConnections() const { return m_openConnections; }

    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    void setMaximumConnections(int maximum) { m_maximumConnections = qMax(1, maximum); }

private:
    void acceptPending();
    void serve(QTcpSocket *socket);
    void connectionClosed();
    static QString cannotListenText(int port, const QString &reason);

    Handler m_handler;
    StateCallback m_onState;
    QPointer<QTcpServer> m_server;
    int m_port = 0;
    int m_openConnections = 0;
    int m_maximumConnections = defaultMaximumConnections;
    std::chrono::milliseconds m_idleTimeout = defaultIdleTimeout;
};
