#pragma once

#include "clips/ClipHistorySource.h"
#include "mcp/HTTPRequest.h"
#include "mcp/HTTPResponse.h"
#include "mcp/MCPRequestHandler.h"
#include "store/AppPreferences.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class LoopbackListener;

// The local MCP endpoint as a service: follows the preferences "mcpEnabled" and
// "mcpPort" (every set of either restarts the listener on the next turn of the event
// loop), publishes whether it is running and the last listener error, and answers each
// request from the clip history and the registered clients, read afresh every time.
//
// Main thread only: the listener, its connections and every answer run there.
class MCPServer final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString url READ url)

public:
    // Both must outlive the server. The first start happens on the next turn of the
    // event loop.
    MCPServer(const ClipHistorySource &store, AppPreferences &preferences, QObject *parent = nullptr);
    ~MCPServer() override;

    // True only while the listener is listening.
    bool running() const { return m_running; }
    // The last listener error text; none while starting or running, and when disabled.
    std::optional<QString> error() const { return m_error; }
    // "http://127.0.0.1:<port>/mcp" for the stored port.
    QString url() const;

    // Moves the endpoint to `port` (1024 to 65535, checked by the caller): the new port
    // is opened first, and only once it listens is the old one closed and the port
    // stored. A port that cannot be opened (another program holds it) changes nothing:
    // the endpoint goes on answering on its port, and the reason comes back. While the
    // endpoint is switched off the port is only tried, then stored.
    std::optional<QString> changePort(qint64 port);

    // One HTTP request in, its response out.
    HTTPResponse respond(const HTTPRequest &request) const;

    // The tool descriptors and one tool call over the store's current clips.
    static const QJsonArray &tools();
    QJsonObject callTool(const QString &name, const QJsonObject &arguments) const;

Q_SIGNALS:
    // Before a published property changes.
    void willChange();
    void runningChanged(bool running);
    void errorChanged(const std::optional<QString> &error);

private:
    void scheduleApply();
    void apply();
    void setState(bool running, const std::optional<QString> &error);
    // A listener on the port, or none with the reason when the port cannot be opened.
    // Its later failures are published while it is the server's listener.
    LoopbackListener *listenOn(int port, std::optional<QString> &error);
    bool isAuthorized(const QString &token) const;

    const ClipHistorySource &m_store;
    AppPreferences &m_preferences;
    MCPRequestHandler::Services m_services;
    QPointer<LoopbackListener> m_listener;
    int m_listenerPort = 0;
    // The listener was moved to the stored port by changePort(): the restart the port's
    // change asks for is already done.
    bool m_moved = false;
    bool m_applyPending = false;
    bool m_running = false;
    std::optional<QString> m_error;
};
