#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// One HTTP/1.1 response of the local MCP endpoint. Every response closes its connection.
struct HTTPResponse {
    int status = 200;
    QByteArray body;
    // Extra headers only: Content-Length, Connection and Content-Type are added when
    // the response is serialised.
    QMap<QString, QString> headers;

    // The status line, the headers, an empty line and the body.
    QByteArray data() const;

    static QByteArray reasonPhrase(int status);
};
