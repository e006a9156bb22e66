/*
 * Feeds the whole buffer to a fresh parser and keeps only a complete result.
 */
#include "mcp/HTTPRequest.h"

#include "mcp/HTTPRequestParser.h"

std::optional<HTTPRequest> HTTPRequest::parse(const QByteArray &bytes)
{
    HTTPRequestParser parser;
    if (parser.append(bytes) != HTTPRequestParser::State::complete)
        return std::nullopt;
    return parser.request();
}
