// The cloud table-recognition client against a service of the test's own on loopback:
// the two requests byte for byte, the reply mapped into tables, and every failure with
// the error it must give.
#include "FakeChatServer.h"
#include "FakeTableService.h"
#include "LoopbackTestClient.h"
#include "tables/BaiduTableClient.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using Kind = TableRecognitionError::Kind;
using Tables = QList<RecognizedTable>;

// A grid of two rows and three columns, filled by four cells without gaps. "地区" covers both rows
// of column 0 and "2024 销售" covers columns 1 and 2 of row 0, so a mapping that mishandles spans in
// either direction shows up in the expected cells.
const QByteArray tableReply = R"({"log_id": 1, "table_num": 1, "tables_result": [{
    "header": [{"words": "T1"}, {"words": "T2"}],
    "body": [{"words": "地区", "row_start": 0, "row_end": 2, "col_start": 0, "col_end": 1},
             {"words": "2024 销售", "row_start": 0, "row_end": 1, "col_start": 1, "col_end": 3},
             {"words": "Q1", "row_start": 1, "row_end": 2, "col_start": 1, "col_end": 2},
             {"words": "Q2", "row_start": 1, "row_end": 2, "col_start": 2, "col_end": 3}]}]})";

// Turns the callback interface into a plain return value: the optional stays empty until the
// callback fills it. When the wait runs out, the expectation fails and a stand-by error of kind
// failed is returned, so the caller still gets a result it may read.
TableResult<Tables> recognizeWith(const BaiduTableClient::Request &request)
{
    std::optional<TableResult<Tables>> result;
    BaiduTableClient::recognize(request, nullptr, [&result](const TableResult<Tables> &r) { result = r; });
    EXPECT_TRUE(LoopbackTest::waitUntil([&] { return result.has_value(); }, 10000));
    return result.value_or(TableRecognitionError::of(Kind::failed, QStringLiteral("no answer")));
}

// The error of a failed call; none when it succeeded.
std::optional<TableRecognitionError> failure(const TableResult<Tables> &result)
{
    // The branches need a common type, so the error is wrapped in the optional by name; nullopt
    // converts to that, but not to a bare error.
    return result.ok() ? std::nullopt : std::optional<TableRecognitionError>(result.error());
}

// A complete request that tests change one field at a time. The space in the key and the "+", "/"
// and "=" in the secret all have to be escaped in a form, which the check of the token request's
// body relies on.
BaiduTableClient::Request request(const FakeTableService &service, const QByteArray &image = "PNG bytes")
{
    // Filled by position: picture, key, secret, service address. Key and secret are both strings,
    // so swapping them would still compile.
    return {image, QStringLiteral("my key"), QStringLiteral("s+cret/="), service.url()};
}

// Answers by path: the token request succeeds with a fixed token whatever the status argument
// says, and any other request gets the given body and status. A test can thus make the second step
// fail while the first still passes.
FakeTableService::Reply tokenThen(const FakeTableService::Request &r, const QByteArray &table, int status = 200)
{
    if (r.target.startsWith("/oauth/2.0/token"))
        return {200, R"({"access_token": "24.abc-DEF.token", "expires_in": 2592000})", {}};
    return {status, table, {}};
}

} // namespace

// GoogleTest looks PrintTo up by the argument's type, and that lookup does not search the
// anonymous namespace, so the function has to stand outside it.
void PrintTo(const TableRecognitionError &error, std::ostream *os)
{
    *os << "error " << int(error.kind) << " code " << error.code;
}

// The fields are given as grant_type, client_secret, client_id and come out sorted by key. A space
// becomes %20 rather than "+", the characters "~", ".", "_" and "-" stay as they are, and "中" is
// escaped as its three UTF-8 bytes.
TEST(BaiduTableClient, EncodesFormsByKeyWithUnreservedCharactersOnly)
{
    EXPECT_EQ(BaiduTableClient::form({{"grant_type", "client_credentials"}, {"client_secret", "a b+c/d=e~f.g_h-i"},
                                      {"client_id", "中"}}),
              QByteArray("client_id=%E4%B8%AD&client_secret=a%20b%2Bc%2Fd%3De~f.g_h-i&grant_type=client_credentials"));
    // The bytes FB FF are "+/8=" in Base64, so this short picture yields each of the three Base64
    // characters that a form must escape.
    EXPECT_EQ(BaiduTableClient::tableForm(QByteArray("\xfb\xff", 2)), QByteArray("cell_contents=false&image=%2B%2F8%3D"));
}

// Feeds replies straight to the parser, with no service involved. Text that is not JSON and
// missing or mistyped fields give invalidResponse, a readable reply with nothing in it gives
// noTables, and cells whose ranges are empty, too large or overlapping give invalidStructure. An
// error_code decides the outcome even when tables come with it.
TEST(BaiduTableClient, MapsRepliesIntoTablesOrErrors)
{
    const struct Case {
        const char *what;
        QByteArray body;
        // Empty when the reply must be accepted.
        std::optional<TableRecognitionError> error;
    } cases[] = {
        {"not JSON", "<html>", TableRecognitionError::of(Kind::invalidResponse)},
        {"an empty object", "{}", TableRecognitionError::of(Kind::noTables)},
        {"no tables", R"({"tables_result": []})", TableRecognitionError::of(Kind::noTables)},
        {"a table without cells", R"({"tables_result": [{"body": []}]})", TableRecognitionError::of(Kind::noTables)},
        {"an error code, even 0 beside tables",
         R"({"error_code": 0, "tables_result": [{"body": [{"words": "a", "row_start": 0, "row_end": 1, "col_start": 0, "col_end": 1}]}]})",
         TableRecognitionError::service(0)},
        {"the service's own error", R"({"error_code": 17, "error_msg": "Open api daily request limit reached"})",
         TableRecognitionError::service(17)},
        {"a table without body", R"({"tables_result": [{"header": []}]})", TableRecognitionError::of(Kind::invalidResponse)},
        {"a cell without col_end", R"({"tables_result": [{"body": [{"words": "a", "row_start": 0, "row_end": 1, "col_start": 0}]}]})",
         TableRecognitionError::of(Kind::invalidResponse)},
        {"a cell whose words are a number", R"({"tables_result": [{"body": [{"words": 5, "row_start": 0, "row_end": 1, "col_start": 0, "col_end": 1}]}]})",
         TableRecognitionError::of(Kind::invalidResponse)},
        {"an empty row range", R"({"tables_result": [{"body": [{"words": "a", "row_start": 1, "row_end": 1, "col_start": 0, "col_end": 1}]}]})",
         TableRecognitionError::of(Kind::invalidStructure)},
        {"row_end 10000 is the last row", R"({"tables_result": [{"body": [{"words": "a", "row_start": 9999, "row_end": 10000, "col_start": 0, "col_end": 1}]}]})",
         std::nullopt},
        {"col_end 1001", R"({"tables_result": [{"body": [{"words": "a", "row_start": 0, "row_end": 1, "col_start": 0, "col_end": 1001}]}]})",
         TableRecognitionError::of(Kind::invalidStructure)},
        {"overlapping cells", R"({"tables_result": [{"body": [{"words": "a", "row_start": 0, "row_end": 2, "col_start": 0, "col_end": 1},
                                                             {"words": "b", "row_start": 1, "row_end": 2, "col_start": 0, "col_end": 1}]}]})",
         TableRecognitionError::of(Kind::invalidStructure)},
    };
    for (const Case &c : cases) {
        const TableResult<Tables> result = BaiduTableClient::tables(c.body);
        if (c.error) {
            // Stops the test here if the reply was accepted, because the next line reads an error
            // that a successful result does not hold.
            ASSERT_FALSE(result.ok()) << c.what;
            EXPECT_EQ(result.error(), *c.error) << c.what;
        } else {
            EXPECT_TRUE(result.ok()) << c.what;
        }
    }

    // The full reply, checked field by field. For "地区", row_start 0 and row_end 2 become rows 0 to
    // 1, and col_start 0 and col_end 1 become column 0 to 0.
    const TableResult<Tables> tables = BaiduTableClient::tables(tableReply);
    ASSERT_TRUE(tables.ok());
    ASSERT_EQ(tables.value().size(), 1);
    const RecognizedTable &table = tables.value().first();
    EXPECT_EQ(table.header, QStringList({"T1", "T2"}));
    // The reply has no footer at all; that gives an empty list, not an error.
    EXPECT_TRUE(table.footer.isEmpty());
    // The reply's ends are exclusive.
    EXPECT_EQ(table.cells, QList<RecognizedCell>({{"地区", {0, 1}, {0, 0}}, {"2024 销售", {0, 0}, {1, 2}},
                                                 {"Q1", {1, 1}, {1, 1}}, {"Q2", {1, 1}, {2, 2}}}));
}

TEST(BaiduTableClient, SendsTheTokenRequestThenThePictureWithTheToken)
{
    FakeTableService service;
    service.setHandler([](const FakeTableService::Request &r) { return tokenThen(r, tableReply); });
    // These six bytes are "iVBOR//+" in Base64, without padding, so the picture in the table
    // request must arrive with both slashes and the plus escaped.
    const TableResult<Tables> result = recognizeWith(request(service, QByteArray("\x89PNG\xff\xfe", 6)));
    ASSERT_TRUE(result.ok()) << int(result.error().kind);
    EXPECT_EQ(result.value().first().cells.size(), 4);
    // An assertion, since both requests are read by index below.
    ASSERT_EQ(service.requests().size(), 2);
    const FakeTableService::Request &token = service.requests()[0];
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.target, "/oauth/2.0/token");
    EXPECT_EQ(token.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token.body, "client_id=my%20key&client_secret=s%2Bcret%2F%3D&grant_type=client_credentials");
    const FakeTableService::Request &table = service.requests()[1];
    EXPECT_EQ(table.method, "POST");
    // The token from the first answer travels in the query, while the picture goes in the body.
    EXPECT_EQ(table.target, "/rest/2.0/ocr/v1/table?access_token=24.abc-DEF.token");
    EXPECT_EQ(table.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(table.body, "cell_contents=false&image=iVBOR%2F%2F%2B");
}

TEST(BaiduTableClient, SendsEachRequestOnAConnectionOfItsOwnAlsoWhereTheAnswerDoesNotSayItCloses)
{
    // The token's answer does not say the connection closes, and it stays open: one
    // that closes as asked may do so a moment later, and a table request sent down it
    // meets the close.
    FakeTableService service;
    service.keepConnectionsOpen();
    service.setHandler([](const FakeTableService::Request &r) { return tokenThen(r, tableReply); });
    const TableResult<Tables> result = recognizeWith(request(service));
    ASSERT_TRUE(result.ok()) << int(result.error().kind);
    ASSERT_EQ(service.requests().size(), 2);
    for (const FakeTableService::Request &sent : service.requests())
        EXPECT_EQ(sent.header("Connection"), "close") << sent.target.constData();
    // The service left the first connection open, so only the client's own choice can make these
    // two differ.
    EXPECT_NE(service.requests()[0].connection, service.requests()[1].connection);
}

// The request count shows where a call stopped: 1 means that the token step failed and the picture
// was not sent, 2 that the table step failed. The HTTP status is judged before the body: status
// 500 with error_code 110 gives http(500), whereas error_code 216202 under status 200 gives
// service(216202).
TEST(BaiduTableClient, FailsWithTheErrorOfEachWayAServiceCanFail)
{
    const struct Case {
        const char *what;
        // The handlers of the token failures ignore the path and would answer a second request
        // too, so a client that wrongly went on would be caught by the count.
        FakeTableService::Handler handler;
        TableRecognitionError error;
        int requests;
    } cases[] = {
        {"the token refused", [](const auto &) { return FakeTableService::Reply{401, R"({"error": "invalid_client"})", {}}; },
         TableRecognitionError::http(401), 1},
        {"no token in the answer", [](const auto &) { return FakeTableService::Reply{200, R"({"expires_in": 1})", {}}; },
         TableRecognitionError::of(Kind::missingCredentials), 1},
        {"an empty token", [](const auto &) { return FakeTableService::Reply{200, R"({"access_token": ""})", {}}; },
         TableRecognitionError::of(Kind::missingCredentials), 1},
        {"a redirect is not followed",
         [](const auto &) { return FakeTableService::Reply{302, {}, {{"Location", "http://127.0.0.1:9/elsewhere"}}}; },
         TableRecognitionError::http(302), 1},
        {"the table request refused", [](const auto &r) { return tokenThen(r, R"({"error_code": 110})", 500); },
         TableRecognitionError::http(500), 2},
        {"the service's error code", [](const auto &r) { return tokenThen(r, R"({"error_code": 216202, "error_msg": "image size error"})"); },
         TableRecognitionError::service(216202), 2},
        {"a reply longer than any table", [](const auto &r) {
             return tokenThen(r, QByteArray(BaiduTableClient::maxTableReplyBytes + 10, ' '));
         }, TableRecognitionError::of(Kind::invalidResponse), 2},
    };
    for (const Case &c : cases) {
        // A new service for each case, so that the request count starts from zero.
        FakeTableService service;
        service.setHandler(c.handler);
        EXPECT_EQ(failure(recognizeWith(request(service))), c.error) << c.what;
        EXPECT_EQ(service.requests().size(), c.requests) << c.what;
    }
}

TEST(BaiduTableClient, RepliesWithoutALengthAreCutOffAtTheirLimitAndTheServiceStopsSending)
{
    // A gigabyte without a length, as the token reply and as the table reply: each is
    // no answer, and the service sees the connection close long before the end.
    const QJsonObject endless{{QStringLiteral("chat"), QJsonObject{}}, {QStringLiteral("contentBytes"), 1e9},
                              {QStringLiteral("chunked"), true}};
    // A valid token answer, which the second case needs to get as far as the table request.
    const QJsonObject token{{QStringLiteral("json"), QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")}}}};
    const struct {
        const char *what;
        // The answers in the order of the requests they serve.
        QJsonArray script;
        TableRecognitionError error;
        int requests;
    } cases[] = {
        {"an endless token reply", {endless}, TableRecognitionError::of(Kind::invalidResponse), 1},
        {"an endless table reply", {token, endless}, TableRecognitionError::of(Kind::invalidResponse), 2},
    };
    for (const auto &c : cases) {
        FakeChatServer service(c.script);
        ASSERT_TRUE(service.isRunning()) << c.what;
        BaiduTableClient::Request call{"PNG bytes", QStringLiteral("k"), QStringLiteral("s"),
                                       QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.port()))};
        std::optional<TableResult<Tables>> result;
        BaiduTableClient::recognize(call, nullptr, [&result](const TableResult<Tables> &r) { result = r; });
        // Waits longer than recognizeWith does, and asserts, because the result is dereferenced
        // below.
        ASSERT_TRUE(LoopbackTest::waitUntil([&] { return result.has_value(); }, 60000)) << c.what;
        EXPECT_EQ(failure(*result), c.error) << c.what;
        EXPECT_EQ(service.requests().size(), c.requests) << c.what;
        QJsonObject end;
        // Looks for the record of how the last request ended: "closed" if the client hung up,
        // "sent" if the whole body went out. Requests are numbered from 0, so the endless table
        // reply is number 1. The default of -1 keeps a record without the key from passing for
        // request 0.
        ASSERT_TRUE(FakeChatServer::waitFor([&] {
            for (const QJsonObject &record : service.records())
                if (record.value(QLatin1String("closed")).toInt(-1) == c.requests - 1
                    || record.value(QLatin1String("sent")).toInt(-1) == c.requests - 1)
                    end = record;
            return !end.isEmpty();
        })) << c.what;
        EXPECT_TRUE(end.contains(QLatin1String("closed"))) << c.what << ": the service sent the whole gigabyte";
        // 64 MiB is 67,108,864 bytes, less than seven percent of the body on offer.
        EXPECT_LT(end.value(QLatin1String("bytes")).toDouble(), 64.0 * 1024 * 1024) << c.what;
    }
}

// One service counts requests through the whole test. The count reaches 1 with the picture of
// exactly the permitted size and must stay there, which shows that the other calls are refused
// before even a token is asked for.
TEST(BaiduTableClient, RefusesBeforeSendingAnything)
{
    FakeTableService service;
    BaiduTableClient::Request noSecret = request(service);
    noSecret.secretKey.clear();
    EXPECT_EQ(failure(recognizeWith(noSecret)), TableRecognitionError::of(Kind::missingCredentials));

    // The form body may be 8 MiB: Base64 grows by a third and its "=" by three times.
    // An image of zero bytes encodes as "A"s; 3k - 1 of them end in one "=".
    const qsizetype overhead = BaiduTableClient::tableForm(QByteArray()).size();
    // Each 3 bytes of picture become 4 characters, and the single "=" at the end becomes "%3D", 2
    // characters more. With an overhead of 26 and a limit of 8,388,608 this gives (8,388,608 - 26
    // - 2) / 4 = 2,097,145 groups with no remainder.
    const qsizetype quanta = (BaiduTableClient::maxRequestBytes - overhead - 2) / 4;
    const QByteArray exactly(3 * quanta - 1, '\0');
    // Holds only while that division is exact. If the form's fixed fields change length, this
    // fails first and the picture size must be worked out anew.
    ASSERT_EQ(BaiduTableClient::tableForm(exactly).size(), BaiduTableClient::maxRequestBytes);
    // No handler is set, so how the call ends is left open; what counts is that the size was not
    // the reason.
    EXPECT_NE(failure(recognizeWith(request(service, exactly))).value_or(TableRecognitionError{}).kind,
              Kind::imageTooLarge);
    EXPECT_EQ(service.requests().size(), 1); // the token request went
    // One group of three bytes more than before, which makes the form 4 bytes too long.
    const QByteArray over(3 * quanta + 2, '\0');
    ASSERT_GT(BaiduTableClient::tableForm(over).size(), BaiduTableClient::maxRequestBytes);
    EXPECT_EQ(failure(recognizeWith(request(service, over))), TableRecognitionError::of(Kind::imageTooLarge));
    EXPECT_EQ(service.requests().size(), 1);

    // Keys never travel in the clear to another machine.
    BaiduTableClient::Request plain = request(service);
    plain.service = QUrl(QStringLiteral("http://example.com"));
    EXPECT_EQ(failure(recognizeWith(plain)).value_or(TableRecognitionError{}).kind, Kind::connection);
    EXPECT_EQ(service.requests().size(), 1);
    // Scheme and host both count: https passes, plain http passes for the loopback address, also
    // in IPv6 and with a port, but not for an address on a private network, and ftp fails even on
    // loopback.
    EXPECT_TRUE(BaiduTableClient::isAllowedService(QUrl(QStringLiteral("https://aip.baidubce.com"))));
    EXPECT_TRUE(BaiduTableClient::isAllowedService(QUrl(QStringLiteral("http://[::1]:8080"))));
    EXPECT_FALSE(BaiduTableClient::isAllowedService(QUrl(QStringLiteral("http://10.0.0.1"))));
    EXPECT_FALSE(BaiduTableClient::isAllowedService(QUrl(QStringLiteral("ftp://127.0.0.1"))));
}

TEST(BaiduTableClient, CancelledByDeletingTheCallAndReportsNothing)
{
    FakeTableService service;
    // Without an answer the call is still pending when it is deleted.
    service.stayQuiet();
    bool answered = false;
    // A QPointer turns null if the call object goes away by itself, and deleting null does
    // nothing.
    QPointer<QObject> call = BaiduTableClient::recognize(request(service), nullptr, [&](const auto &) { answered = true; });
    // Deleting only after the request has arrived makes this a cancellation in mid-flight, not one
    // before sending.
    ASSERT_TRUE(LoopbackTest::waitUntil([&] { return !service.requests().isEmpty(); }));
    delete call.data();
    // The condition is never true, so this just lets time pass in which a stray callback could
    // still run; its result does not matter.
    LoopbackTest::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(answered);
}

TEST(BaiduTableClient, ConnectionFailuresAreTheirOwnError)
{
    const int port = LoopbackTest::freePort();
    // Only supplies a well-formed request; its address is replaced by the free port below, so the
    // call does not reach it.
    FakeTableService unused;
    BaiduTableClient::Request closed = request(unused);
    closed.service = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_EQ(failure(recognizeWith(closed)).value_or(TableRecognitionError{}).kind, Kind::connection);
}
