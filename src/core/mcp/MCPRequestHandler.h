#pragma once

#include "mcp/HTTPRequest.h"
#include "mcp/HTTPResponse.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// The protocol layer of the local MCP endpoint: guards one HTTP request (host, origin,
// path, bearer token, method), reads one JSON-RPC 2.0 message from its body and answers
// "initialize", "ping", "tools/list" and "tools/call". Keeps no state between requests.
class MCPRequestHandler {
public:
    struct Services {
        // Whether a bearer token belongs to a registered client; asked afresh for every
        // request and never with an empty token.
        std::function<bool(const QString &token)> isAuthorized;
        // The tool descriptors for "tools/list".
        std::function<QJsonArray()> tools;
        // The result object of "tools/call" for a tool name and its arguments.
        std::function<QJsonObject(const QString &name, const QJsonObject &arguments)> callTool;
    };

    // Newest first; the first one is the answer to a version the server does not know.
    static const QStringList &supportedProtocolVersions();

    static HTTPResponse respond(const HTTPRequest &request, const Services &services);
};
