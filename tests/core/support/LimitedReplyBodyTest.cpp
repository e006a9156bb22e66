// A reply's body read as it arrives, against a real HTTP peer on the loopback interface
// (tests/support/fake_chat_server.py), which counts the bytes it handed to the connection.
#include "support/LimitedReplyBody.h"
#include "FakeChatServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

constexpr qint64 limit = 8 * 1024 * 1024;
constexpr qint64 gigabyte = 1000 * 1000 * 1000;

QJsonObject longReply(qint64 bytes, bool chunked, int status = 200)
{
    return QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("chat"), QJsonObject{}},
                       {QStringLiteral("contentBytes"), double(bytes)}, {QStringLiteral("chunked"), chunked}};
}

QJsonObject text(const QByteArray &body, bool chunked)
{
    return QJsonObject{{QStringLiteral("body"), QString::fromLatin1(body)}, {QStringLiteral("chunked"), chunked}};
}

// What the server recorded of how its answer went: {"sent"|"closed": index, "bytes": n}.
std::optional<QJsonObject> ending(const FakeChatServer &server)
{
    for (const QJsonObject &record : server.records()) {
        if (record.contains(QLatin1String("sent")) || record.contains(QLatin1String("closed")))
            return record;
    }
    return std::nullopt;
}

} // namespace

TEST(LimitedReplyBody, KeepsAtMostTheLimitAndEndsTheTransferOnceItIsPassed)
{
    const struct {
        const char *name;
        QJsonObject answer;
        bool passes;
        qint64 kept; // bytes handed over when it does not pass
        bool discarding = false;
    } cases[] = {
        // A gigabyte without a length: cut off after the limit, the connection closed.
        {"unannounced gigabyte", longReply(gigabyte, true), true, 0},
        // Announced: refused from the headers, before the body is read.
        {"announced gigabyte", longReply(gigabyte, false), true, 0},
        // A refusal's endless body is counted, not kept, and cut off all the same.
        {"refusal dropped as it comes", longReply(gigabyte, true, 500), true, 0, true},
        {"exactly the limit, unannounced", text(QByteArray(limit, 'a'), true), false, limit},
        {"exactly the limit, announced", text(QByteArray(limit, 'a'), false), false, limit},
        {"one byte over", text(QByteArray(limit + 1, 'a'), true), true, 0},
        {"empty", text(QByteArray(), false), false, 0},
    };
    for (const auto &c : cases) {
        FakeChatServer server({c.answer});
        ASSERT_TRUE(server.isRunning()) << c.name;
        QNetworkAccessManager network;
        // A request with a body, as the program's clients send: Qt starts it later than
        // a GET, which once kept Qt's network thread from hearing of the limit.
        QNetworkRequest request{QUrl(server.baseURL())};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network.post(request, QByteArrayLiteral("{}"));
        auto *body = new LimitedReplyBody(reply, limit);
        if (c.discarding)
            body->discard();
        int signalled = 0;
        bool finished = false;
        QByteArray kept;
        QObject::connect(body, &LimitedReplyBody::limitPassed, [&] {
            ++signalled;
            // Emitted before the reply ends.
            EXPECT_FALSE(reply->isFinished()) << c.name;
        });
        QObject::connect(reply, &QNetworkReply::finished, [&] {
            finished = true;
            if (body->readAvailable())
                kept = body->take();
        });
        ASSERT_TRUE(FakeChatServer::waitFor([&] { return finished; }, 60000)) << c.name;
        EXPECT_EQ(signalled, c.passes ? 1 : 0) << c.name;
        EXPECT_EQ(body->hasPassedLimit(), c.passes) << c.name;
        EXPECT_LE(body->received(), limit + LimitedReplyBody::readAhead) << c.name;
        if (c.passes) {
            EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError) << c.name;
            EXPECT_TRUE(kept.isEmpty()) << c.name;
        }
        if (c.passes && c.answer.contains(QLatin1String("contentBytes"))) {
            // The peer saw the connection close long before it had sent everything: a
            // limit's worth and what the connection's buffers hold, not a gigabyte.
            std::optional<QJsonObject> end;
            ASSERT_TRUE(FakeChatServer::waitFor([&] { return (end = ending(server)).has_value(); }, 30000)) << c.name;
            EXPECT_TRUE(end->contains(QLatin1String("closed"))) << c.name << ": the peer sent everything";
            EXPECT_LT(end->value(QLatin1String("bytes")).toDouble(), 64.0 * 1024 * 1024) << c.name;
        }
        if (!c.passes) {
            EXPECT_EQ(reply->error(), QNetworkReply::NoError) << c.name;
            EXPECT_EQ(kept, QByteArray(c.kept, 'a')) << c.name;
        }
        delete reply;
    }
}
