#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A server on loopback that only counts the connections made to it: a page that names
// its origin shows whether anything tried to load from outside.
class RemoteLoadTrap {
public:
    RemoteLoadTrap()
    {
        m_listening = m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (m_server.hasPendingConnections()) {
                m_server.nextPendingConnection()->deleteLater();
                ++m_connections;
            }
        });
    }

    bool listening() const { return m_listening; }
    // "http://127.0.0.1:port"
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    bool m_listening = false;
    int m_connections = 0;
};
