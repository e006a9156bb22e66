#pragma once

#include "mcpserver/MCPConnector.h"
#include "mcpserver/MCPTool.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

class AppPreferences;
class MCPServer;

// Connects agent tools to the local MCP endpoint and disconnects them for as long as
// the program runs, so that a registration still under way when the page that asked for
// it closes is still recorded as it ends (the page is gone; nothing of it is touched).
//
// Connecting makes a new token, has the connector register the endpoint's address with
// it in the tool, and on success records the tool as a client in place of the clients
// of that kind it had before, whose tokens the server refuses from then on; a failure
// keeps them. Disconnecting forgets the client at once and then removes the
// registration from its tool. The connector's work runs on the thread pool one step at
// a time in the order asked, so that a disconnect followed at once by a connect of the
// same tool cannot land the other way round and take the new entry away.
//
// Main thread only; the preferences and the server must outlive it.
class MCPAgentConnections final : public QObject {
    Q_OBJECT
public:
    MCPAgentConnections(AppPreferences &preferences, MCPServer &server, QObject *parent = nullptr);
    ~MCPAgentConnections() override;

    // Starts registering the endpoint in `tool`; connectFinished() later answers with
    // the number given here.
    quint64 connectTool(MCPTool tool);
    // Forgets the client with this id (its token is refused from the next request on)
    // and, when its kind is a known tool, removes the registration there afterwards;
    // nothing is reported, a failure in the tool included.
    void disconnectClient(const QUuid &id);
    // A connection is asked for or under way.
    bool connecting() const { return m_connectsPending > 0; }

Q_SIGNALS:
    void connectingChanged(bool connecting);
    // The end of connectTool()'s request `request`: the tool's message, or why it failed.
    void connectFinished(quint64 request, const MCPConnectResult &result);

private:
    struct Job {
        MCPTool tool = MCPTool::other;
        bool connect = false;
        quint64 request = 0;
        QString token;
    };

    void runNext();
    void finishConnect(const Job &job, const MCPConnectResult &result);
    void setConnectsPending(int count);

    AppPreferences &m_preferences;
    MCPServer &m_server;
    QList<Job> m_queue;
    bool m_running = false;
    int m_connectsPending = 0;
    quint64 m_lastRequest = 0;
};
