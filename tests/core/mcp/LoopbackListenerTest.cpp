#include "mcp/HTTPRequestParser.h"
#include "mcp/LoopbackListener.h"
#include "LoopbackTestClient.h"

#include <gtest/gtest.h>

#include <memory>

using LoopbackTest::Client;
using LoopbackTest::freePort;
using LoopbackTest::waitUntil;

namespace {
const QByteArray simplePost = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";

// A listener that echoes the request body and counts the requests it has seen.
struct EchoServer {
    int calls = 0;
    std::optional<QString> lastState = QStringLiteral("never reported");
    int port = freePort();
    LoopbackListener listener{[this](const HTTPRequest &request) {
        ++calls;
        return HTTPResponse{200, request.method.toUtf8() + ' ' + request.body, {}};
    }};

    EchoServer() { start(port); }
    void start(int p)
    {
        listener.start(p, [this](const std::optional<QString> &state) { lastState = state; });
    }
};
} // namespace

TEST(LoopbackListener, AnswersOnceTheLastBodyByteHasArrived)
{
    EchoServer server;
    ASSERT_EQ(server.lastState, std::nullopt);
    Client client(server.port);
    ASSERT_TRUE(client.connected());
    client.send("POST /mcp HTTP/1.1\r\nContent-Length: 6\r\n\r\n");
    client.send("abc");
    client.settle();
    EXPECT_EQ(server.calls, 0);
    EXPECT_TRUE(client.received().isEmpty());
    client.send("def");
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(server.calls, 1);
    EXPECT_EQ(client.status(), 200);
    EXPECT_EQ(client.body(), "POST abcdef");
}

TEST(LoopbackListener, PipelinedSecondRequestIsNeverAnswered)
{
    EchoServer server;
    Client client(server.port);
    client.send(simplePost + simplePost);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(server.calls, 1);
    EXPECT_EQ(client.received().count("HTTP/1.1"), 1);
}

TEST(LoopbackListener, UnparsableHeadGets400AndCloses)
{
    EchoServer server;
    const QByteArray heads[] = {
        "POST /\xff HTTP/1.1\r\n\r\n",
        "NONSENSE\r\n\r\n",
        "POST /mcp HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
    };
    for (const QByteArray &head : heads) {
        Client client(server.port);
        client.send(head);
        ASSERT_TRUE(client.waitClosed()) << head.toStdString();
        EXPECT_EQ(client.status(), 400);
        EXPECT_EQ(client.body(), "");
    }
    EXPECT_EQ(server.calls, 0);
}

TEST(LoopbackListener, ClosesWithoutAnswerWhenPeerLeavesOrRequestIsTooLarge)
{
    EchoServer server;
    {
        Client client(server.port);
        client.send("POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n");
        ASSERT_TRUE(waitUntil([&] { return server.listener.openConnections() == 1; }));
        client.close();
        EXPECT_TRUE(waitUntil([&] { return server.listener.openConnections() == 0; }));
    }
    {
        Client client(server.port);
        client.send(QByteArray(HTTPRequestParser::maximumRequestBytes + 1, 'x'));
        ASSERT_TRUE(client.waitClosed());
        EXPECT_TRUE(client.received().isEmpty());
    }
    EXPECT_EQ(server.calls, 0);
}

TEST(LoopbackListener, IdleConnectionClosesAfterTimeout)
{
    EchoServer server;
    server.listener.setIdleTimeout(std::chrono::milliseconds(150));
    Client silent(server.port);
    Client halfway(server.port);
    halfway.send("POST /mcp HTTP/1.1\r\n");
    EXPECT_TRUE(silent.waitClosed(3000));
    EXPECT_TRUE(halfway.waitClosed(3000));
    EXPECT_TRUE(silent.received().isEmpty());
    EXPECT_TRUE(halfway.received().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return server.listener.openConnections() == 0; }));
}

TEST(LoopbackListener, ConnectionsBeyondTheCapWaitUntilOneCloses)
{
    EchoServer server;
    server.listener.setMaximumConnections(2);
    auto first = std::make_unique<Client>(server.port);
    Client second(server.port);
    ASSERT_TRUE(waitUntil([&] { return server.listener.openConnections() == 2; }));

    Client third(server.port);
    third.send(simplePost);
    third.settle(200);
    EXPECT_EQ(server.listener.openConnections(), 2);
    EXPECT_TRUE(third.received().isEmpty());

    first.reset();
    ASSERT_TRUE(third.waitClosed());
    EXPECT_EQ(third.status(), 200);
    EXPECT_EQ(server.calls, 1);
}

TEST(LoopbackListener, InvalidAndBusyPortsAreReported)
{
    EchoServer server;
    for (int port : {0, -1, 65536, 100000}) {
        server.start(port);
        EXPECT_EQ(server.lastState, QStringLiteral("端口无效")) << port;
        EXPECT_FALSE(server.listener.isListening());
    }

    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    server.start(other.serverPort());
    ASSERT_TRUE(server.lastState.has_value());
    EXPECT_TRUE(server.lastState->startsWith(QStringLiteral("无法监听端口 %1：").arg(other.serverPort())))
        << server.lastState->toStdString();
    EXPECT_GT(server.lastState->size(), QStringLiteral("无法监听端口 %1：").arg(other.serverPort()).size());
    EXPECT_FALSE(server.listener.isListening());
}

TEST(LoopbackListener, StartingAgainMovesToTheNewPortAndStopKeepsAcceptedConnections)
{
    EchoServer server;
    const int oldPort = server.port;
    Client accepted(oldPort);
    ASSERT_TRUE(waitUntil([&] { return server.listener.openConnections() == 1; }));

    const int newPort = freePort();
    server.start(newPort);
    EXPECT_EQ(server.lastState, std::nullopt);

    Client refused(oldPort);
    EXPECT_FALSE(refused.connected());

    // The connection accepted on the old port still gets its answer.
    accepted.send(simplePost);
    ASSERT_TRUE(accepted.waitClosed());
    EXPECT_EQ(accepted.status(), 200);

    Client fresh(newPort);
    fresh.send(simplePost);
    ASSERT_TRUE(fresh.waitClosed());
    EXPECT_EQ(fresh.status(), 200);

    server.listener.stop();
    EXPECT_FALSE(server.listener.isListening());
    Client afterStop(newPort);
    EXPECT_FALSE(afterStop.connected());
}
