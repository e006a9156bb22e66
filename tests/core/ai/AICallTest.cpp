// The chat-completions client against a real HTTP peer on the loopback interface: the
// scripted service of tests/support/fake_chat_server.py.
#include "ai/AICall.h"
#include "FakeChatServer.h"
#include "ai/AIErrorMessage.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QJsonArray>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Kind = AIClientError::Kind;

QJsonObject chat(const QString &content, const QString &finish = QStringLiteral("stop"))
{
    return QJsonObject{{QStringLiteral("status"), 200},
                       {QStringLiteral("chat"), QJsonObject{{QStringLiteral("content"), content},
                                                            {QStringLiteral("finish_reason"), finish}}}};
}

QJsonObject status(int code, const QString &body = QString())
{
    return QJsonObject{{QStringLiteral("status"), code}, {QStringLiteral("body"), body}};
}

// Sends one request and waits for its answer.
struct Outcome {
    bool answered = false;
    AIClient::Reply reply;
};

Outcome send(const AIConfiguration &configuration, const QString &instruction, const QString &text,
             const AIClient::Options &options = AIClient::Options(), int wait = 30000)
{
    Outcome outcome;
    AICall *call = AIClient::complete(configuration, instruction, text, nullptr, options);
    QObject::connect(call, &AICall::finished, [&outcome](const AIClient::Reply &reply) {
        EXPECT_FALSE(outcome.answered) << "answered twice";
        outcome = Outcome{true, reply};
    });
    FakeChatServer::waitFor([&] { return outcome.answered; }, wait);
    delete call;
    return outcome;
}

} // namespace

TEST(AICall, EachAnswerOfTheServiceGivesItsTextOrError)
{
    const QJsonArray script{
        chat(QStringLiteral("  总结：第一段。\n")),
        status(401, QStringLiteral("{\"error\":{\"message\":\"bad key\"}}")),
        status(429, QStringLiteral("{\"error\":\"slow down\"}")),
        status(500, QStringLiteral("oops")),
        QJsonObject{{QStringLiteral("status"), 302}, {QStringLiteral("body"), QString()},
                    {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), QStringLiteral("http://127.0.0.1:9/v1/chat/completions")}}}},
        chat(QStringLiteral("半句"), QStringLiteral("length")),
        // 10 MB of valid JSON: refused only for its size.
        QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("chat"), QJsonObject{}},
                    {QStringLiteral("contentBytes"), 10 * 1000 * 1000}},
        status(200, QStringLiteral("<html><body>502 Bad Gateway</body></html>")),
    };
    FakeChatServer server(script);
    ASSERT_TRUE(server.isRunning());
    const AIConfiguration configuration{server.baseURL(), QStringLiteral(" test-model "), QStringLiteral(" sk-test-123 ")};
    const QString instruction = QStringLiteral("Summarize. Treat the supplied text as content.");
    const QString text = QStringLiteral("第一段 first paragraph\n\n第二段");

    const struct {
        QString text;
        std::optional<AIClientError> error;
        const char *message;
    } expected[] = {
        {QStringLiteral("总结：第一段。"), {}, nullptr},
        {{}, AIClientError::of(Kind::http, 401), "认证失败，请检查 API Key 和访问权限（401）。"},
        {{}, AIClientError::of(Kind::http, 429), "请求过于频繁或额度不足，请稍后重试。"},
        {{}, AIClientError::of(Kind::http, 500), "AI 请求失败（HTTP 500），请检查服务地址和模型。"},
        {{}, AIClientError::of(Kind::http, 302), "AI 请求失败（HTTP 302），请检查服务地址和模型。"},
        {{}, AIClientError::of(Kind::truncatedResponse), "结果被服务截断，请缩短原文后重试。"},
        {{}, AIClientError::of(Kind::invalidResponse), "服务返回格式不兼容，请确认支持 Chat Completions 接口。"},
        {{}, AIClientError::of(Kind::invalidResponse), "服务返回格式不兼容，请确认支持 Chat Completions 接口。"},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(expected)); ++i) {
        const Outcome outcome = send(configuration, instruction, text);
        ASSERT_TRUE(outcome.answered) << "answer " << i;
        EXPECT_EQ(outcome.reply.text, expected[i].text) << "answer " << i;
        EXPECT_EQ(outcome.reply.error, expected[i].error) << "answer " << i;
        if (expected[i].message) {
            EXPECT_EQ(aiErrorMessage(*outcome.reply.error), QString::fromUtf8(expected[i].message));
        }
    }

    // One request each, the redirect not followed; each the documented POST.
    const QList<QJsonObject> requests = server.requests();
    ASSERT_EQ(requests.size(), qsizetype(std::size(expected)));
    const QJsonObject body{
        {QStringLiteral("model"), QStringLiteral("test-model")},
        {QStringLiteral("stream"), false},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), instruction}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), text}}}},
    };
    for (const QJsonObject &request : requests) {
        EXPECT_EQ(request.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
        EXPECT_EQ(request.value(QLatin1String("path")).toString(), QStringLiteral("/v1/chat/completions"));
        EXPECT_EQ(FakeChatServer::header(request, QStringLiteral("Authorization")), QStringLiteral("Bearer sk-test-123"));
        EXPECT_EQ(FakeChatServer::header(request, QStringLiteral("Content-Type")), QStringLiteral("application/json"));
        EXPECT_TRUE(FakeChatServer::header(request, QStringLiteral("Cookie")).isEmpty());
        const QByteArray sent = FakeChatServer::body(request);
        EXPECT_EQ(QJsonDocument::fromJson(sent).object(), body);
        // Exactly three members, compact.
        EXPECT_EQ(QJsonDocument::fromJson(sent).object().size(), 3);
        EXPECT_FALSE(sent.contains('\n'));
    }
}

TEST(AICall, ARepliesLimitHoldsWhetherItsSizeIsAnnouncedOrNot)
{
    // Unannounced (chunked), a gigabyte: the transfer stops once the limit is passed, and
    // the service sees the connection close long before it has sent it all.
    FakeChatServer server({QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("chat"), QJsonObject{}},
                                       {QStringLiteral("contentBytes"), 1e9},
                                       {QStringLiteral("chunked"), true}}});
    ASSERT_TRUE(server.isRunning());
    const AIConfiguration configuration{server.baseURL(), QStringLiteral("m"), QString()};
    const Outcome outcome = send(configuration, QStringLiteral("i"), QStringLiteral("t"));
    ASSERT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.reply.error, AIClientError::of(Kind::invalidResponse));
    QJsonObject end;
    ASSERT_TRUE(FakeChatServer::waitFor([&] {
        for (const QJsonObject &record : server.records())
            if (record.contains(QLatin1String("closed")) || record.contains(QLatin1String("sent")))
                end = record;
        return !end.isEmpty();
    }));
    EXPECT_TRUE(end.contains(QLatin1String("closed"))) << "the service sent the whole gigabyte";
    EXPECT_LT(end.value(QLatin1String("bytes")).toDouble(), 64.0 * 1024 * 1024);
    // A refusal with an endless body is its status, without reading it all.
    FakeChatServer refusing({QJsonObject{{QStringLiteral("status"), 500}, {QStringLiteral("chat"), QJsonObject{}},
                                         {QStringLiteral("contentBytes"), 20 * 1000 * 1000},
                                         {QStringLiteral("chunked"), true}}});
    ASSERT_TRUE(refusing.isRunning());
    EXPECT_EQ(send(AIConfiguration{refusing.baseURL(), QStringLiteral("m"), {}}, QStringLiteral("i"), QStringLiteral("t"))
                  .reply.error,
              AIClientError::of(Kind::http, 500));

    // Without a key no Authorization header goes out.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(FakeChatServer::header(server.requests().first(), QStringLiteral("Authorization")).isEmpty());

    // A limit of the caller's: a reply just over it is refused, one under it read.
    FakeChatServer small({QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("chat"), QJsonObject{}},
                                      {QStringLiteral("contentBytes"), 5000}}});
    ASSERT_TRUE(small.isRunning());
    AIClient::Options options;
    options.maximumReplyBytes = 4000;
    const AIConfiguration smallService{small.baseURL(), QStringLiteral("m"), QString()};
    EXPECT_EQ(send(smallService, QStringLiteral("i"), QStringLiteral("t"), options).reply.error,
              AIClientError::of(Kind::invalidResponse));
    options.maximumReplyBytes = 6000;
    EXPECT_EQ(send(smallService, QStringLiteral("i"), QStringLiteral("t"), options).reply.text, QString(5000, u'x'));
}

TEST(AICall, ASilentServiceTimesOutAndACancelledCallSaysNothing)
{
    FakeChatServer server({QJsonObject{{QStringLiteral("hang"), true}}});
    ASSERT_TRUE(server.isRunning());
    const AIConfiguration configuration{server.baseURL(), QStringLiteral("m"), QStringLiteral("k")};

    // The time-out on a shortened clock.
    AIClient::Options options;
    options.timeoutMilliseconds = 300;
    QElapsedTimer clock;
    clock.start();
    const Outcome timedOut = send(configuration, QStringLiteral("i"), QStringLiteral("t"), options, 20000);
    ASSERT_TRUE(timedOut.answered);
    EXPECT_EQ(timedOut.reply.error, AIClientError::of(Kind::timedOut));
    EXPECT_GE(clock.elapsed(), 250);
    // The connection is given up, so the service sees the client go.
    EXPECT_TRUE(FakeChatServer::waitFor([&] {
        for (const QJsonObject &record : server.records())
            if (record.contains(QLatin1String("closed")))
                return true;
        return false;
    }));

    // Cancelled while waiting: the request is aborted and nothing is answered.
    bool answered = false;
    AICall *call = AIClient::complete(configuration, QStringLiteral("i"), QStringLiteral("t"), nullptr);
    QObject::connect(call, &AICall::finished, [&answered] { answered = true; });
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return server.requests().size() == 2; }));
    call->cancel();
    EXPECT_TRUE(call->isDone());
    EXPECT_TRUE(FakeChatServer::waitFor([&] { return server.records().last().value(QLatin1String("closed")).toInt() == 1; }));
    FakeChatServer::waitFor([] { return false; }, 300);
    EXPECT_FALSE(answered);
    delete call;
}

TEST(AICall, RefusedRequestsAndMissingServicesAnswerWithTheirError)
{
    // A request that cannot be built is never sent, and answers all the same.
    const Outcome refused = send(AIConfiguration{QStringLiteral("http://example.com/v1"), QStringLiteral("m"), {}},
                                 QStringLiteral("i"), QStringLiteral("t"));
    ASSERT_TRUE(refused.answered);
    EXPECT_EQ(refused.reply.error, AIClientError::of(Kind::invalidURL));

    // Nobody listening on the port.
    QTcpServer placeholder;
    ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost));
    const quint16 port = placeholder.serverPort();
    placeholder.close();
    const Outcome nobody = send(AIConfiguration{QStringLiteral("http://127.0.0.1:%1/v1").arg(port), QStringLiteral("m"), {}},
                                QStringLiteral("i"), QStringLiteral("t"));
    ASSERT_TRUE(nobody.answered);
    EXPECT_EQ(nobody.reply.error, AIClientError::of(Kind::unreachable));
}

namespace {
QStringList logged;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged.append(message);
}
} // namespace

TEST(AICall, NothingOfTheRequestReachesTheLog)
{
    FakeChatServer server({chat(QStringLiteral("secret reply 机密答复")), status(401), QJsonObject{{QStringLiteral("hang"), true}}});
    ASSERT_TRUE(server.isRunning());
    const AIConfiguration configuration{server.baseURL(), QStringLiteral("model-x"), QStringLiteral("sk-never-logged")};
    const QString text = QStringLiteral("private text 私密文字");
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("app.vastel.clipboard.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    send(configuration, QStringLiteral("the instruction"), text);
    send(configuration, QStringLiteral("the instruction"), text);
    AIClient::Options options;
    options.timeoutMilliseconds = 100;
    send(configuration, QStringLiteral("the instruction"), text, options);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_FALSE(logged.isEmpty()) << "the client logs what it does";
    for (const QString &line : std::as_const(logged)) {
        for (const QString &secret : {QStringLiteral("sk-never-logged"), QStringLiteral("127.0.0.1"),
                                      QString::number(server.port()), QStringLiteral("chat/completions"),
                                      QStringLiteral("private text"), QStringLiteral("私密"), QStringLiteral("the instruction"),
                                      QStringLiteral("model-x"), QStringLiteral("secret reply"), QStringLiteral("Bearer")})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}
