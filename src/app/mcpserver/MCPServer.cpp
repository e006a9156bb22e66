/*
 * Runs the loopback HTTP listener that the preferences ask for and answers its requests. Changes
 * of the switch or the port lead through scheduleApply() to one queued apply(), which retires the
 * old listener and opens a new one; changePort() instead opens the new port first and marks the
 * move so that the queued apply() leaves it alone. Requests pass from the listener to respond()
 * and the request handler, which comes back through m_services for authorization, the tool list
 * and tool calls.
 */
#include "mcpserver/MCPServer.h"

#include "mcp/LoopbackListener.h"
#include "mcp/MCPHistoryTools.h"
#include "mcp/MCPLogging.h"
#include "settings/Localization.h"

#include <memory>
#include <utility>

MCPServer::MCPServer(const ClipHistorySource &store, AppPreferences &preferences, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_preferences(preferences)
{
    m_services.isAuthorized = [this](const QString &token) { return isAuthorized(token); };
    m_services.tools = [] { return tools(); };
    m_services.callTool = [this](const QString &name, const QJsonObject &arguments) { return callTool(name, arguments); };

    connect(&preferences, &AppPreferences::mcpEnabledChanged, this, &MCPServer::scheduleApply);
    connect(&preferences, &AppPreferences::mcpPortChanged, this, &MCPServer::scheduleApply);
    scheduleApply();
}

MCPServer::~MCPServer()
{
    // Deleted here while the members its requests use still exist; as a child object it would go
    // only after them.
    delete m_listener;
}

QString MCPServer::url() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_preferences.mcpPort()) + QStringLiteral("/mcp");
}

void MCPServer::scheduleApply()
{
    // Queued so that the preferences have stored the value before it is read; several
    // sets before the next turn of the event loop restart the listener once.
    if (m_applyPending)
        return;
    m_applyPending = true;
    QMetaObject::invokeMethod(this, &MCPServer::apply, Qt::QueuedConnection);
}

void MCPServer::apply()
{
    // Cleared first, so that a change made by a slot during this call queues another one.
    m_applyPending = false;
    const qint64 port = m_preferences.mcpPort();
    // Moved there already by changePort(); any other set of the port restarts.
    if (std::exchange(m_moved, false) && m_preferences.mcpEnabled() && m_listener && m_listener->isListening()
        && m_listenerPort == port)
        return;
    // The old port closes at once; responses it is still writing go on to their end.
    if (m_listener)
        m_listener->retire();
    // With the pointer cleared, a late report from the retired listener no longer matches in
    // listenOn() and is dropped.
    m_listener = nullptr;
    setState(false, std::nullopt);
    if (!m_preferences.mcpEnabled())
        return;
    if (!AppPreferences::isValidMcpPort(port)) {
        setState(false, Localization::text("端口无效"));
        return;
    }
    std::optional<QString> error;
    m_listener = listenOn(int(port), error);
    m_listenerPort = int(port);
    setState(!error.has_value(), error);
}

// The listener is returned even when starting failed: apply() keeps it, changePort() deletes it.
LoopbackListener *MCPServer::listenOn(int port, std::optional<QString> &error)
{
    QPointer<MCPServer> self(this);
    auto *listener = new LoopbackListener(
        [self](const HTTPRequest &request) {
            if (!self)
                return HTTPResponse{404, {}, {}};
            return self->respond(request);
        },
        this);
    // The listener answers before start() returns; what it says later is published.
    auto starting = std::make_shared<bool>(true);
    auto reported = std::make_shared<std::optional<QString>>();
    listener->start(port, [self, listener, starting, reported](const std::optional<QString> &failure) {
        if (*starting) {
            *reported = failure;
            return;
        }
        // Also drops reports from a listener that changePort() has opened but not yet made its
        // own.
        if (self && self->m_listener == listener)
            self->setState(!failure.has_value(), failure);
    });
    *starting = false;
    error = *reported;
    return listener;
}

std::optional<QString> MCPServer::changePort(qint64 port)
{
    if (port == m_preferences.mcpPort())
        return std::nullopt;
    std::optional<QString> error;
    QPointer<LoopbackListener> opened = listenOn(int(port), error);
    if (error) {
        delete opened;
        return error;
    }
    // While switched off, the listener only proves that the port can be opened, and is closed
    // before the port is stored.
    const bool enabled = m_preferences.mcpEnabled();
    if (!enabled)
        delete opened;
    // The change signal only queues apply(), so the fields below are set before it runs. On
    // refusal the old listener has not been touched.
    if (const std::optional<QString> refused = m_preferences.setMcpPort(port)) {
        delete opened;
        return refused;
    }
    if (!enabled)
        return std::nullopt;
    if (m_listener)
        m_listener->retire();
    m_listener = opened;
    m_listenerPort = int(port);
    // After a move from 4000 to 5000, apply() finds 5000 both stored and listening and returns.
    // Were 6000 stored before it runs, the ports would differ and it would restart.
    m_moved = true;
    setState(true, std::nullopt);
    return std::nullopt;
}

void MCPServer::setState(bool running, const std::optional<QString> &error)
{
    const bool errorChanges = error != m_error;
    const bool runningChanges = running != m_running;
    if (!errorChanges && !runningChanges)
        return;
    // Sent while the getters still give the old values. Both fields are then stored before either
    // change signal, so a slot sees a matching pair.
    Q_EMIT willChange();
    m_error = error;
    m_running = running;
    if (errorChanges)
        Q_EMIT errorChanged(m_error);
    if (runningChanges)
        Q_EMIT runningChanged(m_running);
}

bool MCPServer::isAuthorized(const QString &token) const
{
    // Every client is compared, whichever matches, so the time taken does not tell
    // which one (if any) did.
    bool found = false;
    // matches() stands left of || below because the other order would skip it once a client was
    // found.
    const QList<MCPClient> clients = m_preferences.mcpClients();
    for (const MCPClient &client : clients)
        found = client.matches(token) || found;
    return found;
}

HTTPResponse MCPServer::respond(const HTTPRequest &request) const
{
    return MCPRequestHandler::respond(request, m_services);
}

const QJsonArray &MCPServer::tools()
{
    return MCPHistoryTools::tools();
}

QJsonObject MCPServer::callTool(const QString &name, const QJsonObject &arguments) const
{
    return MCPHistoryTools::callTool(name, arguments, m_store.items());
}
