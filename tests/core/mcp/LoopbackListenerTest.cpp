#include "mcp/HTTPRequestParser.h"
#include "mcp/LoopbackListener.h"
#include "LoopbackTestClient.h"

#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

TEST(LoopbackListener, ClosesWithoutAnswerWhenPeerLeaves)
{
    EchoServer server;
    Client client(server.port);
    client.send("POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n");
    ASSERT_TRUE(waitUntil([&] { return server.listener.openConnections() == 1; }));
    client.close();
    EXPECT_TRUE(waitUntil([&] { return server.listener.openConnections() == 0; }));
    EXPECT_EQ(server.calls, 0);
}

// The client is still sending when the answer is decided: it reads the status instead of
// a reset, whatever it sends after, and the connection goes once the client closes.
TEST(LoopbackListener, RequestsOverTheLimitAreTold413Or431WhileTheyAreStillSending)
{
    const qsizetype limit = HTTPRequestParser::maximumRequestBytes;
    const struct {
        const char *name;
        QByteArray bytes;
        int status;
    } cases[] = {
        {"body declared over the limit, then sent", "POST /mcp HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n" + QByteArray(5'000'000, 'b'),
         413},
        {"body that alone fills the limit", "POST /mcp HTTP/1.1\r\nContent-Length: " + QByteArray::number(limit) + "\r\n\r\n"
                                                + QByteArray(limit, 'b'),
         413},
        {"head that never ends", "POST /mcp HTTP/1.1\r\nX-Padding: " + QByteArray(limit + 500'000, 'h'), 431},
    };
    EchoServer server;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Client client(server.port);
        client.send(c.bytes);
        ASSERT_TRUE(waitUntil([&] { return client.received().contains("\r\n\r\n"); }));
        EXPECT_EQ(client.status(), c.status);
        EXPECT_TRUE(client.received().contains("Connection: close\r\n"));
        EXPECT_EQ(client.body(), "");
        client.close();
        EXPECT_TRUE(waitUntil([&] { return server.listener.openConnections() == 0; }));
    }
    EXPECT_EQ(server.calls, 0);
}

TEST(LoopbackListener, TheDeadlineCountsFromAcceptanceNotFromTheLastByte)
{
    EchoServer server;
    server.listener.setRequestDeadline(std::chrono::milliseconds(400));
    Client silent(server.port);
    Client dripping(server.port);
    QElapsedTimer clock;
    clock.start();
    dripping.send("POST /mcp HTTP/1.1\r\n");
    // A byte every 50 ms would keep an idle timer from ever firing.
    while (!dripping.closed() && clock.elapsed() < 3000) {
        dripping.send("X");
        dripping.settle(50);
    }
    EXPECT_TRUE(dripping.closed());
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(silent.waitClosed(3000));
    EXPECT_TRUE(silent.received().isEmpty());
    EXPECT_TRUE(dripping.received().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return server.listener.openConnections() == 0; }));
    EXPECT_EQ(server.calls, 0);
}

TEST(LoopbackListener, ANewConnectionDisplacesTheOldestStillSendingItsRequestWithA503)
{
    EchoServer server;
    server.listener.setMaximumConnections(2);
    server.listener.setDisplacementGrace(std::chrono::milliseconds(0));
    Client oldest(server.port);
    oldest.send("POST /mcp HTTP/1.1\r\n");
    Client older(server.port);
    older.send("POST /mcp HTTP/1.1\r\n");
    ASSERT_TRUE(waitUntil([&] { return server.listener.openConnections() == 2; }));

    Client fresh(server.port);
    fresh.send(simplePost);
    ASSERT_TRUE(fresh.waitClosed());
    EXPECT_EQ(fresh.status(), 200);
    // Told to come back rather than cut off.
    ASSERT_TRUE(oldest.waitClosed());
    EXPECT_EQ(oldest.status(), 503);
    EXPECT_TRUE(oldest.received().contains("\r\nRetry-After: 1\r\n")) << oldest.received().toStdString();
    EXPECT_FALSE(older.closed());
    EXPECT_EQ(server.listener.openConnections(), 1);
    EXPECT_EQ(server.calls, 1);
}

// The displaced client is still sending its head when it is refused; it reads only once
// it has sent the rest. Closed outright, the connection would be reset by those late
// bytes and the 503 lost with it.
TEST(LoopbackListener, ADisplacedClientStillSendingReadsThe503)
{
    EchoServer server;
    server.listener.setMaximumConnections(1);
    server.listener.setDisplacementGrace(std::chrono::milliseconds(0));
    const int slow = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(slow, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(server.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const QByteArray head = "POST /mcp HTTP/1.1\r\n";
    ASSERT_EQ(::send(slow, head.constData(), size_t(head.size()), 0), head.size());
    ASSERT_TRUE(waitUntil([&] { return server.listener.openConnections() == 1; }));

    Client fresh(server.port);
    fresh.send(simplePost);
    ASSERT_TRUE(fresh.waitClosed());
    EXPECT_EQ(fresh.status(), 200);
    fresh.settle(200);

    const QByteArray rest = "X-Padding: " + QByteArray(64 * 1024, 'p') + "\r\n";
    ::send(slow, rest.constData(), size_t(rest.size()), MSG_NOSIGNAL);
    fresh.settle(300);
    QByteArray received;
    char buffer[4096];
    timeval wait{5, 0};
    ::setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    for (;;) {
        const ssize_t n = ::recv(slow, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    ::close(slow);
    EXPECT_TRUE(received.startsWith("HTTP/1.1 503")) << received.left(200).toStdString();
    EXPECT_TRUE(received.contains("\r\nRetry-After: 1\r\n"));
}

namespace {
// Clients that connect and send their whole request without turning the event loop, so
// that the listener finds them all at once, their requests already in the kernel's
// buffers, the way many clients arriving together look to it.
struct Crowd {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    std::vector<QByteArray> received;

    Crowd(int port, int size, const QByteArray &request)
    {
        for (int i = 0; i < size; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, quint16(port));
            EXPECT_TRUE(socket->waitForConnected(2000));
            socket->write(request);
            EXPECT_TRUE(socket->waitForBytesWritten(2000));
            sockets.push_back(std::move(socket));
        }
        received.resize(sockets.size());
    }

    // Takes what arrives until every connection is closed.
    bool waitAllClosed(int timeoutMs = 10000)
    {
        return waitUntil([&] {
            bool all = true;
            for (size_t i = 0; i < sockets.size(); ++i) {
                received[i] += sockets[i]->readAll();
                all = all && sockets[i]->state() == QAbstractSocket::UnconnectedState;
            }
            return all;
        }, timeoutMs);
    }
    int answered(int status) const
    {
        const QByteArray line = "HTTP/1.1 " + QByteArray::number(status) + ' ';
        return int(std::count_if(received.begin(), received.end(), [&](const QByteArray &r) { return r.startsWith(line); }));
    }
};
} // namespace

TEST(LoopbackListener, EveryRequestOfACrowdBeyondTheLimitIsAnswered)
{
    // With the grace, a crowd's connections wait for each other's places; without it,
    // each one's request is read before it could be displaced.
    for (const auto grace : {LoopbackListener::defaultDisplacementGrace, std::chrono::milliseconds(0)}) {
        EchoServer server;
        server.listener.setMaximumConnections(3);
        server.listener.setDisplacementGrace(grace);
        Crowd crowd(server.port, 12, simplePost);
        ASSERT_TRUE(crowd.waitAllClosed()) << grace.count();
        EXPECT_EQ(crowd.answered(200), 12) << grace.count();
        EXPECT_EQ(server.calls, 12) << grace.count();
        for (const QByteArray &answer : crowd.received)
            EXPECT_EQ(answer.mid(answer.indexOf("\r\n\r\n") + 4), "POST {}");
    }
}

TEST(LoopbackListener, ACrowdAndSlowConnectionsTogether)
{
    // Slow connections fill every place; the crowd behind them is answered once they
    // have had their grace, and those that lose their place are told 503.
    EchoServer server;
    server.listener.setMaximumConnections(3);
    server.listener.setDisplacementGrace(std::chrono::milliseconds(200));
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<Client>(server.port));
        slow.back()->send("POST /mcp HTTP/1.1\r\nX-Slow: ");
    }
    ASSERT_TRUE(waitUntil([&] { return server.listener.openConnections() == 3; }));
    Crowd crowd(server.port, 8, simplePost);
    ASSERT_TRUE(crowd.waitAllClosed());
    EXPECT_EQ(crowd.answered(200), 8);
    // The first newcomer needs a place; later ones may find one freed by the crowd.
    ASSERT_TRUE(slow.front()->waitClosed());
    for (const auto &client : slow) {
        client->settle(10);
        if (client->closed())
            EXPECT_EQ(client->status(), 503);
        else
            EXPECT_TRUE(client->received().isEmpty());
    }
    EXPECT_EQ(server.calls, 8);
}

namespace {
// A listener whose every answer is `size` bytes, more than the sockets can buffer. It
// lives on the heap, since a retired listener deletes itself.
struct BigAnswerServer {
    explicit BigAnswerServer(qsizetype size)
        : listener(new LoopbackListener([size](const HTTPRequest &) { return HTTPResponse{200, QByteArray(size, 'x'), {}}; }))
    {
        listener->start(port, [](const std::optional<QString> &) {});
    }
    ~BigAnswerServer() { delete listener.data(); }
    int port = freePort();
    QPointer<LoopbackListener> listener;
};
constexpr qsizetype bigAnswer = 16 * 1024 * 1024;
} // namespace

TEST(LoopbackListener, ConnectionsTakingTheirResponseAreNeverDisplaced)
{
    BigAnswerServer server(bigAnswer);
    server.listener->setMaximumConnections(1);
    LoopbackTest::SlowReader reader(server.port, simplePost);
    ASSERT_TRUE(reader.waitForAnswer());

    // The next connection waits for the response to be taken, then is answered.
    LoopbackTest::SlowReader next(server.port, simplePost);
    EXPECT_FALSE(next.waitForAnswer(200));
    EXPECT_FALSE(reader.closed());
    ASSERT_TRUE(reader.readToEnd());
    EXPECT_TRUE(reader.complete());
    ASSERT_TRUE(next.readToEnd());
    EXPECT_TRUE(next.complete());
}

TEST(LoopbackListener, RetiringLetsResponsesFinishAndClosesTheRest)
{
    BigAnswerServer server(bigAnswer);
    LoopbackTest::SlowReader reader(server.port, simplePost);
    ASSERT_TRUE(reader.waitForAnswer());
    Client halfway(server.port);
    halfway.send("POST /mcp HTTP/1.1\r\n");
    ASSERT_TRUE(waitUntil([&] { return server.listener->openConnections() == 2; }));

    server.listener->retire();
    EXPECT_FALSE(Client(server.port).connected());
    EXPECT_TRUE(halfway.waitClosed());
    EXPECT_TRUE(halfway.received().isEmpty());
    ASSERT_TRUE(reader.readToEnd());
    EXPECT_TRUE(reader.complete()) << reader.received().size();
    // The listener goes once its last response has been taken.
    EXPECT_TRUE(waitUntil([&] { return server.listener.isNull(); }));
}

TEST(LoopbackListener, ARetiredResponseNotTakenEndsAtItsDeadline)
{
    BigAnswerServer server(bigAnswer);
    server.listener->setRequestDeadline(std::chrono::milliseconds(300));
    LoopbackTest::SlowReader stalled(server.port, simplePost);
    ASSERT_TRUE(stalled.waitForAnswer());
    server.listener->retire();
    EXPECT_TRUE(waitUntil([&] { return server.listener.isNull(); }, 3000));

    // With nothing left to finish, it goes at once.
    auto *idle = new LoopbackListener([](const HTTPRequest &) { return HTTPResponse{}; });
    QPointer<LoopbackListener> watchIdle(idle);
    idle->retire();
    EXPECT_TRUE(waitUntil([&] { return watchIdle.isNull(); }));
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
