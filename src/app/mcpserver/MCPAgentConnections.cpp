#include "mcpserver/MCPAgentConnections.h"

#include "mcpserver/MCPServer.h"
#include "store/AppPreferences.h"
#include "support/BackgroundWork.h"

MCPAgentConnections::MCPAgentConnections(AppPreferences &preferences, MCPServer &server, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_server(server)
{
}

MCPAgentConnections::~MCPAgentConnections() = default;

quint64 MCPAgentConnections::connectTool(MCPTool tool)
{
    Job job;
    job.tool = tool;
    job.connect = true;
    job.request = ++m_lastRequest;
    // Made here and held only until the tool has it; none when the kernel's random
    // source fails, which the connector refuses with its message.
    job.token = MCPConnector::newToken().value_or(QString());
    m_queue.append(job);
    setConnectsPending(m_connectsPending + 1);
    runNext();
    return job.request;
}

void MCPAgentConnections::disconnectClient(const QUuid &id)
{
    QList<MCPClient> clients = m_preferences.mcpClients();
    std::optional<QString> kind;
    for (qsizetype i = clients.size() - 1; i >= 0; --i) {
        if (clients.at(i).id == id) {
            kind = clients.at(i).kind;
            clients.removeAt(i);
        }
    }
    if (!kind)
        return;
    // Refused by the server from the next request on, whatever the tool does later.
    m_preferences.setMcpClients(clients);
    const std::optional<MCPTool> tool = mcpToolFromRawValue(*kind);
    if (!tool)
        return;
    Job job;
    job.tool = *tool;
    m_queue.append(job);
    runNext();
}

void MCPAgentConnections::runNext()
{
    if (m_running || m_queue.isEmpty())
        return;
    const Job job = m_queue.takeFirst();
    m_running = true;
    if (job.connect) {
        // The address as it is when the tool is told, after any port change before it.
        whenFinished<MCPConnectResult>(this, MCPConnector::connectInBackground(job.tool, m_server.url(), job.token),
                                       [this, job](const MCPConnectResult &result) {
                                           m_running = false;
                                           finishConnect(job, result);
                                           runNext();
                                       });
    } else {
        whenFinished(this, MCPConnector::disconnectInBackground(job.tool), [this] {
            m_running = false;
            runNext();
        });
    }
}

void MCPAgentConnections::finishConnect(const Job &job, const MCPConnectResult &result)
{
    if (result.succeeded) {
        const QString kind = mcpToolRawValue(job.tool);
        QList<MCPClient> clients = m_preferences.mcpClients();
        // The tool's earlier tokens stop working now: it holds only the new one.
        clients.removeIf([&kind](const MCPClient &client) { return client.kind == kind; });
        clients.append(MCPClient::make(kind, mcpToolDisplayName(job.tool), job.token));
        m_preferences.setMcpClients(clients);
    }
    setConnectsPending(m_connectsPending - 1);
    Q_EMIT connectFinished(job.request, result);
}

void MCPAgentConnections::setConnectsPending(int count)
{
    const bool before = connecting();
    m_connectsPending = count;
    if (before != connecting())
        Q_EMIT connectingChanged(connecting());
}
