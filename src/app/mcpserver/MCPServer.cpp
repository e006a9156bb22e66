#include "mcpserver/MCPServer.h"

#include "mcp/LoopbackListener.h"
#include "mcp/MCPHistoryTools.h"
#include "mcp/MCPLogging.h"
#include "settings/Localization.h"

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
    m_applyPending = false;
    // The old port closes at once; responses it is still writing go on to their end.
    if (m_listener)
        m_listener->retire();
    m_listener = nullptr;
    setState(false, std::nullopt);
    if (!m_preferences.mcpEnabled())
        return;
    const qint64 port = m_preferences.mcpPort();
    if (!AppPreferences::isValidMcpPort(port)) {
        setState(false, Localization::text("端口无效"));
        return;
    }

    QPointer<MCPServer> self(this);
    auto *listener = new LoopbackListener(
        [self](const HTTPRequest &request) {
            if (!self)
                return HTTPResponse{404, {}, {}};
            return self->respond(request);
        },
        this);
    m_listener = listener;
    listener->start(int(port), [self, listener](const std::optional<QString> &error) {
        if (!self || self->m_listener != listener)
            return;
        self->setState(!error.has_value(), error);
    });
}

void MCPServer::setState(bool running, const std::optional<QString> &error)
{
    const bool errorChanges = error != m_error;
    const bool runningChanges = running != m_running;
    if (!errorChanges && !runningChanges)
        return;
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
