/*
 * Checks an editor that changes one member of a JSON text in place and leaves the bytes around it
 * alone. The helpers setOurs and removeOurs each build a JSONEditor on the text, check that it is
 * valid, apply one change at the path mcpServers, vastel and return the new text. Results are
 * compared as bytes, since a parse and rewrite could change number spelling, spacing or duplicate
 * keys; ourEntry then reads some of them with QJsonDocument to confirm the value. Text that is not
 * a JSON object must be refused and come back unchanged.
 */
#include "mcp/JSONEditor.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
// Path of keys from the root object down to the member that is set or removed.
const QStringList ours{QStringLiteral("mcpServers"), QStringLiteral("vastel")};
// QJsonObject keeps its keys sorted, which is why the expected texts have "headers" before "url"
// although it is listed second here.
const QJsonObject entry{{"url", "http://127.0.0.1:39817/mcp"}, {"headers", QJsonObject{{"Authorization", "Bearer t"}}}};

QByteArray setOurs(const QByteArray &text)
{
    JSONEditor editor(text);
    // EXPECT, because the fatal ASSERT macros can be used only in functions that return void.
    EXPECT_TRUE(editor.isValid()) << editor.error().toStdString();
    editor.set(ours, entry);
    EXPECT_TRUE(editor.isValid()) << editor.error().toStdString();
    return editor.text();
}

QByteArray removeOurs(const QByteArray &text, bool expectRemoved = true)
{
    JSONEditor editor(text);
    EXPECT_TRUE(editor.isValid()) << editor.error().toStdString();
    // remove reports whether it found anything to take out, so a caller passes false where the
    // path does not exist.
    EXPECT_EQ(editor.remove(ours), expectRemoved) << text.toStdString();
    return editor.text();
}

// The value a reader that takes the last of duplicate keys finds at our path.
QJsonValue ourEntry(const QByteArray &text)
{
    QJsonParseError error;
    // QJsonDocument does the reading here so that the check does not depend on the editor's own
    // parser.
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text.toStdString();
    return document.object().value("mcpServers").toObject().value("vastel");
}
} // namespace

TEST(JSONEditor, InsertsInTheLayoutAroundIt)
{
    struct Case {
        const char *name;
        QByteArray before;
        QByteArray after;
    };
    // The new member copies its surroundings: indent unit, line ending, spacing around the colon
    // and after the comma. In the two-space file "vastel" lands at four spaces like "other", its
    // own members at six and the token at eight. A missing mcpServers is added after the last
    // member, and one that is not an object has its value replaced. Numbers such as
    // 100000000000000000001 and 1.0 must keep their spelling, which a trip through a double would
    // lose.
    const Case cases[] = {
        {"two-space file",
         "{\n  \"mcpServers\": {\n    \"other\": {\"url\": \"x\"}\n  }\n}\n",
         "{\n  \"mcpServers\": {\n    \"other\": {\"url\": \"x\"},\n    \"vastel\": {\n      \"headers\": {\n"
         "        \"Authorization\": \"Bearer t\"\n      },\n      \"url\": \"http://127.0.0.1:39817/mcp\"\n    }\n  }\n}\n"},
        {"tabs, CRLF and a space before the colon",
         "{\r\n\t\"mcpServers\" : {\r\n\t\t\"a\" : 1\r\n\t}\r\n}",
         "{\r\n\t\"mcpServers\" : {\r\n\t\t\"a\" : 1,\r\n\t\t\"vastel\" : {\r\n\t\t\t\"headers\" : {\r\n"
         "\t\t\t\t\"Authorization\" : \"Bearer t\"\r\n\t\t\t},\r\n\t\t\t\"url\" : \"http://127.0.0.1:39817/mcp\"\r\n\t\t}\r\n\t}\r\n}"},
        {"one line without spaces",
         "{\"mcpServers\":{\"a\":1},\"n\":1.0}",
         "{\"mcpServers\":{\"a\":1,\"vastel\":{\"headers\":{\"Authorization\":\"Bearer t\"},"
         "\"url\":\"http://127.0.0.1:39817/mcp\"}},\"n\":1.0}"},
        {"empty object on one line",
         "{ \"mcpServers\": { } }",
         "{ \"mcpServers\": { \"vastel\": {\"headers\": {\"Authorization\": \"Bearer t\"}, "
         "\"url\": \"http://127.0.0.1:39817/mcp\"} } }"},
        {"no servers yet",
         "{\n    \"x\": 100000000000000000001\n}\n",
         "{\n    \"x\": 100000000000000000001,\n    \"mcpServers\": {\n        \"vastel\": {\n            \"headers\": {\n"
         "                \"Authorization\": \"Bearer t\"\n            },\n"
         "            \"url\": \"http://127.0.0.1:39817/mcp\"\n        }\n    }\n}\n"},
        {"servers that are not an object",
         "{\"mcpServers\": \"none\", \"z\": 2.0}",
         "{\"mcpServers\": {\"vastel\": {\"headers\": {\"Authorization\": \"Bearer t\"}, "
         "\"url\": \"http://127.0.0.1:39817/mcp\"}}, \"z\": 2.0}"},
        {"empty file object", "{}", "{\"mcpServers\":{\"vastel\":{\"headers\":{\"Authorization\":\"Bearer t\"},"
                                    "\"url\":\"http://127.0.0.1:39817/mcp\"}}}"},
    };
    for (const Case &c : cases) {
        const QByteArray after = setOurs(c.before);
        EXPECT_EQ(after, c.after) << c.name << "\n" << after.toStdString();
        EXPECT_EQ(ourEntry(after), entry) << c.name;
    }
}

TEST(JSONEditor, SetThenRemoveGivesBackEveryByte)
{
    // Each document already has an mcpServers object without our entry, so set adds a single
    // member and remove has to undo just that, with its comma and white space. The texts mix odd
    // spacing, duplicate keys, escapes, a byte order mark and empty objects with and without a
    // line break inside.
    const QByteArray documents[] = {
        "{\n   \"theme\" :\"dark\",\n\t\"numbers\": {\"big\": 12345678901234567890123, \"float\": 1.0, \"exp\": 1E+2},\n"
        "  \"dup\": 1, \"dup\": 2,\n  \"mcpServers\"  :  {\n      \"fs\": { \"args\" : [ \"-y\",\"@mcp/fs\" ] },\n"
        "      \"remote\" : {\"headers\":{\"X\":\"k\\\"\\\\\\u00e9\\ud83d\\ude00\"}},\n      \"remote\": {}\n  },\n"
        "  \"nested\": [[[{\"a\": [1.0, 2.50, {\"b\": null}, -0.0, 1e300]}]]]\n}\n",
        "\xEF\xBB\xBF{\"mcpServers\":{\"a\":{}}}",
        "  { \"mcpServers\" : { }, \"x\": 1.0 }  \n",
        "{\"mcpServers\": {\n}}",
        "{\"mcpServers\":{}}",
    };
    for (const QByteArray &document : documents) {
        const QByteArray connected = setOurs(document);
        EXPECT_EQ(ourEntry(connected), entry);
        EXPECT_EQ(removeOurs(connected), document);
    }
}

TEST(JSONEditor, ReplacesOrRemovesOnlyOurMember)
{
    // The space before the colon belongs to the existing key, and it must survive when the value
    // is replaced.
    const QByteArray old = "\"vastel\" : {\"url\": \"old\"}";
    struct Case {
        const char *name;
        QByteArray before;
        QByteArray replaced; // after set
        QByteArray removed; // after remove
    };
    const Case cases[] = {
        {"first of several", "{\"mcpServers\": {" + old + ", \"b\": 1.0}}",
         "{\"mcpServers\": {\"vastel\" : {\"headers\": {\"Authorization\": \"Bearer t\"}, \"url\": "
         "\"http://127.0.0.1:39817/mcp\"}, \"b\": 1.0}}",
         "{\"mcpServers\": {\"b\": 1.0}}"},
        {"last of several, on lines", "{\n  \"mcpServers\": {\n    \"a\": 1,\n    " + old + "\n  }\n}",
         "{\n  \"mcpServers\": {\n    \"a\": 1,\n    \"vastel\" : {\n      \"headers\" : {\n        \"Authorization\" : "
         "\"Bearer t\"\n      },\n      \"url\" : \"http://127.0.0.1:39817/mcp\"\n    }\n  }\n}",
         "{\n  \"mcpServers\": {\n    \"a\": 1\n  }\n}"},
        {"the only member", "{\"mcpServers\": {\n    " + old + "\n}}",
         "{\"mcpServers\": {\n    \"vastel\" : {\n        \"headers\" : {\n            \"Authorization\" : \"Bearer t\"\n"
         "        },\n        \"url\" : \"http://127.0.0.1:39817/mcp\"\n    }\n}}",
         "{\"mcpServers\": {\n}}"},
        {"a key written with escapes", "{\"mcp\\u0053ervers\": {\"vast\\u0065l\": 0, \"c\": 1}}",
         "{\"mcp\\u0053ervers\": {\"vast\\u0065l\": {\"headers\": {\"Authorization\": \"Bearer t\"}, \"url\": "
         "\"http://127.0.0.1:39817/mcp\"}, \"c\": 1}}",
         "{\"mcp\\u0053ervers\": {\"c\": 1}}"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(setOurs(c.before), c.replaced) << c.name << "\n" << setOurs(c.before).toStdString();
        EXPECT_EQ(removeOurs(c.before), c.removed) << c.name;
    }
    // Something else named like us elsewhere is not ours.
    const QByteArray elsewhere = "{\"vastel\": 1, \"other\": {\"vastel\": 2}, \"mcpServers\": {\"x\": {\"vastel\": 3}}}";
    // The match is on the whole path, so the same name at the root, under another key or one level
    // too deep is left alone.
    EXPECT_EQ(removeOurs(elsewhere, false), elsewhere);
}

TEST(JSONEditor, DuplicatesOfOurEntryAreMergedIntoTheOneInEffect)
{
    // Readers take the last of duplicate keys: ours ends up there and once only, while
    // the duplicates that are not ours stay.
    const QByteArray before = "{\"mcpServers\": {\"vastel\": 1, \"a\": 1, \"a\": 2, \"vastel\": 2},"
                              " \"mcpServers\": {\"vastel\": 3, \"b\": 1.0}}";
    const QByteArray after = setOurs(before);
    // The values 1 and 2 go from the first mcpServers, and 3, in the last one, is replaced where
    // it stands. Both "a" members and both mcpServers keys stay.
    EXPECT_EQ(after, "{\"mcpServers\": {\"a\": 1, \"a\": 2},"
                     " \"mcpServers\": {\"vastel\": {\"headers\": {\"Authorization\": \"Bearer t\"}, \"url\": "
                     "\"http://127.0.0.1:39817/mcp\"}, \"b\": 1.0}}")
        << after.toStdString();
    // Removal takes all three entries, including the two in the first mcpServers, which a reader
    // taking the last duplicate would not see.
    EXPECT_EQ(removeOurs(before), "{\"mcpServers\": {\"a\": 1, \"a\": 2}, \"mcpServers\": {\"b\": 1.0}}");
}

TEST(JSONEditor, RefusesWhatIsNotAJsonObject)
{
    // "[]" and "\"text\"" are valid JSON but have no object at the root. The rest break the
    // grammar or the encoding, for instance a trailing comma, a leading zero, a raw control
    // character, a comment or a byte that is not UTF-8.
    const QByteArray invalid[] = {
        "", "   ", "[]", "\"text\"", "{", "{\"a\":}", "{\"a\":1,}", "{\"a\":01}", "{\"a\":1.}", "{\"a\":.5}", "{\"a\":+1}",
        "{\"a\":\"\x01\"}", "{\"a\":\"\\x\"}", "{\"a\":\"\\u12G4\"}", "{} x", "{}{}", "{'a':1}", "{\"a\":tru}",
        "{\"a\":NaN}", "{\"a\":[1,]}", "{\"a\" 1}", "{a:1}", "{\"a\":1 /* note */}", "{\"a\":\"\xff\"}",
        "{\"a\":[[[]]}", "{\"a\":\"unterminated}",
    };
    for (const QByteArray &text : invalid) {
        JSONEditor editor(text);
        EXPECT_FALSE(editor.isValid()) << text.toStdString();
        EXPECT_FALSE(editor.error().isEmpty());
        // On an invalid text set must do nothing, so that writing the result back cannot damage a
        // file the editor could not read.
        editor.set(ours, entry);
        EXPECT_EQ(editor.text(), text);
    }
}

TEST(JSONEditor, DeepNestingIsReadWithoutRecursion)
{
    // A parser that called itself once per level could run out of stack at this depth. ourEntry is
    // no help here, as QJsonDocument has a much lower nesting limit, so the result is checked as
    // text.
    const int depth = 200000;
    const QByteArray deep = "{\"deep\": " + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    JSONEditor editor(deep);
    ASSERT_TRUE(editor.isValid()) << editor.error().toStdString();
    editor.set(ours, entry);
    // chopped(1) drops the closing brace, the point where the new member goes in.
    EXPECT_TRUE(editor.text().startsWith(QByteArray(deep.chopped(1) + ",\"mcpServers\": {")));

    // One closing bracket is missing, so the brace arrives while an array is still open.
    JSONEditor unbalanced("{\"deep\": " + QByteArray(depth, '[') + QByteArray(depth - 1, ']') + "}");
    EXPECT_FALSE(unbalanced.isValid());
}
