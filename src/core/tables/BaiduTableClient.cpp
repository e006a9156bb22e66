/*
 * Runs a table recognition as two chained POST requests and turns the second reply into checked
 * tables. recognize() creates a Recognition object, whose start() encodes the picture, checks its
 * size and the address, and asks for a token; tokenArrived() then posts the picture, and tables()
 * decodes the answer. Both requests share send(), which sorts out overlong replies, HTTP statuses
 * and network errors before passing a body on. Each outcome ends in finish(), which reports once
 * and lets the object delete itself.
 */
#include "tables/BaiduTableClient.h"

#include "support/LimitedReplyBody.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcTableOCR, "app.vastel.clipboard.tableocr")

namespace {

using Kind = TableRecognitionError::Kind;
using Tables = QList<RecognizedTable>;

// Plain ASCII ranges, independent of the locale. Bytes of multi-byte UTF-8 characters fall outside
// them whether char is signed or not, and so get escaped.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

void appendEncoded(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : text.toUtf8()) {
        if (isUnreserved(c)) {
            out.append(c);
        } else {
            // Where char is signed, a byte such as 0xC3 would be negative and index outside the
            // digits. Unsigned, it gives C and 3, so "é" (C3 A9) becomes %C3%A9.
            const auto byte = static_cast<unsigned char>(c);
            out.append('%').append(hex[byte >> 4]).append(hex[byte & 0xF]);
        }
    }
}

// A JSON number that is a whole number a 64-bit integer holds, as a decoder of integers
// takes it.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound lies just below 2^63 (about 9.22e18), so the cast below cannot overflow. 3.0 gives
    // 3, while 3.5 gives none.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9.2e18)
        return std::nullopt;
    return qint64(number);
}

// The "words" of each item of an optional list of texts; none when it is not such a list.
std::optional<QStringList> wordsOf(const QJsonObject &table, const QString &key)
{
    QStringList lines;
    // An absent list counts as empty, while a key that is there with null or another type refuses
    // the table.
    if (!table.contains(key))
        return lines;
    const QJsonValue list = table.value(key);
    if (!list.isArray())
        return std::nullopt;
    for (const QJsonValue &item : list.toArray()) {
        const QJsonValue words = item.toObject().value(QStringLiteral("words"));
        if (!item.isObject() || !words.isString())
            return std::nullopt;
        lines.append(words.toString());
    }
    return lines;
}

// Positions as the reply gives them, ends exclusive. They stay 64 bits wide until tables() has
// checked their range, since narrowing first could turn a huge value into a plausible one.
struct ReplyCell {
    QString words;
    qint64 rowStart, rowEnd, columnStart, columnEnd;
};

struct ReplyTable {
    QList<ReplyCell> body;
    QStringList header;
    QStringList footer;
};

// Checks only presence and types; whether the positions make sense is left to tables(). One
// malformed cell refuses the whole table, so no cell is dropped silently.
std::optional<ReplyTable> decodeTable(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject table = value.toObject();
    const QJsonValue body = table.value(QStringLiteral("body"));
    if (!body.isArray())
        return std::nullopt;
    ReplyTable decoded;
    for (const QJsonValue &item : body.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonObject cell = item.toObject();
        const QJsonValue words = cell.value(QStringLiteral("words"));
        const std::optional<qint64> rowStart = wholeNumber(cell.value(QStringLiteral("row_start")));
        const std::optional<qint64> rowEnd = wholeNumber(cell.value(QStringLiteral("row_end")));
        const std::optional<qint64> columnStart = wholeNumber(cell.value(QStringLiteral("col_start")));
        const std::optional<qint64> columnEnd = wholeNumber(cell.value(QStringLiteral("col_end")));
        if (!words.isString() || !rowStart || !rowEnd || !columnStart || !columnEnd)
            return std::nullopt;
        decoded.body.append({words.toString(), *rowStart, *rowEnd, *columnStart, *columnEnd});
    }
    const std::optional<QStringList> header = wordsOf(table, QStringLiteral("header"));
    const std::optional<QStringList> footer = wordsOf(table, QStringLiteral("footer"));
    if (!header || !footer)
        return std::nullopt;
    decoded.header = *header;
    decoded.footer = *footer;
    return decoded;
}

// One call: the token request, then the table request, each on a network manager of its
// own (no cache, no cookies kept beyond the call). Deleting it aborts what is in flight.
class Recognition final : public QObject {
public:
    Recognition(BaiduTableClient::Request request, QObject *parent, BaiduTableClient::Done done)
        : QObject(parent)
        , m_request(std::move(request))
        , m_done(std::move(done))
    {
    }

    void start()
    {
        // Refusals in here go through finishLater(), because the caller of recognize() does not
        // have the returned object yet.
        if (m_request.apiKey.isEmpty() || m_request.secretKey.isEmpty())
            return finishLater(TableRecognitionError::of(Kind::missingCredentials));
        // Encoded before the token is asked for, so a picture that is too large fails without any
        // request.
        m_tableBody = BaiduTableClient::tableForm(m_request.image);
        // The image is no longer needed: its encoded copy is what goes.
        m_request.image.clear();
        if (m_tableBody.size() > BaiduTableClient::maxRequestBytes)
            return finishLater(TableRecognitionError::of(Kind::imageTooLarge));
        if (!BaiduTableClient::isAllowedService(m_request.service)) {
            qCWarning(lcTableOCR, "the table recognition service must be reached over HTTPS");
            return finishLater(TableRecognitionError::of(Kind::connection, QStringLiteral("refused address")));
        }
        QUrl tokenURL = m_request.service;
        tokenURL.setPath(BaiduTableClient::tokenPath);
        const QByteArray tokenBody = BaiduTableClient::form({{QStringLiteral("grant_type"), QStringLiteral("client_credentials")},
                                                            {QStringLiteral("client_id"), m_request.apiKey},
                                                            {QStringLiteral("client_secret"), m_request.secretKey}});
        send(tokenURL, tokenBody, BaiduTableClient::maxTokenReplyBytes, [this](const QByteArray &reply) { tokenArrived(reply); });
    }

private:
    // Reached only with a 2xx status; a token request answered with an error status has already
    // ended as an http error. A body that is not JSON yields an empty object and so ends as
    // missingCredentials below.
    void tokenArrived(const QByteArray &reply)
    {
        const QJsonDocument document = QJsonDocument::fromJson(reply);
        const QJsonValue token = document.object().value(QStringLiteral("access_token"));
        if (!document.isObject() || !token.isString() || token.toString().isEmpty())
            return finish(TableRecognitionError::of(Kind::missingCredentials));
        qCInfo(lcTableOCR, "access token received");
        QUrl tableURL = m_request.service;
        tableURL.setPath(BaiduTableClient::tablePath);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("access_token"), token.toString());
        tableURL.setQuery(query);
        // The member gives up its body here, so the object does not hold on to the encoded picture
        // for the rest of the call.
        const QByteArray body = std::exchange(m_tableBody, QByteArray());
        send(tableURL, body, BaiduTableClient::maxTableReplyBytes,
             [this](const QByteArray &reply) { finish(BaiduTableClient::tables(reply)); });
    }

    // Posts a form and calls `then` with the body only for a complete 2xx reply within
    // `replyLimit`; any other outcome finishes the call here.
    void send(const QUrl &url, const QByteArray &body, qint64 replyLimit, std::function<void(const QByteArray &)> then)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        // A redirect comes back as its own status, so a 302 ends as http 302 below. Only the
        // service address in the request has passed isAllowedService(), not one that a redirect
        // names.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // Qt counts this time while no bytes move, so it bounds silence rather than the length of
        // the call, and each of the two requests has its own.
        request.setTransferTimeout(BaiduTableClient::timeoutMilliseconds);
        // Each request on a connection of its own: Qt does not always close a kept-alive
        // connection whose reply was aborted past its limit, and may read the rest of the
        // body off it, so that the service kept sending a gigabyte the call had refused.
        request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
        // And from a network manager of its own: Qt keeps the connection for the next
        // request whatever this one asked, unless the answer says it closes, which a
        // service need not; the table request then went down the connection the service
        // was closing after the token, and failed as unreachable (25 of 6,000 calls to a
        // loopback service beside busy processes).
        QNetworkReply *reply = (new QNetworkAccessManager(this))->post(request, body);
        auto *replyBody = new LimitedReplyBody(reply, replyLimit);
        // With this object as the context, deleting it drops the connection, and a cancelled call
        // never gets here.
        connect(reply, &QNetworkReply::finished, this, [this, reply, replyBody, then = std::move(then)] {
            // The reply is still emitting its signal, so it must not be deleted on the spot.
            reply->deleteLater();
            // Asked before the status and the error, so an overlong reply is an invalidResponse
            // whatever else it carries.
            if (!replyBody->readAvailable()) {
                qCWarning(lcTableOCR, "the table recognition service sent too long a reply");
                return finish(TableRecognitionError::of(Kind::invalidResponse));
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) {
                const int code = status.toInt();
                // The status goes before error(), because Qt also reports 4xx and 5xx answers as
                // network errors; the other way round, a 401 would look like a failed connection.
                if (code < 200 || code > 299) {
                    qCInfo(lcTableOCR, "the table recognition service answered HTTP %d", code);
                    return finish(TableRecognitionError::http(code));
                }
            }
            // Left for here are requests that got no status, such as a time-out before any answer,
            // and 2xx replies that broke off in the body.
            if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
                // errorString() names the address, and with it the token: only the
                // error's number goes to the log.
                qCInfo(lcTableOCR, "the table recognition service could not be reached (network error %d)",
                       int(reply->error()));
                return finish(TableRecognitionError::of(Kind::connection));
            }
            then(replyBody->take());
        });
    }

    // Reports from the event loop, after recognize() has returned. The timer is bound to this
    // object, so deleting it first cancels the report.
    void finishLater(const TableResult<Tables> &result)
    {
        QTimer::singleShot(0, this, [this, result] { finish(result); });
    }

    // Emptying m_done makes a second call do nothing, so the callback runs at most once.
    void finish(const TableResult<Tables> &result)
    {
        if (!m_done)
            return;
        const BaiduTableClient::Done done = std::exchange(m_done, nullptr);
        // The call is over: its connections and whatever they hold go with it.
        deleteLater();
        // Runs last and from a local copy: the callback may delete this object, after which no
        // member may be touched.
        done(result);
    }

    BaiduTableClient::Request m_request;
    BaiduTableClient::Done m_done;
    QByteArray m_tableBody;
};

} // namespace

// The object deletes itself soon after `done` has run, so a caller that keeps the pointer must not
// use it beyond that.
QObject *BaiduTableClient::recognize(const Request &request, QObject *parent, Done done)
{
    auto *recognition = new Recognition(request, parent, std::move(done));
    recognition->start();
    return recognition;
}

// QMap iterates in key order, so equal pairs give equal bytes. For example, a = "1 2" and b = "x"
// give a=1%202&b=x.
QByteArray BaiduTableClient::form(const QMap<QString, QString> &pairs)
{
    QByteArray out;
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
        if (!out.isEmpty())
            out.append('&');
        appendEncoded(out, it.key());
        out.append('=');
        appendEncoded(out, it.value());
    }
    return out;
}

// The "+", "/" and "=" of Base64 are escaped to three bytes each; a bare "+" would be read as a
// space in a form. The body thus grows beyond the usual third: three bytes of 0xFF become "////"
// and then twelve characters. That is why start() measures the finished body.
QByteArray BaiduTableClient::tableForm(const QByteArray &image)
{
    return form({{QStringLiteral("image"), QString::fromLatin1(image.toBase64())},
                 {QStringLiteral("cell_contents"), QStringLiteral("false")}});
}

bool BaiduTableClient::isAllowedService(const QUrl &service)
{
    if (!service.isValid() || service.host().isEmpty())
        return false;
    const QString scheme = service.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // The name is accepted as it stands, without a lookup.
    if (service.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal IP address parses here; any other host name gives a null address and is
    // refused over HTTP, even if it would resolve to this machine.
    const QHostAddress address(service.host());
    return !address.isNull() && address.isLoopback();
}

// Works in stages that decide which error wins: first the shape of the whole reply, then an error
// code of the service, then the lack of tables, then the cells' positions. A reply with both an
// error code and a malformed table list is therefore an invalidResponse.
TableResult<QList<RecognizedTable>> BaiduTableClient::tables(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return TableRecognitionError::of(Kind::invalidResponse);
    const QJsonObject reply = document.object();
    std::optional<qint64> errorCode;
    if (reply.contains(QStringLiteral("error_code"))) {
        errorCode = wholeNumber(reply.value(QStringLiteral("error_code")));
        if (!errorCode)
            return TableRecognitionError::of(Kind::invalidResponse);
    }
    QList<ReplyTable> decoded;
    if (reply.contains(QStringLiteral("tables_result"))) {
        const QJsonValue list = reply.value(QStringLiteral("tables_result"));
        if (!list.isArray())
            return TableRecognitionError::of(Kind::invalidResponse);
        for (const QJsonValue &item : list.toArray()) {
            std::optional<ReplyTable> table = decodeTable(item);
            if (!table)
                return TableRecognitionError::of(Kind::invalidResponse);
            decoded.append(std::move(*table));
        }
    }
    // What counts is that a code is present, not its value.
    if (errorCode)
        return TableRecognitionError::service(*errorCode);
    // A missing list and an empty one both end here.
    if (decoded.isEmpty())
        return TableRecognitionError::of(Kind::noTables);

    QList<RecognizedTable> tables;
    for (const ReplyTable &replyTable : decoded) {
        RecognizedTable table;
        // A cell that is empty, reversed or out of bounds refuses the whole reply, including
        // tables already converted.
        for (const ReplyCell &cell : replyTable.body) {
            // The reply's ends are exclusive.
            if (cell.rowStart < 0 || cell.rowStart >= cell.rowEnd || cell.rowEnd > RecognizedTable::maxRowIndex + 1
                || cell.columnStart < 0 || cell.columnStart >= cell.columnEnd
                || cell.columnEnd > RecognizedTable::maxColumnIndex + 1)
                return TableRecognitionError::of(Kind::invalidStructure);
            // RecognizedTable takes inclusive ends: row_start 0 with row_end 2 becomes rows 0 to
            // 1. The bounds checked above also keep the narrowing to int from losing anything.
            table.cells.append({cell.words, {int(cell.rowStart), int(cell.rowEnd - 1)},
                                {int(cell.columnStart), int(cell.columnEnd - 1)}});
        }
        table.header = replyTable.header;
        table.footer = replyTable.footer;
        // The worksheet is built only to learn whether the cells fit together; its error is passed
        // on, and the sheet itself is dropped.
        const TableResult<RecognizedTable::Worksheet> sheet = table.worksheet();
        if (!sheet.ok())
            return sheet.error();
        tables.append(std::move(table));
    }
    return tables;
}
