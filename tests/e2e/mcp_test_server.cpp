// A test program for the end-to-end tests of the MCP endpoint and the agent
// connectors: it runs the real MCP server over a seeded in-memory history, or runs one
// connector operation, so that real peers (curl, the MCP SDK, python) can be pointed at
// them.
//
//   mcp_test_server serve --port P --clips N [--big-clip BYTES] --client NAME=TOKEN ...
//       Prints one JSON line per state change ({"running":true,"port":P} or
//       {"running":false,"error":"..."}) and reads commands from standard input:
//       "revoke NAME", "port P", "enable 0|1", "quit". "revoke" and "port" are answered
//       with a JSON line of their own. --big-clip adds a newest text clip of that many
//       bytes, for responses larger than the socket buffers.
//   mcp_test_server connect TOOL URL TOKEN     prints the message; exit 0 on success
//   mcp_test_server disconnect TOOL

#include "store/AppPreferences.h"
#include "clips/ClipHistorySource.h"
#include "mcpserver/MCPConnector.h"
#include "mcpserver/MCPServer.h"
#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {
struct SeededHistory : ClipHistorySource {
    QList<ClipItem> clips;
    QList<ClipItem> items() const override { return clips; }
};

void printLine(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

ClipItem textClip(const QString &text, const QDateTime &at, const QString &source)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = text;
    clip.createdAt = at;
    clip.source = source;
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    return clip;
}

// Newest first: a Markdown note, a link, a long text, an image, a file list, then
// `count` plain clips, one minute apart.
QList<ClipItem> seed(int count)
{
    const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    QList<ClipItem> clips;
    clips << textClip(QStringLiteral("# Release notes\n\n- **needle** in the haystack"), now, QStringLiteral("Editor"));
    clips << textClip(QStringLiteral("https://example.com/docs"), now.addSecs(-60), QStringLiteral("Browser"));
    clips << textClip(QString(250, u'L'), now.addSecs(-120), QStringLiteral("Terminal"));
    ClipItem image;
    image.kind = ClipItem::Kind::image;
    image.setImage(QByteArray("\x89PNG"));
    image.createdAt = now.addSecs(-180);
    image.pinned = true;
    clips << image;
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.setFilePaths(QStringList{QStringLiteral("/home/user/report.pdf"), QStringLiteral("/home/user/data.csv")});
    files.createdAt = now.addSecs(-240);
    files.setFavorite(true);
    clips << files;
    for (int i = 0; i < count; ++i)
        clips << textClip(QStringLiteral("plain clip number %1").arg(i), now.addSecs(-300 - 60 * i), QStringLiteral("Notes"));
    return clips;
}

int serve(const QStringList &arguments)
{
    int port = 0;
    int count = 20;
    qsizetype bigClip = 0;
    QList<MCPClient> clients;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments[i];
        const QString &value = arguments[i + 1];
        if (name == QLatin1String("--port"))
            port = value.toInt();
        else if (name == QLatin1String("--clips"))
            count = value.toInt();
        else if (name == QLatin1String("--big-clip"))
            bigClip = value.toLongLong();
        else if (name == QLatin1String("--client"))
            clients << MCPClient::make(QStringLiteral("other"), value.section(u'=', 0, 0), value.section(u'=', 1));
    }

    static UserDefaults defaults;
    static AppPreferences preferences(defaults);
    static SeededHistory history;
    history.clips = seed(count);
    if (bigClip > 0)
        history.clips.prepend(textClip(QString(bigClip, u'x'), QDateTime::currentDateTimeUtc(), QStringLiteral("Big")));
    preferences.setMcpClients(clients);
    preferences.setMcpPort(port);

    static MCPServer server(history, preferences);
    auto report = [] {
        QJsonObject state{{QStringLiteral("running"), server.running()},
                          {QStringLiteral("port"), preferences.mcpPort()}};
        if (server.error())
            state.insert(QStringLiteral("error"), *server.error());
        printLine(state);
    };
    QObject::connect(&server, &MCPServer::runningChanged, report);
    QObject::connect(&server, &MCPServer::errorChanged, [report](const std::optional<QString> &error) {
        if (error)
            report();
    });
    preferences.setMcpEnabled(true);

    static QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        const QStringList lines = QString::fromUtf8(buffer, got).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QString command = line.section(u' ', 0, 0);
            const QString argument = line.section(u' ', 1);
            if (command == QLatin1String("quit")) {
                QCoreApplication::quit();
            } else if (command == QLatin1String("revoke")) {
                QList<MCPClient> remaining = preferences.mcpClients();
                remaining.removeIf([&](const MCPClient &client) { return client.name == argument; });
                preferences.setMcpClients(remaining);
                printLine({{QStringLiteral("revoked"), argument}});
            } else if (command == QLatin1String("port")) {
                QJsonObject answer{{QStringLiteral("portSet"), argument}};
                if (const std::optional<QString> refused = preferences.setMcpPort(argument.toLongLong()))
                    answer.insert(QStringLiteral("refused"), *refused);
                answer.insert(QStringLiteral("port"), preferences.mcpPort());
                printLine(answer);
            } else if (command == QLatin1String("enable")) {
                preferences.setMcpEnabled(argument == QLatin1String("1"));
            }
        }
    });
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    const QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QLatin1String("serve"))
        return serve(arguments.mid(1));

    const std::optional<MCPTool> tool = mcpToolFromRawValue(arguments.value(1));
    if (command == QLatin1String("connect") && tool && arguments.size() == 4) {
        const MCPConnectResult result = MCPConnector::connect(*tool, arguments[2], arguments[3]);
        std::printf("%s\n", result.message.toUtf8().constData());
        return result.succeeded ? 0 : 1;
    }
    if (command == QLatin1String("disconnect") && tool) {
        MCPConnector::disconnect(*tool);
        return 0;
    }
    std::fprintf(stderr, "usage: serve --port P [--clips N] [--client NAME=TOKEN]... | connect TOOL URL TOKEN | disconnect TOOL\n");
    return 2;
}
