#pragma once

// The cloud table-recognition service for tests: a plain HTTP server on the loopback
// interface, on the test's own thread, that records every request (method, target,
// headers, body, the connection it came on) and answers each with what the test's
// handler returns.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

class FakeTableService {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int connection = 0; // connections counted from 1 as they were accepted
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };
    using Handler = std::function<Reply(const Request &)>;

    FakeTableService()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                const int connection = ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, connection] {
                    *buffer += socket->readAll();
                    serve(socket, *buffer, connection);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // http://127.0.0.1:<port>
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request> &requests() const { return m_requests; }
    // Requests that arrive are read but never answered.
    void stayQuiet() { m_quiet = true; }
    // Every connection stays open after an answer, which does not say it closes: a
    // server that closes the connections its clients ask it to close may leave that
    // unsaid, and close them a moment later.
    void keepConnectionsOpen() { m_keepOpen = true; }

private:
    void serve(QTcpSocket *socket, QByteArray &buffer, int connection)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        request.connection = connection;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        m_requests.append(request);
        if (m_quiet)
            return;
        const Reply reply = m_handler ? m_handler(request) : Reply{404, {}, {}};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Type: application/json\r\n"
                         "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!m_keepOpen)
            out += "Connection: close\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        socket->write(out + "\r\n" + reply.body);
        if (!m_keepOpen)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    int m_connections = 0;
    bool m_quiet = false;
    bool m_keepOpen = false;
};
