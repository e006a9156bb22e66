/*
 * Shows the state of the local MCP server and the tools connected to it, and passes the user's
 * actions on to the objects that own that state. Controls write to the preferences, the server or
 * the agent connections; their change signals then lead back to showServer(), showClients() and
 * showConnecting(), which read the current values afresh and update the widgets. The page itself
 * keeps little: the shown status, the number of the connection request it awaits, the open port
 * dialog and the date labels that must be rewritten when local time changes.
 */
#include "aisettings/MCPSettingsSection.h"

#include "aisettings/MCPPortDialog.h"
#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "mcpserver/MCPAgentConnections.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/MCPTool.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardWriter.h"
#include "views/MenuAction.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"
#include "views/ShownTimes.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The server's state as a small filled circle.
class StatusDot final : public QWidget {
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(7, 7);
    }
    void setColour(SystemColor::Name colour)
    {
        m_colour = colour;
        // Only schedules a repaint; the new colour appears when paintEvent() runs.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The named colour is resolved against the palette at each paint, so a changed palette
        // takes effect at the next repaint without calling setColour() again.
        painter.setBrush(SystemColor::color(m_colour, palette()));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    SystemColor::Name m_colour = SystemColor::orange;
};

} // namespace

MCPSettingsSection::MCPSettingsSection(AppPreferences &preferences, MCPServer &server, MCPAgentConnections &agents,
                                       ClipboardWriter &clipboard, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_server(server)
    , m_agents(agents)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("mcpSection"));
    QVBoxLayout *column = SettingsPageParts::pageColumn(this);

    // The switch, the state and the address.
    auto *serverRow = new PreferenceRow(QStringLiteral("MCP"), this);
    m_switch = new QCheckBox(Localization::text("启用 MCP"), serverRow);
    m_switch->setObjectName(QStringLiteral("mcpSwitch"));
    serverRow->addContent(m_switch);
    QHBoxLayout *status = SettingsPageParts::spanningLine(serverRow, 8);
    // The widget around the line is kept, not just its layout, so that showServer() can hide the
    // dot, the address and both buttons in one call.
    m_statusLine = status->parentWidget();
    m_statusLine->setObjectName(QStringLiteral("mcpStatusLine"));
    m_dot = new StatusDot(m_statusLine);
    m_dot->setObjectName(QStringLiteral("mcpStatusDot"));
    status->addWidget(m_dot);
    m_address = new QLabel(m_statusLine);
    m_address->setObjectName(QStringLiteral("mcpAddress"));
    m_address->setTextFormat(Qt::PlainText);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    status->addWidget(m_address);
    m_copy = new QToolButton(m_statusLine);
    m_copy->setObjectName(QStringLiteral("mcpCopyAddress"));
    m_copy->setAutoRaise(true);
    m_copy->setIcon(SymbolIcon::icon(QStringLiteral("doc.on.doc")));
    m_copy->setIconSize(QSize(14, 14));
    m_copy->setToolTip(Localization::text("复制地址"));
    m_copy->setAccessibleName(Localization::text("复制地址"));
    status->addWidget(m_copy);
    m_changePort = new QPushButton(Localization::text("更改…"), m_statusLine);
    m_changePort->setObjectName(QStringLiteral("mcpChangePort"));
    m_changePort->setAccessibleName(Localization::text("更改 MCP 端口"));
    m_changePort->setAutoDefault(false);
    status->addWidget(m_changePort);
    status->addStretch(1);
    m_error = SettingsPageParts::warningLine(PreferenceNote::calloutPixelSize, serverRow);
    m_error->setObjectName(QStringLiteral("mcpError"));
    serverRow->addContent(m_error);
    column->addWidget(serverRow);

    // The connected tools and the menu that connects one more.
    auto *toolsRow = new PreferenceRow(Localization::text("已连接的 AI 工具"), this);
    m_noClients = new QLabel(Localization::text("尚未连接任何工具"), toolsRow);
    m_noClients->setObjectName(QStringLiteral("mcpNoClients"));
    PreferenceNote::useSecondaryColour(m_noClients);
    toolsRow->addContent(m_noClients);
    m_clientBox = new QWidget(toolsRow);
    m_clientBox->setObjectName(QStringLiteral("mcpClients"));
    // The connection times follow a time zone changed while the page is shown.
    new ShownTimes(*m_clientBox, [this] { showClientDates(); });
    m_clientLines = new QVBoxLayout(m_clientBox);
    m_clientLines->setContentsMargins(0, 0, 0, 0);
    m_clientLines->setSpacing(8);
    SettingsPageParts::fillRowWidth(m_clientBox);
    toolsRow->addContent(m_clientBox);
    m_connect = new QPushButton(Localization::text("连接 AI 工具…"), toolsRow);
    m_connect->setObjectName(QStringLiteral("mcpConnectButton"));
    m_connect->setAutoDefault(false);
    m_menu = new QMenu(m_connect);
    m_menu->setObjectName(QStringLiteral("mcpConnectMenu"));
    for (const MCPTool tool : allMCPTools()) {
        MenuAction{mcpToolDisplayName(tool), QString(), std::nullopt, [this, tool] {
                       // The outcome of an earlier attempt is cleared first, so that it cannot be
                       // taken for the result of the one starting now.
                       SettingsPageParts::showOutcome(m_result, QString(), false);
                       // The connectFinished handler below compares against this number, so it
                       // must be stored before that signal arrives. A later request replaces it,
                       // and the outcome of the earlier one is then ignored.
                       m_request = m_agents.connectTool(tool);
                       showConnecting();
                   }}
            .addTo(m_menu);
    }
    m_connect->setMenu(m_menu);
    toolsRow->addContent(m_connect);
    m_result = SettingsPageParts::outcomeLine(toolsRow);
    m_result->setObjectName(QStringLiteral("mcpResult"));
    toolsRow->addContent(m_result);
    column->addWidget(toolsRow);

    // The switch only writes the preference. The page is updated by mcpEnabledChanged, so a change
    // made elsewhere takes the same path as a click here.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_preferences.setMcpEnabled(on); });
    connect(m_copy, &QToolButton::clicked, this, &MCPSettingsSection::copyAddress);
    connect(m_changePort, &QPushButton::clicked, this, &MCPSettingsSection::changePort);
    connect(&m_preferences, &AppPreferences::mcpEnabledChanged, this, &MCPSettingsSection::showServer);
    connect(&m_preferences, &AppPreferences::mcpPortChanged, this, &MCPSettingsSection::showServer);
    connect(&m_preferences, &AppPreferences::mcpClientsChanged, this, &MCPSettingsSection::showClients);
    connect(&m_server, &MCPServer::runningChanged, this, &MCPSettingsSection::showServer);
    connect(&m_server, &MCPServer::errorChanged, this, &MCPSettingsSection::showServer);
    connect(&m_agents, &MCPAgentConnections::connectingChanged, this, &MCPSettingsSection::showConnecting);
    connect(&m_agents, &MCPAgentConnections::connectFinished, this,
            [this](quint64 request, const MCPConnectResult &result) {
                // Only the connection this page started speaks here.
                if (request != m_request)
                    return;
                // Back to 0, the value for no request, so that the page no longer waits for an
                // outcome it has already been given.
                m_request = 0;
                SettingsPageParts::showOutcome(m_result, result.message, !result.succeeded);
            });
    // The signals connected above report later changes only, so the present state has to be shown
    // once by hand.
    showServer();
    showClients();
}

MCPSettingsSection::Status MCPSettingsSection::status(bool running, bool failed)
{
    // Running wins over an error: status(true, true) is running, status(false, true) is failed and
    // status(false, false) is starting. A server that is switched off without an error also comes
    // out as starting, which is not seen because showServer() hides the line.
    if (running)
        return Status::running;
    return failed ? Status::failed : Status::starting;
}

void MCPSettingsSection::copyAddress()
{
    // Marked as ours, so that the address does not become a clip of its own.
    m_clipboard.writeMarkedText(m_server.url(), QByteArrayLiteral("mcp"));
}

void MCPSettingsSection::changePort()
{
    // One dialog at a time; a second request while it is open does nothing.
    if (m_portDialog)
        return;
    // The move goes through the server rather than straight to the preferences, so a port the
    // server refuses comes back as text for the dialog to show.
    m_portDialog = new MCPPortDialog(
        m_preferences, [this](qint64 port) { return m_server.changePort(port); }, this);
    m_portDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_portDialog->setWindowModality(Qt::WindowModal);
    // WA_DeleteOnClose destroys the dialog some time after it has closed, so the QPointer alone
    // would still be set for a moment. Clearing it on finished lets changePort() open a new dialog
    // at once.
    connect(m_portDialog, &QDialog::finished, this, [this] { m_portDialog = nullptr; });
    // open() returns immediately; the answer is handled entirely by the dialog and its callback.
    m_portDialog->open();
}

QList<QPushButton *> MCPSettingsSection::disconnectButtons() const
{
    // Walks the layout instead of searching the children of the box: rows dropped by showClients()
    // stay children until their deferred deletion runs and would be found as well. The layout also
    // gives the order from top to bottom.
    QList<QPushButton *> buttons;
    for (int i = 0; i < m_clientLines->count(); ++i) {
        if (QWidget *line = m_clientLines->itemAt(i)->widget())
            buttons.append(line->findChild<QPushButton *>());
    }
    return buttons;
}

void MCPSettingsSection::showServer()
{
    const bool enabled = m_preferences.mcpEnabled();
    {
        // Without the blocker, setChecked() would emit toggled and write the value just read from
        // the preferences back into them.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(enabled);
    }
    const std::optional<QString> error = m_server.error();
    m_status = status(m_server.running(), error.has_value());
    // The member is a plain QWidget because StatusDot is local to this file. The cast is valid
    // since the constructor puts nothing but a StatusDot there.
    static_cast<StatusDot *>(m_dot)->setColour(m_status == Status::running  ? SystemColor::green
                                               : m_status == Status::failed ? SystemColor::red
                                                                            : SystemColor::orange);
    m_dot->setProperty("status", m_status == Status::running  ? QStringLiteral("running")
                                 : m_status == Status::failed ? QStringLiteral("failed")
                                                              : QStringLiteral("starting"));
    // Gives the state in words, since the colour alone tells a screen reader nothing.
    m_dot->setAccessibleName(m_status == Status::running  ? Localization::text("正在运行")
                             : m_status == Status::failed ? Localization::text("未能启动")
                                                          : Localization::text("正在启动"));
    m_address->setText(m_server.url());
    m_statusLine->setVisible(enabled);
    // While the switch is off, an error the server may still hold is suppressed; an empty text
    // stands for no warning.
    SettingsPageParts::showWarning(m_error, enabled ? error.value_or(QString()) : QString());
    // The connect button depends on the enabled preference too, so it has to follow each change
    // handled here.
    showConnecting();
}

QString MCPSettingsSection::connectedText(const QDateTime &connectedAt)
{
    // The conversion to local time is made at each call, which is why calling this again is enough
    // after a time zone change: 12:00 UTC reads as 20:00 at UTC+8 and as 13:00 at UTC+1.
    return QLocale().toString(connectedAt.toLocalTime(), QLocale::ShortFormat);
}

void MCPSettingsSection::showClients()
{
    // The list is rebuilt from nothing on each change, so the date labels of the old rows are
    // forgotten before the rows go.
    m_clientDates.clear();
    // takeAt() hands the layout item to the caller, who must delete it; the row widget is separate
    // and is not deleted with it. The row is hidden at once but deleted later, so that a row's own
    // button is not destroyed inside its click handler should disconnecting change the list
    // straight away.
    while (QLayoutItem *item = m_clientLines->takeAt(0)) {
        if (QWidget *line = item->widget()) {
            line->hide();
            line->deleteLater();
        }
        delete item;
    }
    const QList<MCPClient> clients = m_preferences.mcpClients();
    for (const MCPClient &client : clients) {
        const QString shownName = mcpClientShownName(client.kind, client.name);
        auto *line = new QWidget(m_clientBox);
        line->setObjectName(QStringLiteral("mcpClient.") + client.kind);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *name = new QLabel(shownName, line);
        name->setTextFormat(Qt::PlainText);
        text->addWidget(name);
        auto *date = new QLabel(connectedText(client.connectedAt), line);
        date->setObjectName(QStringLiteral("mcpClientDate"));
        date->setTextFormat(Qt::PlainText);
        QFont caption = date->font();
        caption.setPixelSize(11);
        date->setFont(caption);
        PreferenceNote::useSecondaryColour(date);
        text->addWidget(date);
        m_clientDates.append({date, client.connectedAt});
        layout->addLayout(text);
        layout->addStretch(1);
        // Copied for the button's action, which runs long after this loop and its client list are
        // gone.
        const QUuid id = client.id;
        QPushButton *disconnect = MenuAction{Localization::text("断开"), QString(), MenuAction::Role::destructive,
                                             [this, id] { m_agents.disconnectClient(id); }}
                                      .makeButton(line);
        disconnect->setObjectName(QStringLiteral("mcpDisconnect.") + client.kind);
        disconnect->setAccessibleName(Localization::substitute(Localization::text("断开 %@"), {shownName}));
        layout->addWidget(disconnect);
        m_clientLines->addWidget(line);
    }
    // Exactly one of the two is shown: the rows, or the line saying that no tool is connected.
    m_clientBox->setVisible(!clients.isEmpty());
    m_noClients->setVisible(clients.isEmpty());
}

void MCPSettingsSection::showClientDates()
{
    // std::as_const keeps the loop from detaching the shared list. A label that has been destroyed
    // reads as null through its QPointer and is skipped.
    for (const auto &[label, connectedAt] : std::as_const(m_clientDates))
        if (label)
            label->setText(connectedText(connectedAt));
}

void MCPSettingsSection::showConnecting()
{
    // Connecting needs the endpoint switched on and no other connection under way. Called for
    // either change, so the button comes back by itself once an attempt ends.
    m_connect->setEnabled(m_preferences.mcpEnabled() && !m_agents.connecting());
}
