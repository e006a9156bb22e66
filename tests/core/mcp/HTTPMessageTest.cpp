/*
 * Checks how HTTP requests are read from bytes and how responses are written out.
 * HTTPRequest::parse takes a whole buffer and gives a request or nothing, while HTTPRequestParser
 * keeps bytes between append calls and returns its State after each one. Tables cover one input
 * per row; later tests feed the parser in pieces or at the edge of maximumRequestBytes, which
 * counts head and body together. The request is read from the parser once append has returned
 * complete.
 */
#include "mcp/HTTPRequest.h"
#include "mcp/HTTPRequestParser.h"
#include "mcp/HTTPResponse.h"

#include <gtest/gtest.h>

using State = HTTPRequestParser::State;

TEST(HTTPRequest, ParsesCompleteRequests)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString method, path;
        QByteArray body;
    };
    // Content-Length decides where the body ends: 5 keeps "hello", +3 keeps "abc" of "abcd", and a
    // missing or non-numeric value keeps nothing, even when bytes follow. The method keeps its
    // case, and a request line without a version is accepted.
    const Case cases[] = {
        {"body cut to Content-Length, the rest ignored",
         "POST /mcp HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello GET / HTTP/1.1\r\n\r\n", "POST", "/mcp", "hello"},
        {"no Content-Length means an empty body",
         "POST /mcp HTTP/1.1\r\nHost: x\r\n\r\ntrailing", "POST", "/mcp", ""},
        {"Content-Length that is not a number counts as 0",
         "POST /mcp HTTP/1.1\r\nContent-Length: 12abc\r\n\r\nxyz", "POST", "/mcp", ""},
        {"signed Content-Length", "POST /a HTTP/1.1\r\nContent-Length: +3\r\n\r\nabcd", "POST", "/a", "abc"},
        {"runs of spaces in the request line; no version", "get    /mcp?x=1\r\n\r\n", "get", "/mcp?x=1", ""},
        {"UTF-8 in the head", "POST /caf\xc3\xa9 HTTP/1.1\r\n\r\n", "POST", QString::fromUtf8("/caf\xc3\xa9"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = HTTPRequest::parse(c.bytes);
        // ASSERT rather than EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->path, c.path);
        EXPECT_EQ(request->body, c.body);
    }
}

TEST(HTTPRequest, HeaderNamesFoldedValuesTrimmedLaterWins)
{
    const auto request = HTTPRequest::parse("POST /mcp HTTP/1.1\r\n"
                                            "CONTENT-LENGTH: 2\r\n"
                                            "Host: \t 127.0.0.1:8 \t\r\n"
                                            "no colon here\r\n"
                                            "X-Twice: first\r\n"
                                            "x-twice: second\r\n"
                                            "Authorization: Bearer a:b\r\n\r\nok");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->body, "ok");
    // The value is split off at the first colon, so the one before the port survives, as does the
    // one in "Bearer a:b".
    EXPECT_EQ(request->header("host"), "127.0.0.1:8");
    EXPECT_EQ(request->header("x-twice"), "second");
    EXPECT_EQ(request->header("authorization"), "Bearer a:b");
    EXPECT_FALSE(request->hasHeader("no colon here"));
    // Six header lines give four entries: the line without a colon is dropped and the two
    // spellings of X-Twice share one key.
    EXPECT_EQ(request->headers.size(), 4);
}

TEST(HTTPRequestParser, StatesForIncompleteMalformedAndOversizedInput)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        State expected;
    };
    // A negative length is malformed, but one too big for 64 bits is still a number and counts as
    // tooLarge, unlike "12abc" above, which counts as 0. The length is judged as soon as the head
    // is complete: no body bytes follow the 4000000.
    const Case cases[] = {
        {"head not finished", "POST /mcp HTTP/1.1\r\nHost: a\r\n", State::incomplete},
        {"body not finished", "POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345", State::incomplete},
        {"head not UTF-8", "POST /\xff\xfe HTTP/1.1\r\n\r\n", State::malformed},
        {"request line with one field", "POST\r\nHost: a\r\n\r\n", State::malformed},
        {"empty request line", "\r\n\r\n", State::malformed},
        {"negative Content-Length", "POST /mcp HTTP/1.1\r\nContent-Length: -5\r\n\r\n", State::malformed},
        {"Content-Length beyond the limit", "POST /mcp HTTP/1.1\r\nContent-Length: 4000000\r\n\r\n", State::tooLarge},
        {"Content-Length beyond 64 bits", "POST /mcp HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         State::tooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own parser, since one that has finished keeps its state.
        HTTPRequestParser parser;
        EXPECT_EQ(parser.append(c.bytes), c.expected);
        // The one-shot parse does not tell these states apart: incomplete, malformed and tooLarge
        // all come back as no request.
        EXPECT_FALSE(HTTPRequest::parse(c.bytes).has_value());
    }
}

TEST(HTTPRequestParser, CompletesAtTheLastByteWhenFedOneByteAtATime)
{
    const QByteArray bytes = "POST /mcp HTTP/1.1\r\nContent-Length: 4\r\n\r\nbody";
    HTTPRequestParser parser;
    // The input is 45 bytes, 41 of head and 4 of body, so the first 44 appends must report
    // incomplete, including those that split a line ending.
    for (qsizetype i = 0; i < bytes.size() - 1; ++i)
        ASSERT_EQ(parser.append(bytes.mid(i, 1)), State::incomplete) << "at byte " << i;
    EXPECT_EQ(parser.append(bytes.right(1)), State::complete);
    EXPECT_EQ(parser.request().body, "body");
    // A finished parser ignores whatever follows.
    EXPECT_EQ(parser.append("GET / HTTP/1.1\r\n\r\n"), State::complete);
    EXPECT_EQ(parser.request().method, "POST");
}

TEST(HTTPRequestParser, BufferLimitWithoutEndOfHead)
{
    HTTPRequestParser parser;
    const QByteArray chunk(65536, 'a');
    qsizetype total = 0;
    // Stops while less than one chunk of room is left; the append after the loop fills that
    // remainder, so the buffer holds exactly the limit.
    while (total + chunk.size() <= HTTPRequestParser::maximumRequestBytes) {
        ASSERT_EQ(parser.append(chunk), State::incomplete);
        total += chunk.size();
    }
    EXPECT_EQ(parser.append(QByteArray(HTTPRequestParser::maximumRequestBytes - total, 'a')), State::incomplete);
    // The limit itself is still allowed; the first byte past it, with no end of head found, is
    // what fails.
    EXPECT_EQ(parser.append("a"), State::headTooLarge);
}

TEST(HTTPRequestParser, HeadEndingBeyondTheLimitIsAHeadTooLarge)
{
    // The end of the head arrives in the read that crosses the limit.
    const QByteArray head = "POST /mcp HTTP/1.1\r\nX-Padding: " + QByteArray(HTTPRequestParser::maximumRequestBytes, 'p');
    HTTPRequestParser parser;
    EXPECT_EQ(parser.append(QByteArray(head + "\r\n\r\n")), State::headTooLarge);
    // The failure is final: later bytes do not change the state.
    EXPECT_EQ(parser.append("more"), State::headTooLarge);
}

TEST(HTTPRequestParser, RequestOfExactlyTheLimitCompletes)
{
    const QByteArray head = "POST /mcp HTTP/1.1\r\nContent-Length: ";
    // Head and body together fill the limit exactly.
    const qsizetype headSize = head.size() + 7 + 4;
    // The 7 stands for the digits of bodySize and the 4 for the two line endings that close the
    // head. With the 36 bytes of head this makes 47, and it holds while bodySize has seven digits;
    // the ASSERT below catches a limit that breaks this.
    const qsizetype bodySize = HTTPRequestParser::maximumRequestBytes - headSize;
    const QByteArray bytes = head + QByteArray::number(bodySize) + "\r\n\r\n" + QByteArray(bodySize, 'x');
    ASSERT_EQ(bytes.size(), HTTPRequestParser::maximumRequestBytes);
    HTTPRequestParser parser;
    EXPECT_EQ(parser.append(bytes), State::complete);
    EXPECT_EQ(parser.request().body.size(), bodySize);
}

TEST(HTTPResponse, Serialisation)
{
    HTTPResponse unauthorised{401, {}, {{QStringLiteral("WWW-Authenticate"), QStringLiteral("Bearer")}}};
    EXPECT_EQ(unauthorised.data(), QByteArray("HTTP/1.1 401 Unauthorized\r\n"
                                              "Content-Length: 0\r\n"
                                              "Connection: close\r\n"
                                              "WWW-Authenticate: Bearer\r\n\r\n"));

    // Content-Length counts bytes, not characters: the accented letter takes two bytes in UTF-8,
    // so these nine characters give 10. Content-Type appears with this body but not in the empty
    // 401 above.
    HTTPResponse ok{200, "{\"a\":\"\xc3\xa9\"}", {}};
    EXPECT_EQ(ok.data(), QByteArray("HTTP/1.1 200 OK\r\n"
                                    "Content-Length: 10\r\n"
                                    "Connection: close\r\n"
                                    "Content-Type: application/json\r\n\r\n"
                                    "{\"a\":\"\xc3\xa9\"}"));

    // 418 stands for a status without a phrase of its own, which falls back to "Error".
    const std::pair<int, const char *> phrases[] = {{202, "Accepted"}, {400, "Bad Request"}, {403, "Forbidden"},
                                                    {404, "Not Found"}, {405, "Method Not Allowed"},
                                                    {503, "Service Unavailable"}, {418, "Error"}};
    for (const auto &[status, phrase] : phrases) {
        // The line ending is part of the prefix, so a longer phrase would not pass.
        const QByteArray expected = "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase + "\r\n";
        EXPECT_TRUE(HTTPResponse({status, {}, {}}).data().startsWith(expected)) << phrase;
    }
}
