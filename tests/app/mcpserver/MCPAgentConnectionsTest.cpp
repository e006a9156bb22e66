// Agent tools connected to the real MCP server over loopback HTTP: their configuration
// files in the test's home folder, Claude Code as a recording "claude" program.
#include "LoopbackTestClient.h"
#include "PlatformTestSupport.h"
#include "TestEnvironment.h"

#include "mcpserver/MCPAgentConnections.h"
#include "mcpserver/MCPServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using LoopbackTest::freePort;

namespace {

// Returns no items: the server needs a history source to be built, but the tests only ping it and
// never ask for a clip.
struct MemoryHistory : ClipHistorySource {
    QList<ClipItem> items() const override { return {}; }
};

// The token of Vastel's entry in a tool's JSON file.
QString tokenIn(const QString &path)
{
    // A missing file, broken JSON or an absent key gives an empty object at that step, so a lost
    // entry shows up as an empty token and not as a crash.
    const QJsonObject entry = QJsonDocument::fromJson(readTestFile(path))
                                  .object()
                                  .value(QStringLiteral("mcpServers"))
                                  .toObject()
                                  .value(QStringLiteral("vastel"))
                                  .toObject();
    // Drops the scheme, six letters and a space: "Bearer abc" becomes "abc". An absent header
    // gives an empty string.
    return entry.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Authorization")).toString().mid(7);
}

// Every message logged meanwhile, to look for tokens in.
QMutex logMutex;
// Guarded by logMutex, and filled only while recordMessage is the installed handler.
QStringList logged;
// Qt calls the handler on whichever thread logs, so the append needs the lock. The category goes
// in front, so a failed check also shows where the message came from.
void recordMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&logMutex);
    logged << QString::fromUtf8(context.category) + QLatin1Char(' ') + message;
}

// Gives each test a fresh home folder and a running server with the connections object on top.
// gtest builds a new fixture per test, so preferences and clients do not carry over; PATH and the
// clipboard writer belong to the whole process and are put back by hand.
class MCPAgentConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the test and not only after it, so files left by a test that stopped
        // early cannot be taken for this one's.
        QDir(TestEnvironment::home()).removeRecursively();
        QDir().mkpath(TestEnvironment::home());
        TestEnvironment::resetFolders();
        m_path = qgetenv("PATH");
        // The port goes in before the server is enabled, so that it starts listening where ping()
        // connects.
        preferences.setMcpPort(port);
        preferences.setMcpEnabled(true);
        // Starting is not immediate. A fatal failure here makes gtest skip the test body, so no
        // test runs against a server that is not up.
        ASSERT_TRUE(waitUntil([this] { return server.running(); }));
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        // Drops a writer that holds references to a test's local variables; a later copy would
        // otherwise write to variables that are gone.
        MCPConnector::setClipboardWriter({});
    }

    // The HTTP status of a ping with this bearer token.
    int ping(const QString &token)
    {
        // Returns 0 when no connection could be made, which no HTTP status equals, so a server
        // that is down is not mistaken for one that refuses the token.
        LoopbackTest::Client client(port);
        if (!client.connected())
            return 0;
        const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
        client.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toUtf8()
                    + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The status is read once the server has closed the connection, so the answer is complete
        // by then.
        client.waitClosed();
        return client.status();
    }

    // Connects and waits for the answer.
    MCPConnectResult connectNow(MCPTool tool)
    {
        // The request is started before the slot is connected. This relies on the answer arriving
        // later, while waitUntil waits; a signal sent from inside connectTool would be missed and
        // end as "no answer".
        std::optional<MCPConnectResult> result;
        const quint64 request = agents.connectTool(tool);
        // Receiver that ends the connection when this method returns. It is declared after
        // `result` and so destroyed before it, which keeps the lambda from writing to a variable
        // that no longer exists.
        QObject context;
        QObject::connect(&agents, &MCPAgentConnections::connectFinished, &context,
                         [&](quint64 finished, const MCPConnectResult &r) {
                             // The signal reports every request, so answers to other ones are
                             // passed over by their number.
                             if (finished == request)
                                 result = r;
                         });
        waitUntil([&] { return result.has_value(); }, 20000);
        return result.value_or(MCPConnectResult{false, QStringLiteral("no answer")});
    }

    // A "claude" program first on PATH that logs "start <command>" and "end <command>",
    // and whose first run of `slowCommand` waits until `gate` exists.
    QString installClaude(const QString &slowCommand, const QString &gate)
    {
        const QString bin = TestEnvironment::home() + QStringLiteral("/stub-bin");
        const QString log = TestEnvironment::home() + QStringLiteral("/claude.log");
        // Marks that the slow run has taken place. The script creates it before it starts waiting,
        // so the second run of the same command finds it and goes straight through.
        const QString once = TestEnvironment::home() + QStringLiteral("/slow-done");
        // The command is the second argument: in "claude mcp remove vastel", $2 is "remove".
        // "start" is written before the wait and "end" after it, so the log shows whether two runs
        // overlapped.
        writeTestProgram(bin + QStringLiteral("/claude"),
                         ("#!/bin/sh\necho \"start $2\" >> '" + log + "'\n"
                          "if [ \"$2\" = '" + slowCommand + "' ] && [ ! -e '" + once + "' ]; then\n"
                          "  touch '" + once + "'; while [ ! -e '" + gate + "' ]; do sleep 0.02; done\nfi\n"
                          "echo \"end $2\" >> '" + log + "'\nexit 0\n").toUtf8());
        // The system folders stay on the path because the script itself needs touch and sleep.
        qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
        return log;
    }

    // Keeps the stored order, so comparing the result checks which clients there are and also
    // where they stand.
    QStringList kinds() const
    {
        QStringList kinds;
        for (const MCPClient &client : preferences.mcpClients())
            kinds << client.kind;
        return kinds;
    }

    // The order of these members matters: each is built from the ones above it, and they are
    // destroyed from the bottom up, so the connections go before the server and the server before
    // its preferences.
    int port = freePort();
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    MemoryHistory history;
    MCPServer server{history, preferences};
    MCPAgentConnections agents{preferences, server};
    QByteArray m_path;
};

} // namespace

TEST_F(MCPAgentConnectionsTest, ReconnectingAToolRevokesTheTokenItHadBefore)
{
    const QString cursor = TestEnvironment::home() + QStringLiteral("/.cursor/mcp.json");
    const MCPConnectResult first = connectNow(MCPTool::cursor);
    ASSERT_TRUE(first.succeeded) << first.message.toStdString();
    EXPECT_EQ(first.message, QStringLiteral("已写入 Cursor 配置，重启 Cursor 后生效。"));
    const QString oldToken = tokenIn(cursor);
    // 43 characters is what 32 bytes take in unpadded Base64: 256 bits at 6 per character, rounded
    // up. Stopping here also keeps an empty token out of the pings below.
    ASSERT_EQ(oldToken.size(), 43);
    EXPECT_EQ(ping(oldToken), 200);
    // value(0) gives a default client if the list is empty, where first() would be invalid; the
    // name check then fails in an orderly way.
    const MCPClient firstClient = preferences.mcpClients().value(0);
    EXPECT_EQ(firstClient.name, QStringLiteral("Cursor"));

    ASSERT_TRUE(connectNow(MCPTool::cursor).succeeded);
    const QString newToken = tokenIn(cursor);
    EXPECT_NE(newToken, oldToken);
    EXPECT_EQ(ping(newToken), 200);
    EXPECT_EQ(ping(oldToken), 401);
    // One client of the kind, a new one, at the end of the list.
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("cursor")});
    // A different id shows that the record was replaced and not just given a new digest.
    EXPECT_NE(preferences.mcpClients().first().id, firstClient.id);
    // The preferences hold a digest, never the token.
    EXPECT_FALSE(defaults.data(QStringLiteral("mcpClients")).value_or(QByteArray()).contains(newToken.toUtf8()));
    // An empty intersection means that neither the group nor others may read the file.
    EXPECT_EQ(QFileInfo(cursor).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(MCPAgentConnectionsTest, AFailedReconnectionKeepsTheToolsWorkingToken)
{
    const QString cursor = TestEnvironment::home() + QStringLiteral("/.cursor/mcp.json");
    ASSERT_TRUE(connectNow(MCPTool::cursor).succeeded);
    const QString token = tokenIn(cursor);
    // Text after the closing brace makes the file invalid while the working token stays in it, so
    // the next connection fails at reading, before it could write a new one.
    const QByteArray broken = readTestFile(cursor) + "{ not json";
    writeTestFile(cursor, broken);
    const MCPConnectResult failed = connectNow(MCPTool::cursor);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.message, QStringLiteral("mcp.json 不是有效的 JSON，未做修改"));
    EXPECT_EQ(readTestFile(cursor), broken);
    // The tool still has only this token. Revoking it before the new one is safely in the file
    // would lock the tool out.
    EXPECT_EQ(ping(token), 200);
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("cursor")});
    EXPECT_FALSE(agents.connecting());
}

TEST_F(MCPAgentConnectionsTest, DisconnectingForgetsTheClientAtOnceAndRemovesOnlyOurEntry)
{
    const QString cursor = TestEnvironment::home() + QStringLiteral("/.cursor/mcp.json");
    // The values are chosen to suffer from a parse and rewrite: as doubles, 1.0 would come back as
    // 1 and 12345678901234567890 would lose its last digits. The byte comparison further down
    // therefore also covers these.
    writeTestFile(cursor, "{\n  \"mcpServers\": {\n    \"other\": {\"url\": \"http://x\", \"n\": 1.0}\n  },\n  \"big\": 12345678901234567890\n}\n");
    const QByteArray before = readTestFile(cursor);
    ASSERT_TRUE(connectNow(MCPTool::cursor).succeeded);
    ASSERT_TRUE(connectNow(MCPTool::workBuddy).succeeded);
    const QString token = tokenIn(cursor);

    // Cursor was connected first and new clients go to the end, so the first record is Cursor's.
    agents.disconnectClient(preferences.mcpClients().first().id);
    // Refused from the next request on, before the file has changed.
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("workBuddy")});
    EXPECT_EQ(ping(token), 401);
    // The file is edited after disconnectClient has returned, hence the wait. It must end up byte
    // for byte as it was before the connection.
    ASSERT_TRUE(waitUntil([&] { return readTestFile(cursor) == before; }));

    // A record of a kind no tool has is dropped, and no tool is asked.
    QList<MCPClient> clients = preferences.mcpClients();
    clients.append(MCPClient::make(QStringLiteral("emacs"), QStringLiteral("Emacs"), QStringLiteral("t")));
    preferences.setMcpClients(clients);
    agents.disconnectClient(clients.last().id);
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("workBuddy")});
}

TEST_F(MCPAgentConnectionsTest, ADisconnectFollowedByAConnectOfTheSameToolLandsInThatOrder)
{
    const QString gate = TestEnvironment::home() + QStringLiteral("/gate");
    // The first "claude mcp remove" (the disconnect's) hangs until the gate opens.
    const QString log = installClaude(QStringLiteral("remove"), gate);
    // The record is put in directly, without a connection, so the first run of the program in the
    // log is the disconnect's.
    preferences.setMcpClients({MCPClient::make(QStringLiteral("claudeCode"), QStringLiteral("Claude Code"), QStringLiteral("t"))});
    agents.disconnectClient(preferences.mcpClients().first().id);
    std::optional<MCPConnectResult> result;
    QObject::connect(&agents, &MCPAgentConnections::connectFinished, &agents,
                     [&](quint64, const MCPConnectResult &r) { result = r; });
    agents.connectTool(MCPTool::claudeCode);
    // True as soon as the request is made, even though its first command is still held up behind
    // the disconnect.
    EXPECT_TRUE(agents.connecting());
    ASSERT_TRUE(waitUntil([&] { return readTestFile(log) == "start remove\n"; }));
    // The connection waits behind the disconnect instead of running beside it.
    QThread::msleep(300);
    // Handles whatever was queued during the sleep, so a connection that started too early would
    // show in the log.
    QCoreApplication::processEvents();
    EXPECT_EQ(readTestFile(log), "start remove\n");
    writeTestFile(gate, "");
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
    EXPECT_TRUE(result->succeeded) << result->message.toStdString();
    // The first pair is the disconnect's. The connection then runs its own remove before add, and
    // no "start" comes between another run's "start" and "end".
    EXPECT_EQ(readTestFile(log), "start remove\nend remove\nstart remove\nend remove\nstart add\nend add\n");
    // The one record left is the new connection's: the disconnect, though it finished late, did
    // not take it away.
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("claudeCode")});
    EXPECT_FALSE(agents.connecting());
}

TEST_F(MCPAgentConnectionsTest, OtherToolsGetTheirTextOnTheClipboardAndNoTokenReachesTheLog)
{
    QString copied;
    MCPConnector::setClipboardWriter([&](const QString &text, const QString &, const QByteArray &) {
        copied = text;
        return true;
    });
    QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    // Switches on the debug messages too; a token in a message that is off by default would
    // otherwise go unnoticed.
    QLoggingCategory::setFilterRules(QStringLiteral("app.vastel.*=true"));
    const MCPConnectResult other = connectNow(MCPTool::other);
    const MCPConnectResult cursor = connectNow(MCPTool::cursor);
    // A tool whose command line fails with the token in its output.
    const QString bin = TestEnvironment::home() + QStringLiteral("/stub-bin");
    // "$*" prints all arguments, the Authorization header among them, so the token is sure to be
    // in the output of the failed command.
    writeTestProgram(bin + QStringLiteral("/claude"), "#!/bin/sh\necho \"refused: $*\"; exit 3\n");
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    const MCPConnectResult claude = connectNow(MCPTool::claudeCode);
    // Put back before the first ASSERT, which may leave the test early and would keep the
    // recording handler in place for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_TRUE(other.succeeded);
    EXPECT_EQ(other.message, QStringLiteral("连接配置已复制，请粘贴到该工具的 MCP 设置中。"));
    const QJsonObject entry = QJsonDocument::fromJson(copied.toUtf8())
                                  .object()
                                  .value(QStringLiteral("mcpServers"))
                                  .toObject()
                                  .value(QStringLiteral("vastel"))
                                  .toObject();
    EXPECT_EQ(entry.value(QStringLiteral("url")).toString(), server.url());
    const QString otherToken = entry.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Authorization")).toString().mid(7);
    EXPECT_EQ(ping(otherToken), 200);
    ASSERT_EQ(preferences.mcpClients().first().kind, QStringLiteral("other"));
    EXPECT_EQ(preferences.mcpClients().first().name, QStringLiteral("其他工具（复制配置）"));

    ASSERT_TRUE(cursor.succeeded);
    EXPECT_FALSE(claude.succeeded);
    const QString cursorToken = tokenIn(TestEnvironment::home() + QStringLiteral("/.cursor/mcp.json"));
    // The failing tool's output is shown with its token blanked out.
    const QRegularExpression anyToken(QStringLiteral("[A-Za-z0-9_-]{43}"));
    EXPECT_TRUE(claude.message.startsWith(QStringLiteral("连接失败：refused: "))) << claude.message.toStdString();
    // The token of the failed connection is in no file the test can read, so any run of 43 token
    // characters counts as a leak.
    EXPECT_FALSE(anyToken.match(claude.message).hasMatch()) << claude.message.toStdString();
    QMutexLocker lock(&logMutex);
    // With nothing logged, the loop below would pass without having checked anything.
    EXPECT_FALSE(logged.isEmpty());
    for (const QString &line : std::as_const(logged)) {
        EXPECT_FALSE(line.contains(otherToken)) << line.toStdString();
        EXPECT_FALSE(line.contains(cursorToken)) << line.toStdString();
        EXPECT_FALSE(anyToken.match(line).hasMatch()) << line.toStdString();
    }
    // The failed Claude Code connection leaves no client behind; the two that succeeded stand in
    // the order they were made.
    EXPECT_EQ(kinds(), (QStringList{QStringLiteral("other"), QStringLiteral("cursor")}));
}
