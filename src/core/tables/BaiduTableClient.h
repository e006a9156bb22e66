#pragma once

#include "tables/RecognizedTable.h"
#include "tables/TableResult.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// Recognises the tables in one picture with Baidu's cloud table text recognition
// (version 2): each call first trades the user's API key and secret key for an access
// token (the OAuth 2.0 client-credentials grant), then posts the picture with that token,
// and maps the reply into RecognizedTable values, refusing replies whose cells do not
// form a sound grid. Nothing outlives a call: no token is kept, nothing is retried, no
// redirect is followed (a 3xx comes back as its status), and the picture is sent as it
// is given (preparing it is the caller's work).
//
// The service is reached over HTTPS only; plain HTTP is taken only on the loopback
// interface, where the tests run a server of their own. Keys, the token and the bodies
// never reach the log, and a reply larger than a sound one could be is cut off.
//
// Runs on the event loop of the thread that calls it (the main thread in the program).
class BaiduTableClient {
public:
    // The service's API host.
    static inline const QUrl serviceURL = QUrl(QStringLiteral("https://aip.baidubce.com"));
    static inline const QString tokenPath = QStringLiteral("/oauth/2.0/token");
    static inline const QString tablePath = QStringLiteral("/rest/2.0/ocr/v1/table");
    // The table request's form body may be at most this long (the service's limit).
    static constexpr qsizetype maxRequestBytes = 8 * 1024 * 1024;
    static constexpr int timeoutMilliseconds = 90'000;
    // Replies longer than these are no answer of the service.
    static constexpr qint64 maxTokenReplyBytes = 64 * 1024;
    static constexpr qint64 maxTableReplyBytes = 32 * 1024 * 1024;

    struct Request {
        QByteArray image;
        QString apiKey;
        QString secretKey;
        QUrl service = serviceURL; // scheme, host and port; the paths are fixed
    };
    using Done = std::function<void(const TableResult<QList<RecognizedTable>> &result)>;

    // Starts a recognition and returns at once. `done` runs once, later, on this thread,
    // unless the returned object (a child of `parent`) is deleted first: that cancels
    // whatever request is in flight, and nothing is reported. Errors: missingCredentials
    // (an empty key: nothing is sent; or no token for the keys), imageTooLarge (the body
    // would pass maxRequestBytes: nothing is sent), http, service, invalidResponse,
    // noTables, invalidStructure, connection (no connection, a time-out, a service
    // address we do not send to).
    static QObject *recognize(const Request &request, QObject *parent, Done done);

    // The form encoding of the pairs, ordered by key: unreserved characters as they are,
    // every other UTF-8 byte as %XX (upper case); pairs joined by "&".
    static QByteArray form(const QMap<QString, QString> &pairs);
    // The table request's body for a picture.
    static QByteArray tableForm(const QByteArray &image);
    // The tables of a table reply's body, in reply order.
    static TableResult<QList<RecognizedTable>> tables(const QByteArray &body);
    // Whether requests may go to `service`: HTTPS, or HTTP to a loopback address.
    static bool isAllowedService(const QUrl &service);
};
