/*
 * Turns a response into the bytes written to the socket. data() puts the status line first, with
 * its text from reasonPhrase(), then the fixed headers, the extra ones in QMap's key order, an
 * empty line and the body. Statuses without a phrase of their own get "Error".
 */
#include "mcp/HTTPResponse.h"

QByteArray HTTPResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 202: return QByteArrayLiteral("Accepted");
    case 400: return QByteArrayLiteral("Bad Request");
    case 401: return QByteArrayLiteral("Unauthorized");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 413: return QByteArrayLiteral("Content Too Large");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    case 503: return QByteArrayLiteral("Service Unavailable");
    default: return QByteArrayLiteral("Error");
    }
}

QByteArray HTTPResponse::data() const
{
    QByteArray out;
    // Room for the head is an estimate; a longer one only makes the array grow.
    out.reserve(160 + body.size());
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    if (!body.isEmpty())
        out += "Content-Type: application/json\r\n";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        out += it.key().toUtf8() + ": " + it.value().toUtf8() + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}
