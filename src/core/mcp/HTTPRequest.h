#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// One HTTP/1.1 request as the local MCP endpoint receives it.
struct HTTPRequest {
    // The request line's first field exactly as sent (no case folding).
    QString method;
    // The request target exactly as sent, query included.
    QString path;
    // Lower-cased names; values trimmed of spaces and tabs. A later line with the same
    // name replaces an earlier one.
    QHash<QString, QString> headers;
    // Exactly Content-Length bytes; anything received after them is not part of it.
    QByteArray body;

    // The value of a header by its lower-case name; null when absent.
    QString header(const QString &lowerCaseName) const { return headers.value(lowerCaseName); }
    bool hasHeader(const QString &lowerCaseName) const { return headers.contains(lowerCaseName); }

    // Parses everything received so far on one connection. None while the request is
    // incomplete or when its head cannot be parsed.
    static std::optional<HTTPRequest> parse(const QByteArray &bytes);
};
