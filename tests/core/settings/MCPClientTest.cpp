/*
 * Verifies how a client registration stores and checks its token. A client is made from the plain
 * token but keeps a digest, which is what goes into JSON and what later tokens are matched
 * against. Decoding also accepts a record holding a plain token and turns it into the same digest.
 * Records lacking a usable identity or digest are refused, while an unreadable date is tolerated
 * and reported in a note.
 */
#include "settings/MCPClient.h"

#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Mixed case matters here: the test with toUpper() needs a token that changes.
const QString token = QStringLiteral("Zq0-_tokenTextOf43CharactersFromBase64url00");

TEST(MCPClient, MatchesOnlyItsOwnToken)
{
    const MCPClient client = MCPClient::make(QStringLiteral("claudeCode"), QStringLiteral("Claude Code"), token);
    // Only the exact text matches; one character fewer, one more or another case is a different
    // token.
    EXPECT_TRUE(client.matches(token));
    EXPECT_FALSE(client.matches(token.chopped(1)));
    EXPECT_FALSE(client.matches(token + QStringLiteral("x")));
    EXPECT_FALSE(client.matches(token.toUpper()));
    EXPECT_FALSE(client.matches(QString()));

    // A registration made with an empty token cannot be used either.
    EXPECT_FALSE(MCPClient::make(QStringLiteral("other"), QStringLiteral("X"), QString()).matches(QString()));
    // A default-constructed client belongs to no registration, so even a well-formed token must
    // fail.
    EXPECT_FALSE(MCPClient{}.matches(token));
}

TEST(MCPClient, JsonHoldsTheDigestNeverTheToken)
{
    // The quarter second is exact both in a double and in whole milliseconds, so the date can pass
    // through QDateTime and JSON and still compare equal below.
    const QDateTime when = ReferenceDate::fromSeconds(700000000.25);
    const MCPClient client = MCPClient::make(QStringLiteral("cursor"), QStringLiteral("Cursor"), token, when);
    const QJsonObject json = client.toJson();
    QStringList keys = json.keys();
    keys.sort();
    // The full key list is compared, so a newly added field fails here until it is listed.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("connectedAt"), QStringLiteral("id"), QStringLiteral("kind"),
                                 QStringLiteral("name"), QStringLiteral("tokenSHA256")}));
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), UuidText::toString(client.id));
    EXPECT_EQ(json.value(QStringLiteral("connectedAt")).toDouble(), 700000000.25);
    // A SHA-256 digest is 32 bytes, written as 64 hex digits.
    EXPECT_EQ(json.value(QStringLiteral("tokenSHA256")).toString().size(), 64);
    // Searches the whole serialized record, so the token may not turn up under any key.
    EXPECT_FALSE(QJsonDocument(json).toJson().contains(token.toUtf8()));

    const auto decoded = MCPClient::fromJson(json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, client);
    EXPECT_TRUE(decoded->matches(token));
    EXPECT_FALSE(MCPClient::holdsPlainToken(json));
}

TEST(MCPClient, ReadsAPlainTokenOfAnEarlierVersionAsItsDigest)
{
    // Builds the earlier form from a current record by swapping the digest for the plain token,
    // leaving the other fields valid.
    QJsonObject json = MCPClient::make(QStringLiteral("codex"), QStringLiteral("Codex"), token).toJson();
    json.remove(QStringLiteral("tokenSHA256"));
    json.insert(QStringLiteral("token"), token);
    EXPECT_TRUE(MCPClient::holdsPlainToken(json));
    const auto decoded = MCPClient::fromJson(json);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->matches(token));
    // The decoded client carries the digest, so writing it again no longer stores the plain token.
    EXPECT_EQ(decoded->tokenDigest, MCPClient::digest(token));
}

TEST(MCPClient, IncompleteOrMistypedRecordsAreUnreadable)
{
    const QJsonObject good = MCPClient::make(QStringLiteral("codex"), QStringLiteral("Codex"), token).toJson();
    // Both helpers change a copy of the good record, so each case differs from it in one respect
    // and its refusal has a single cause.
    auto with = [&good](const char *key, const QJsonValue &value) {
        QJsonObject o = good;
        o.insert(QLatin1String(key), value);
        return o;
    };
    auto without = [&good](const char *key) {
        QJsonObject o = good;
        o.remove(QLatin1String(key));
        return o;
    };
    const std::pair<const char *, QJsonObject> cases[] = {
        {"no id", without("id")},
        {"bad id", with("id", QStringLiteral("client-1"))},
        {"no kind", without("kind")},
        {"no name", without("name")},
        // Read as empty it would let any caller in with an empty token.
        {"a token that is no string", [&] {
             QJsonObject o = without("tokenSHA256");
             o.insert(QLatin1String("token"), 5);
             return o;
         }()},
        {"no token at all", without("tokenSHA256")},
        {"short digest", with("tokenSHA256", QStringLiteral("abcd"))},
        {"upper-case digest", with("tokenSHA256", good.value(QStringLiteral("tokenSHA256")).toString().toUpper())},
    };
    for (const auto &[name, object] : cases)
        EXPECT_FALSE(MCPClient::fromJson(object)) << name;

    // A date it cannot read costs the client only its date.
    QString note;
    // The date is text instead of a number. The client must still decode with its digest intact,
    // and the note must name the field that was dropped.
    const std::optional<MCPClient> kept = MCPClient::fromJson(with("connectedAt", QStringLiteral("2024-01-01")), &note);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->tokenDigest, MCPClient::fromJson(good)->tokenDigest);
    EXPECT_TRUE(note.contains(QStringLiteral("connectedAt")));
}

} // namespace
