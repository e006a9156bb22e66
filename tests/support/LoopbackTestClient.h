#pragma once

// A raw TCP client for tests of the loopback HTTP server. It runs on the test thread
// and turns the event loop while it waits, so that a server on the same thread works.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>

namespace LoopbackTest {

// Turns the event loop until the condition holds or the deadline passes.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(500);
    }
    return true;
}

// A port that was free a moment ago.
inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class Client {
public:
    explicit Client(int port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        m_connected = waitUntil([this] {
            return m_socket.state() == QAbstractSocket::ConnectedState
                || m_socket.state() == QAbstractSocket::UnconnectedState;
        }) && m_socket.state() == QAbstractSocket::ConnectedState;
    }

    bool connected() const { return m_connected; }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        waitUntil([this] { return m_socket.bytesToWrite() == 0 || m_closed; });
    }

    // Turns the event loop for a short while so that the server can react.
    void settle(int ms = 100)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    bool waitClosed(int timeoutMs = 5000)
    {
        return waitUntil([this] { return m_closed; }, timeoutMs);
    }

    void close() { m_socket.disconnectFromHost(); }

    const QByteArray &received() const { return m_received; }
    bool closed() const { return m_closed; }

    // Status code of the response received so far, 0 when there is none.
    int status() const
    {
        if (!m_received.startsWith("HTTP/1.1 "))
            return 0;
        return m_received.mid(9, 3).toInt();
    }
    QByteArray body() const
    {
        const qsizetype at = m_received.indexOf("\r\n\r\n");
        return at < 0 ? QByteArray() : m_received.mid(at + 4);
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
    bool m_connected = false;
};

// A client that sends a request and then takes the response only when told to, through
// a small buffer, so that most of a large response waits on the server's side.
class SlowReader {
public:
    SlowReader(int port, const QByteArray &request)
    {
        m_socket.setReadBufferSize(4096);
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        m_connected = waitUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
        m_socket.write(request);
        waitUntil([this] { return m_socket.bytesToWrite() == 0; });
    }

    bool connected() const { return m_connected; }

    // Waits until the first bytes of the response are here, without taking more.
    bool waitForAnswer(int timeoutMs = 5000)
    {
        return waitUntil([this] { return m_socket.bytesAvailable() > 0; }, timeoutMs);
    }

    // Takes everything until the server closes the connection; false if it does not
    // within the time.
    bool readToEnd(int timeoutMs = 10000)
    {
        m_socket.setReadBufferSize(0);
        return waitUntil([this] {
            m_received += m_socket.readAll();
            return m_closed || m_socket.state() == QAbstractSocket::UnconnectedState;
        }, timeoutMs);
    }

    // Whether the response arrived whole: its announced length matches the body's.
    bool complete() const
    {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = m_received.first(end).toLower();
        const qsizetype at = head.indexOf("content-length: ");
        return at >= 0 && head.mid(at + 16).split('\r').first().toLongLong() == m_received.size() - end - 4;
    }
    const QByteArray &received() const { return m_received; }
    bool closed() const { return m_closed; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
    bool m_connected = false;
};

} // namespace LoopbackTest
