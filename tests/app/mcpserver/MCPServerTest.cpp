/*
 * Drives an MCP server through real loopback sockets and checks that it follows its preferences
 * while it runs. The fixture holds one clip, two client tokens and a free port. A test changes a
 * preference, waits for running() or the runningChanged signal, and then sends HTTP requests as a
 * client would. The wait matters because the listener need not have changed yet when the setter
 * returns. Refused connections, 401 answers and complete large responses are the evidence, besides
 * what the server says of itself.
 */
#include "LoopbackTestClient.h"
#include "mcpserver/MCPServer.h"
#include "support/UuidText.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

using LoopbackTest::Client;
using LoopbackTest::freePort;

namespace {
// items() hands out whatever `clips` holds at the time of the call, so a test can still add a clip
// after the server was built on this source.
struct ServedHistory : ClipHistorySource {
    QList<ClipItem> clips;
    QList<ClipItem> items() const override { return clips; }
};

const QString tokenA = QStringLiteral("token-of-client-a-000000000000000000000000");
const QString tokenB = QStringLiteral("token-of-client-b-000000000000000000000000");

class MCPServerTest : public ::testing::Test {
protected:
    // The server member already exists when this body runs, so the clip, clients and port reach it
    // as later changes. Nothing is enabled here: each test that needs a listener turns it on
    // itself.
    MCPServerTest()
    {
        ClipItem clip;
        clip.text = QStringLiteral("hello from the history");
        history.clips << clip;
        // The order counts: RemovingAClientRevokesItsTokenAtOnce drops the first entry and expects
        // tokenA, not tokenB, to be refused.
        preferences.setMcpClients({MCPClient::make("cursor", "Cursor", tokenA), MCPClient::make("codex", "Codex", tokenB)});
        preferences.setMcpPort(port);
    }

    // Sends one request and returns the client once the server has closed it.
    std::unique_ptr<Client> post(int onPort, const QString &token, const QByteArray &body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})")
    {
        auto client = std::make_unique<Client>(onPort);
        if (!client->connected())
            return client;
        // Content-Length must be the number of bytes after the blank line; `body` is a QByteArray,
        // so size() gives bytes and not characters.
        client->send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(onPort) + "\r\nAuthorization: Bearer "
                     + token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        client->waitClosed();
        return client;
    }

    bool waitRunning(bool running)
    {
        // Polls the state instead of reading it once, since a preference change may take effect
        // only after the event loop has run.
        return LoopbackTest::waitUntil([&] { return server.running() == running; });
    }

    // Members are built in this order and destroyed in reverse. The server refers to `history` and
    // `preferences`, and those preferences to `defaults`, so it has to stay last: built after them
    // and gone before them.
    int port = freePort();
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    ServedHistory history;
    MCPServer server{history, preferences};
};
} // namespace

TEST_F(MCPServerTest, DisabledServerListensNowhere)
{
    LoopbackTest::Client probe(port);
    EXPECT_FALSE(probe.connected());
    // Gives a start that was merely queued the chance to run, so that running() being false means
    // something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.error(), std::nullopt);
    EXPECT_EQ(server.url(), QStringLiteral("http://127.0.0.1:%1/mcp").arg(port));
    // The URL follows the preference even while nothing listens, so this port need not be free.
    preferences.setMcpPort(39817);
    EXPECT_EQ(server.url(), "http://127.0.0.1:39817/mcp");
}

TEST_F(MCPServerTest, EnablingServesAndDisablingStops)
{
    preferences.setMcpEnabled(true);
    ASSERT_TRUE(waitRunning(true));
    EXPECT_EQ(server.error(), std::nullopt);

    auto client = post(port, tokenA, R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"list_clips"}})");
    ASSERT_EQ(client->status(), 200);
    const QJsonObject reply = QJsonDocument::fromJson(client->body()).object();
    const QString text = reply["result"]["content"][0]["text"].toString();
    EXPECT_TRUE(text.contains("hello from the history")) << text.toStdString();
    // An absent isError would be an undefined value, which does not equal false, so this also
    // requires the field to be there.
    EXPECT_EQ(reply["result"]["isError"], false);

    preferences.setMcpEnabled(false);
    ASSERT_TRUE(waitRunning(false));
    EXPECT_EQ(server.error(), std::nullopt);
    // running() is only the server's word; a refused connection shows that the socket is closed.
    EXPECT_FALSE(Client(port).connected());
}

TEST_F(MCPServerTest, RemovingAClientRevokesItsTokenAtOnce)
{
    preferences.setMcpEnabled(true);
    ASSERT_TRUE(waitRunning(true));
    EXPECT_EQ(post(port, tokenA)->status(), 200);
    EXPECT_EQ(post(port, tokenB)->status(), 200);

    // This is a local copy, so removing an entry changes nothing until the list is set again.
    QList<MCPClient> clients = preferences.mcpClients();
    clients.removeFirst();
    preferences.setMcpClients(clients);
    // There is no wait after the setter: the very next request must be refused. That tokenB still
    // gets 200 shows the listener itself was left alone.
    EXPECT_EQ(post(port, tokenA)->status(), 401);
    EXPECT_EQ(post(port, tokenB)->status(), 200);

    preferences.setMcpClients({});
    EXPECT_EQ(post(port, tokenB)->status(), 401);
}

TEST_F(MCPServerTest, PortChangesRestartTheListener)
{
    preferences.setMcpEnabled(true);
    ASSERT_TRUE(waitRunning(true));

    const int newPort = freePort();
    QList<bool> runningSpy;
    QObject::connect(&server, &MCPServer::runningChanged, [&](bool running) { runningSpy << running; });
    preferences.setMcpPort(newPort);
    // Counts signals because running() is also true before the restart and could not tell the old
    // listener from the new one.
    ASSERT_TRUE(LoopbackTest::waitUntil([&] { return runningSpy.size() == 2; }));
    EXPECT_EQ(runningSpy[0], false);
    EXPECT_EQ(runningSpy[1], true);
    EXPECT_FALSE(Client(port).connected());
    EXPECT_EQ(post(newPort, tokenA)->status(), 200);

    // Setting the same value restarts it as well.
    runningSpy.clear();
    // The port does not change here, so the two signals are the only sign of a restart.
    preferences.setMcpPort(newPort);
    ASSERT_TRUE(LoopbackTest::waitUntil([&] { return runningSpy.size() == 2; }));
    EXPECT_TRUE(server.running());
    EXPECT_EQ(post(newPort, tokenA)->status(), 200);
}

TEST_F(MCPServerTest, BusyAndInvalidPortsAreReportedInTheError)
{
    QTcpServer other;
    // Port 0 lets the system pick a free port, and `other` keeps it taken for the whole test.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    preferences.setMcpPort(other.serverPort());
    preferences.setMcpEnabled(true);
    ASSERT_TRUE(LoopbackTest::waitUntil([&] { return server.error().has_value(); }));
    EXPECT_FALSE(server.running());
    EXPECT_TRUE(server.error()->startsWith(QStringLiteral("无法监听端口 %1：").arg(other.serverPort())))
        << server.error()->toStdString();

    // A failed server stays failed until a preference is set again.
    preferences.setMcpPort(port);
    ASSERT_TRUE(waitRunning(true));
    EXPECT_EQ(server.error(), std::nullopt);
}

TEST_F(MCPServerTest, PortsOutside1024To65535AreRefusedWhenSetAndTheServerStays)
{
    preferences.setMcpEnabled(true);
    ASSERT_TRUE(waitRunning(true));
    QList<bool> runningSpy;
    QObject::connect(&server, &MCPServer::runningChanged, [&](bool running) { runningSpy << running; });

    // 1023 and 65536 lie just outside the range. 4294967297 is 2^32 + 1, which would turn into 1
    // if it were cut to 32 bits.
    for (qint64 invalid : {1LL, 80LL, 1023LL, 0LL, -5LL, 65536LL, 4294967297LL}) {
        EXPECT_EQ(preferences.setMcpPort(invalid), QStringLiteral("端口无效")) << invalid;
        EXPECT_EQ(preferences.mcpPort(), port) << invalid;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(runningSpy.isEmpty()) << "no restart";
    EXPECT_EQ(post(port, tokenA)->status(), 200);
    EXPECT_EQ(server.url(), QStringLiteral("http://127.0.0.1:%1/mcp").arg(port));

    // What was stored is what the next start listens on.
    AppPreferences nextStart(defaults);
    // A second AppPreferences on the same defaults reads the stored value, so a refused port must
    // not have been written either.
    EXPECT_EQ(nextStart.mcpPort(), port);
    EXPECT_EQ(preferences.setMcpPort(1024), std::nullopt);
    EXPECT_EQ(preferences.setMcpPort(65535), std::nullopt);
    EXPECT_EQ(AppPreferences(defaults).mcpPort(), 65535);
}

namespace {
// A clip larger than the socket buffers, so that its response is still being written
// when the endpoint goes.
constexpr qsizetype bigClipBytes = 6 * 1024 * 1024;

QByteArray getClipRequest(int port, const QString &token, const QUuid &id)
{
    // The first raw string ends with the quote that opens the id, and the second begins with the
    // one that closes it.
    const QByteArray body = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_clip","arguments":{"id":")"
        + id.toString(QUuid::WithoutBraces).toUtf8() + R"("}}})";
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nAuthorization: Bearer " + token.toUtf8()
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Whether the whole clip is in the response (its text is all "x"; its title adds a few).
bool holdsTheClip(const QByteArray &response)
{
    // 6 * 1024 * 1024 is 6291456; a response cut short falls below that, while the extra "x" of
    // the title only adds to it.
    return response.count('x') >= bigClipBytes;
}
} // namespace

TEST_F(MCPServerTest, ResponsesBeingWrittenFinishWhenTheServerIsTurnedOffOrMoved)
{
    ClipItem big;
    big.text = QString(bigClipBytes, u'x');
    history.clips.prepend(big);
    preferences.setMcpEnabled(true);
    ASSERT_TRUE(waitRunning(true));

    // Turned off while the client is still taking the response.
    LoopbackTest::SlowReader first(port, getClipRequest(port, tokenA, big.id));
    // The answer has to be under way before the server is turned off, or no response would be
    // caught in the middle.
    ASSERT_TRUE(first.waitForAnswer());
    preferences.setMcpEnabled(false);
    ASSERT_TRUE(waitRunning(false));
    EXPECT_FALSE(Client(port).connected());
    ASSERT_TRUE(first.readToEnd());
    EXPECT_TRUE(first.complete()) << first.received().size();
    EXPECT_TRUE(holdsTheClip(first.received()));

    // Moved to another port, and restarted on the same one, meanwhile.
    preferences.setMcpEnabled(true);
    ASSERT_TRUE(waitRunning(true));
    LoopbackTest::SlowReader second(port, getClipRequest(port, tokenA, big.id));
    ASSERT_TRUE(second.waitForAnswer());
    const int newPort = freePort();
    preferences.setMcpPort(newPort);
    // running() may still be true for the old listener, so a connection to the new port is needed
    // to show the move.
    ASSERT_TRUE(LoopbackTest::waitUntil([&] { return server.running() && Client(newPort).connected(); }));
    EXPECT_FALSE(Client(port).connected());
    LoopbackTest::SlowReader third(newPort, getClipRequest(newPort, tokenA, big.id));
    ASSERT_TRUE(third.waitForAnswer());
    preferences.setMcpPort(newPort);
    ASSERT_TRUE(LoopbackTest::waitUntil([&] { return server.running(); }));
    EXPECT_EQ(post(newPort, tokenA)->status(), 200) << "the same port is listened on again";
    // Both were left unread until now: `second` has outlived the move and the restart, `third` the
    // restart alone.
    for (LoopbackTest::SlowReader *reader : {&second, &third}) {
        ASSERT_TRUE(reader->readToEnd());
        EXPECT_TRUE(reader->complete()) << reader->received().size();
        EXPECT_TRUE(holdsTheClip(reader->received()));
    }
}
