/*
 * Turns one HTTP request into one HTTP response, speaking JSON-RPC for MCP. respond first runs its
 * checks in a fixed order, each with its own status, then parses the body and picks the reply by
 * method name. Token checks, the tool list and tool calls go through the callbacks in Services.
 * Nothing is remembered between requests, so a client need not send initialize before other
 * methods.
 */
#include "mcp/MCPRequestHandler.h"

#include <QJsonDocument>
#include <QUrl>

namespace {
// The space belongs to the prefix, and the comparison is case-sensitive.
const QString bearerPrefix = QStringLiteral("Bearer ");

bool isLoopbackName(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

HTTPResponse emptyResponse(int status, QMap<QString, QString> headers = {})
{
    return HTTPResponse{status, {}, std::move(headers)};
}

bool hostAllowed(const HTTPRequest &request)
{
    const QStringList pieces = request.header(QStringLiteral("host")).split(u':', Qt::SkipEmptyParts);
    return !pieces.isEmpty() && isLoopbackName(pieces.first());
}

// A page in a browser may send requests here; only pages served from this machine may.
// Any other page, also one that names no host (a sandboxed frame's "null", a file://
// page, an empty or unparsable Origin), is refused: the header comes from a browser.
bool originAllowed(const HTTPRequest &request)
{
    // Programs that are not browsers usually send no Origin; they pass here and still need a
    // token.
    if (!request.hasHeader(QStringLiteral("origin")))
        return true;
    const QUrl origin(request.header(QStringLiteral("origin")), QUrl::StrictMode);
    const QString scheme = origin.scheme();
    return origin.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && isLoopbackName(origin.host());
}

// The query is cut off before comparing, so "/mcp?x=1" is accepted, while "/mcp/" is not.
bool pathAllowed(const HTTPRequest &request)
{
    const QStringList pieces = request.path.split(u'?', Qt::SkipEmptyParts);
    return !pieces.isEmpty() && pieces.first() == QLatin1String("/mcp");
}

// The token is everything after the prefix, passed on unchanged. Without an isAuthorized callback
// everybody is refused.
bool authorized(const HTTPRequest &request, const MCPRequestHandler::Services &services)
{
    const QString authorization = request.header(QStringLiteral("authorization"));
    if (!authorization.startsWith(bearerPrefix))
        return false;
    const QString token = authorization.mid(bearerPrefix.size());
    // An empty token never names a client, whatever the stored list holds.
    if (token.isEmpty() || !services.isAuthorized)
        return false;
    return services.isAuthorized(token);
}

QJsonObject initializeResult(const QJsonObject &params)
{
    const QString requested = params.value(QLatin1String("protocolVersion")).toString();
    const QStringList &supported = MCPRequestHandler::supportedProtocolVersions();
    // A requested version that is in the list is echoed; any other, or none, is answered with the
    // first entry, and the client decides whether to go on.
    return QJsonObject{
        {QStringLiteral("protocolVersion"), supported.contains(requested) ? requested : supported.first()},
        {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
        {QStringLiteral("serverInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("vastel")}, {QStringLiteral("version"), QStringLiteral("1.0")}}},
    };
}
} // namespace

const QStringList &MCPRequestHandler::supportedProtocolVersions()
{
    // Keep the newest first: the first entry is what initialize offers when it does not know the
    // client's version.
    static const QStringList versions{QStringLiteral("2025-06-18"), QStringLiteral("2025-03-26"),
                                      QStringLiteral("2024-11-05")};
    return versions;
}

HTTPResponse MCPRequestHandler::respond(const HTTPRequest &request, const Services &services)
{
    if (!hostAllowed(request) || !originAllowed(request))
        return emptyResponse(403);
    if (!pathAllowed(request))
        return emptyResponse(404);
    // Comes before the method and body checks, so a request without a valid token never has its
    // body parsed.
    if (!authorized(request, services))
        return emptyResponse(401, {{QStringLiteral("WWW-Authenticate"), QStringLiteral("Bearer")}});
    if (request.method != QLatin1String("POST"))
        return emptyResponse(405, {{QStringLiteral("Allow"), QStringLiteral("POST")}});

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    // The body must be one JSON object; an array, the form of a JSON-RPC batch, gets 400.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return emptyResponse(400);
    const QJsonObject message = document.object();
    const QJsonValue methodValue = message.value(QLatin1String("method"));
    if (!methodValue.isString())
        return emptyResponse(400);
    // No id means a notification, which takes no JSON-RPC reply. It ends here whatever its method,
    // so a tools/call without an id runs nothing. An id of null counts as present.
    if (!message.contains(QLatin1String("id")))
        return emptyResponse(202);

    const QString method = methodValue.toString();
    const QJsonValue paramsValue = message.value(QLatin1String("params"));
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject();

    // The id goes back exactly as it came, number or string, so the client can match the reply to
    // its request.
    QJsonObject reply{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                      {QStringLiteral("id"), message.value(QLatin1String("id"))}};
    if (method == QLatin1String("initialize")) {
        reply.insert(QStringLiteral("result"), initializeResult(params));
    } else if (method == QLatin1String("ping")) {
        reply.insert(QStringLiteral("result"), QJsonObject());
    } else if (method == QLatin1String("tools/list")) {
        reply.insert(QStringLiteral("result"),
                     QJsonObject{{QStringLiteral("tools"), services.tools ? services.tools() : QJsonArray()}});
    } else if (method == QLatin1String("tools/call")) {
        const QJsonValue name = params.value(QLatin1String("name"));
        const QJsonValue arguments = params.value(QLatin1String("arguments"));
        // A name that is not a string is passed as empty and arguments that are not an object as
        // an empty object, leaving the callback to report the problem in its result.
        const QJsonObject result = services.callTool
            ? services.callTool(name.isString() ? name.toString() : QString(),
                                arguments.isObject() ? arguments.toObject() : QJsonObject())
            : QJsonObject();
        reply.insert(QStringLiteral("result"), result);
    } else {
        // -32601 is JSON-RPC's code for an unknown method. The HTTP status stays 200, since the
        // HTTP exchange itself succeeded.
        reply.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32601},
                                                          {QStringLiteral("message"), QStringLiteral("Method not found")}});
    }
    return HTTPResponse{200, QJsonDocument(reply).toJson(QJsonDocument::Compact), {}};
}
