#pragma once

#include "aisettings/MCPPortDialog.h"
#include "mcpserver/MCPConnector.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class AppPreferences;
class ClipboardWriter;
class MCPAgentConnections;
class MCPServer;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The lower part of the AI page: the switch of the local MCP endpoint, whether it
// listens (a green, orange or red dot) and at which address, a button that copies the
// address and one that changes the port; then the agent tools connected to it, each
// with "断开", and the menu "连接 AI 工具…" that connects one more. Connections are made
// by the program's MCPAgentConnections, so one still under way when the page closes is
// recorded all the same; the page shows the outcome only of the connection it started,
// and only while it exists.
//
// Main thread only; everything passed in must outlive it.
class MCPSettingsSection final : public QWidget {
    Q_OBJECT
public:
    MCPSettingsSection(AppPreferences &preferences, MCPServer &server, MCPAgentConnections &agents,
                       ClipboardWriter &clipboard, QWidget *parent = nullptr);

    enum class Status { running, failed, starting };
    // What the dot shows for the server's state.
    static Status status(bool running, bool failed);

    // Copies the shown address to the clipboard.
    void copyAddress();
    // Asks for a new port (a dialog over the page).
    void changePort();

    QCheckBox *enableSwitch() const { return m_switch; }
    QWidget *statusLine() const { return m_statusLine; }
    Status shownStatus() const { return m_status; }
    QLabel *address() const { return m_address; }
    QLabel *serverError() const { return m_error; }
    QToolButton *copyButton() const { return m_copy; }
    QPushButton *changePortButton() const { return m_changePort; }
    QLabel *noClientsLine() const { return m_noClients; }
    QPushButton *connectButton() const { return m_connect; }
    QMenu *connectMenu() const { return m_menu; }
    QLabel *resultLine() const { return m_result; }
    // The "断开" button of each listed client, top to bottom.
    QList<QPushButton *> disconnectButtons() const;
    MCPPortDialog *portDialog() const { return m_portDialog; }

private:
    void showServer();
    void showClients();
    void showClientDates();
    // A client's connection time in the locale's short date and time.
    static QString connectedText(const QDateTime &connectedAt);
    void showConnecting();

    AppPreferences &m_preferences;
    MCPServer &m_server;
    MCPAgentConnections &m_agents;
    ClipboardWriter &m_clipboard;
    QCheckBox *m_switch = nullptr;
    QWidget *m_statusLine = nullptr;
    QWidget *m_dot = nullptr;
    Status m_status = Status::starting;
    QLabel *m_address = nullptr;
    QToolButton *m_copy = nullptr;
    QPushButton *m_changePort = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_noClients = nullptr;
    QWidget *m_clientBox = nullptr;
    QVBoxLayout *m_clientLines = nullptr;
    // Each listed client's time label and the time it shows.
    QList<std::pair<QPointer<QLabel>, QDateTime>> m_clientDates;
    QPushButton *m_connect = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_result = nullptr;
    // The request this page made and waits for; 0 for none.
    quint64 m_request = 0;
    QPointer<MCPPortDialog> m_portDialog;
};
