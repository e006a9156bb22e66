/*
 * Feeds hand-built HTTP requests to MCPRequestHandler::respond and checks the status, headers and
 * JSON-RPC reply. post() builds a request that passes the checks, and a test changes just the part
 * it is about. Spy supplies the three services the handler calls back into and records what
 * reached them, so a test can see which token was checked and which tool was called with what.
 * Refusals are told apart by HTTP status, while an unknown JSON-RPC method still answers with
 * status 200 and an error object.
 */
#include "mcp/MCPRequestHandler.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
const QString validToken = QStringLiteral("tok-valid_0123456789");

struct Spy {
    QStringList tokensAsked;
    // A marker that no request here sends, so a tool call with an empty name can be told from no
    // call at all.
    QString calledName = QStringLiteral("<not called>");
    QJsonObject calledArguments;

    // The callbacks capture this, so the Spy has to outlive the services it returns. They stand in
    // the order token check, tool list, tool call.
    MCPRequestHandler::Services services()
    {
        return {
            [this](const QString &token) {
                // Recorded before the comparison, so refused tokens show up as well.
                tokensAsked << token;
                return token == validToken;
            },
            [] { return QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("t")}}}; },
            [this](const QString &name, const QJsonObject &arguments) {
                calledName = name;
                calledArguments = arguments;
                return QJsonObject{{QStringLiteral("called"), name}};
            },
        };
    }
};

HTTPRequest post(const QByteArray &body, QHash<QString, QString> headers = {})
{
    HTTPRequest request{QStringLiteral("POST"), QStringLiteral("/mcp"), {}, body};
    request.headers = {{QStringLiteral("host"), QStringLiteral("127.0.0.1:39817")},
                       {QStringLiteral("authorization"), QStringLiteral("Bearer ") + validToken}};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // A null QString removes a default header, while an empty one is sent as an empty value;
        // the "Origin empty" row relies on that difference. Keys must be in lower case to replace
        // the defaults.
        if (it.value().isNull())
            request.headers.remove(it.key());
        else
            request.headers.insert(it.key(), it.value());
    }
    return request;
}

QJsonObject replyOf(const HTTPResponse &response)
{
    EXPECT_EQ(response.status, 200);
    return QJsonDocument::fromJson(response.body).object();
}

const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
} // namespace

TEST(MCPRequestHandler, GuardsAnswerInOrderWithEmptyBodies)
{
    struct Case {
        const char *name;
        QHash<QString, QString> headers;
        // Empty means the valid default: POST, "/mcp", a ping.
        QString method;
        QString path;
        QByteArray body;
        int status;
        QMap<QString, QString> extra = {};
    };
    const QString absent; // a null value removes the header
    const QMap<QString, QString> bearer{{QStringLiteral("WWW-Authenticate"), QStringLiteral("Bearer")}};
    // Where a request has two faults, the status shows which check comes first: a foreign Origin
    // without a token gives 403, a wrong path with a wrong token 404, and GET without a token 401,
    // not 405. Ports are ignored in Host and Origin, but the Host name and the Bearer scheme are
    // case-sensitive. A message without an id is a notification and gets 202 even when it says
    // initialize.
    const Case cases[] = {
        {"no Host even with a valid token", {{"host", absent}}, {}, {}, {}, 403},
        {"Host localhost with port", {{"host", "localhost:1234"}}, {}, {}, {}, 200},
        {"Host 127.0.0.1 without port", {{"host", "127.0.0.1"}}, {}, {}, {}, 200},
        {"Host in capitals", {{"host", "LOCALHOST"}}, {}, {}, {}, 403},
        {"Host of another machine", {{"host", "example.com:39817"}}, {}, {}, {}, 403},
        {"Host that only starts like loopback", {{"host", "127.0.0.1.example.com"}}, {}, {}, {}, 403},
        {"Origin of another host before the token", {{"origin", "http://evil.example"}, {"authorization", absent}}, {}, {}, {}, 403},
        {"Origin on loopback passes", {{"origin", "http://localhost:3000"}}, {}, {}, {}, 200},
        {"Origin on 127.0.0.1 over https passes", {{"origin", "https://127.0.0.1"}}, {}, {}, {}, 200},
        // A browser sends these from pages that are not ours; none names a loopback host.
        {"Origin null", {{"origin", "null"}}, {}, {}, {}, 403},
        {"Origin of a file page", {{"origin", "file://"}}, {}, {}, {}, 403},
        {"Origin empty", {{"origin", ""}}, {}, {}, {}, 403},
        {"Origin without a host", {{"origin", "http://"}}, {}, {}, {}, 403},
        {"Origin that is no URL", {{"origin", "localhost"}}, {}, {}, {}, 403},
        {"Origin of another scheme on loopback", {{"origin", "chrome-extension://localhost"}}, {}, {}, {}, 403},
        {"Origin with loopback as its user name", {{"origin", "http://localhost@evil.example"}}, {}, {}, {}, 403},
        {"Origin that only starts like loopback", {{"origin", "http://localhost.evil.example"}}, {}, {}, {}, 403},
        {"wrong path before a wrong token", {{"authorization", "Bearer nope"}}, {}, "/other", {}, 404},
        {"path with a trailing slash", {}, {}, "/mcp/", {}, 404},
        {"path with a query", {}, {}, "/mcp?session=1", {}, 200},
        {"no Authorization", {{"authorization", absent}}, {}, {}, {}, 401, bearer},
        {"scheme in lower case", {{"authorization", "bearer " + validToken}}, {}, {}, {}, 401, bearer},
        {"unknown token", {{"authorization", "Bearer nope"}}, {}, {}, {}, 401, bearer},
        {"token with a trailing space", {{"authorization", "Bearer " + validToken + " x"}}, {}, {}, {}, 401, bearer},
        {"GET with a valid token", {}, "GET", {}, {}, 405, {{"Allow", "POST"}}},
        {"GET without a token", {{"authorization", absent}}, "GET", {}, {}, 401, bearer},
        {"post in lower case", {}, "post", {}, {}, 405, {{"Allow", "POST"}}},
        {"body not JSON", {}, {}, {}, "{nope", 400},
        {"body a batch array", {}, {}, {}, "[" + ping + "]", 400},
        {"method not a string", {}, {}, {}, R"({"id":1,"method":7})", 400},
        {"method missing", {}, {}, {}, R"({"id":1})", 400},
        {"notification, even initialize", {}, {}, {}, R"({"jsonrpc":"2.0","method":"initialize"})", 202},
        {"notification of an unknown method", {}, {}, {}, R"({"method":"notifications/initialized"})", 202},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Spy spy;
        HTTPRequest request = post(c.body.isEmpty() ? ping : c.body, c.headers);
        if (!c.method.isEmpty())
            request.method = c.method;
        if (!c.path.isEmpty())
            request.path = c.path;
        const HTTPResponse response = MCPRequestHandler::respond(request, spy.services());
        EXPECT_EQ(response.status, c.status);
        // An exact comparison, so rows without extra also state that the response carries no
        // headers, the 200 ones included.
        EXPECT_EQ(response.headers, c.extra);
        if (c.status != 200) {
            EXPECT_TRUE(response.body.isEmpty());
        }
    }
}

TEST(MCPRequestHandler, EmptyTokenNeverAuthorises)
{
    // Even a check that would accept anything is never asked about an empty token.
    MCPRequestHandler::Services anything{[](const QString &) { return true; }, {}, {}};
    // Two ways of sending no token: the scheme followed by a space and nothing, and the scheme
    // alone. Both must give 401 although the check would say yes.
    for (const QString &authorization : {QStringLiteral("Bearer "), QStringLiteral("Bearer")}) {
        const HTTPResponse response = MCPRequestHandler::respond(post(ping, {{"authorization", authorization}}), anything);
        EXPECT_EQ(response.status, 401) << authorization.toStdString();
    }
    // The counterpart: a real token is asked about exactly once, with the "Bearer " prefix already
    // removed.
    Spy spy;
    MCPRequestHandler::respond(post(ping), spy.services());
    EXPECT_EQ(spy.tokensAsked, QStringList{validToken});
}

TEST(MCPRequestHandler, InitializeNegotiatesTheProtocolVersion)
{
    struct Case { QByteArray params; QString expected; };
    // The first two versions come back as asked. An unknown one, one that is a number, a missing
    // one and params that are no object fall back to 2025-06-18 instead of failing.
    const Case cases[] = {
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2099-01-01"})", "2025-06-18"},
        {R"({"protocolVersion":20241105})", "2025-06-18"},
        {R"({})", "2025-06-18"},
        {R"("not an object")", "2025-06-18"},
    };
    for (const Case &c : cases) {
        Spy spy;
        const QJsonObject reply = replyOf(MCPRequestHandler::respond(
            post(R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":)" + c.params + "}"), spy.services()));
        EXPECT_EQ(reply.value("jsonrpc"), "2.0");
        EXPECT_EQ(reply.value("id"), "init");
        const QJsonObject result = reply.value("result").toObject();
        EXPECT_EQ(result.value("protocolVersion").toString(), c.expected) << c.params.toStdString();
        EXPECT_EQ(result.value("capabilities").toObject(), (QJsonObject{{"tools", QJsonObject()}}));
        EXPECT_EQ(result.value("serverInfo").toObject(), (QJsonObject{{"name", "vastel"}, {"version", "1.0"}}));
    }
}

TEST(MCPRequestHandler, RepliesCarryTheRequestIdAndDispatchByMethod)
{
    Spy spy;
    // An id that is present but null still makes this a request, so it gets a 200 reply with the
    // null id copied, not the 202 of a notification. The missing jsonrpc member does not matter
    // either.
    QJsonObject reply = replyOf(MCPRequestHandler::respond(post(R"({"id":null,"method":"ping"})"), spy.services()));
    EXPECT_TRUE(reply.contains("id"));
    EXPECT_TRUE(reply.value("id").isNull());
    EXPECT_EQ(reply.value("result").toObject(), QJsonObject());

    reply = replyOf(MCPRequestHandler::respond(post(R"({"id":7,"method":"tools/list"})"), spy.services()));
    EXPECT_EQ(reply.value("id").toInt(), 7);
    EXPECT_EQ(reply.value("result").toObject().value("tools").toArray().size(), 1);

    // With no name and an array for arguments, the tool service is still called, with an empty
    // name and an empty object. That calledName no longer holds its marker proves the call took
    // place.
    reply = replyOf(MCPRequestHandler::respond(post(R"({"id":8,"method":"tools/call","params":{"arguments":[1]}})"),
                                               spy.services()));
    EXPECT_EQ(spy.calledName, QString());
    EXPECT_EQ(spy.calledArguments, QJsonObject());
    EXPECT_EQ(reply.value("result").toObject().value("called").toString(), QString());

    replyOf(MCPRequestHandler::respond(
        post(R"({"id":9,"method":"tools/call","params":{"name":"get_clip","arguments":{"id":"x"}}})"), spy.services()));
    EXPECT_EQ(spy.calledName, "get_clip");
    EXPECT_EQ(spy.calledArguments, (QJsonObject{{"id", "x"}}));

    // Method names are matched exactly, case included. replyOf() expects status 200, so an unknown
    // method is a JSON-RPC error inside an ordinary HTTP answer.
    for (const char *method : {"resources/list", "Ping", "tools/List"}) {
        reply = replyOf(MCPRequestHandler::respond(
            post(QByteArray(R"({"id":"m","method":")") + method + R"("})"), spy.services()));
        EXPECT_FALSE(reply.contains("result")) << method;
        EXPECT_EQ(reply.value("error").toObject(),
                  (QJsonObject{{"code", -32601}, {"message", "Method not found"}})) << method;
    }
}
