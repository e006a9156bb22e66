/*
 * Tests writing TOML fragments and taking one server's entries out of an existing TOML document
 * without disturbing the rest. TOMLWriter turns values, keys and headers into text; TOMLEditor
 * reads a document first and then edits it by key path. The tests use the editor in the order
 * isValid(), remove(), then text() or canAppendTable(), which tells whether a new table for that
 * path may be added. A document that can't be read is refused, with error() naming the line.
 */
#include "mcp/TOMLEditor.h"
#include "mcp/TOMLWriter.h"

#include <gtest/gtest.h>

namespace {
const QStringList tomlKey{QStringLiteral("mcp_servers"), QStringLiteral("vastel")};
}

TEST(TOMLWriter, EscapesStringsAndQuotesKeysOnlyWhenNeeded)
{
    struct Case { QString value; QString expected; };
    const Case strings[] = {
        {"http://127.0.0.1:39817/mcp", "\"http://127.0.0.1:39817/mcp\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\path", "\"C:\\\\path\""},
        {"two\nlines\r\tand tab", "\"two\\nlines\\r\\tand tab\""},
        {QString("bell") + QChar(0x07) + QChar(0x7F), "\"bell\\u0007\\u007F\""},
        {QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"), QString::fromUtf8("\"caf\xC3\xA9 \xF0\x9F\x98\x80\"")},
        {"\"\n[evil]\nx = \"", "\"\\\"\\n[evil]\\nx = \\\"\""},
    };
    for (const Case &c : strings)
        EXPECT_EQ(TOMLWriter::string(c.value), c.expected) << c.value.toStdString();

    EXPECT_EQ(TOMLWriter::key("mcp_servers"), "mcp_servers");
    EXPECT_EQ(TOMLWriter::key("my-server_2"), "my-server_2");
    EXPECT_EQ(TOMLWriter::key("has space"), "\"has space\"");
    // Unquoted, a.b would be read as two nested keys. An empty key needs quotes too, since a bare
    // key has at least one character.
    EXPECT_EQ(TOMLWriter::key("a.b"), "\"a.b\"");
    EXPECT_EQ(TOMLWriter::key(""), "\"\"");
    EXPECT_EQ(TOMLWriter::tableHeader({"mcp_servers", "vastel"}), "[mcp_servers.vastel]");
    EXPECT_EQ(TOMLWriter::inlineTable({{"Authorization", "Bearer x"}, {"X-Other", "a\"b"}}),
              "{ Authorization = \"Bearer x\", X-Other = \"a\\\"b\" }");
}

TEST(TOMLEditor, RemovesOurTablesAndKeysAndKeepsEverythingElse)
{
    struct Case { const char *name; QString input; QString expected; };
    // In the multi-line string case our table comes last, and the line break before it goes too,
    // so the result ends right after the closing quotes. A comment before the blank line goes with
    // our table, but one directly above the next header stays with that header.
    const Case cases[] = {
        {"table, sub-table and the table after them",
         "model = \"o3\"\n\n[mcp_servers.vastel]\nurl = \"old\"\n\n[mcp_servers.vastel.env]\nA = \"1\"\n\n[mcp_servers.other]\ncommand = \"x\"\n",
         "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"x\"\n"},
        {"header written with spaces, quotes and a comment",
         "[ mcp_servers . \"vastel\" ]   # ours\nurl = \"old\"\n[profiles.fast]\nmodel = \"m\"\n",
         "[profiles.fast]\nmodel = \"m\"\n"},
        {"array of tables under our name",
         "[[mcp_servers.vastel]]\nurl = \"a\"\n[[mcp_servers.vastel]]\nurl = \"b\"\n[x]\n", "[x]\n"},
        {"dotted keys at the top level and inline table in the parent table",
         "mcp_servers.vastel.url = \"a\"\nmodel = \"m\"\n[mcp_servers]\nvastel = { url = \"b\" }\nother = { url = \"c\" }\n",
         "model = \"m\"\n[mcp_servers]\nother = { url = \"c\" }\n"},
        {"comment block directly above the next table stays with it",
         "[mcp_servers.vastel]\nurl = \"a\"\n# our comment? no: it sits before the blank line\n\n# Docs server\n[mcp_servers.docs]\nurl = \"d\"\n",
         "# Docs server\n[mcp_servers.docs]\nurl = \"d\"\n"},
        {"a line inside a multi-line string is not a header",
         "[notes]\ntext = \"\"\"\n[mcp_servers.vastel]\nurl = \"inside a string\"\n\"\"\"\n[mcp_servers.vastel]\nurl = \"real\"\n",
         "[notes]\ntext = \"\"\"\n[mcp_servers.vastel]\nurl = \"inside a string\"\n\"\"\""},
        {"multi-line array value of our table is removed whole",
         "[mcp_servers.vastel]\nargs = [\n  \"a\",  # one\n  \"b\",\n]\n[after]\nk = 1\n", "[after]\nk = 1\n"},
        {"similar names are not ours",
         "[mcp_servers.vastel2]\nurl = \"x\"\n[mcp_servers.\"vastel.extra\"]\nurl = \"y\"\n",
         "[mcp_servers.vastel2]\nurl = \"x\"\n[mcp_servers.\"vastel.extra\"]\nurl = \"y\"\n"},
        {"windows line endings kept", "a = 1\r\n[mcp_servers.vastel]\r\nurl = \"x\"\r\n[b]\r\nc = 2\r\n",
         "a = 1\r\n[b]\r\nc = 2\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TOMLEditor editor(c.input);
        ASSERT_TRUE(editor.isValid()) << editor.error().toStdString();
        // remove() reports whether the text changed, so the row with similar names must return
        // false.
        EXPECT_EQ(editor.remove(tomlKey), c.input != c.expected);
        EXPECT_EQ(editor.text(), c.expected);
        EXPECT_TRUE(editor.canAppendTable(tomlKey));
    }
}

TEST(TOMLEditor, ReadsTheWholeRangeOfValidDocuments)
{
    // The last line of multi ends in four quotes: the first belongs to the string and the other
    // three close it.
    const QString document = QStringLiteral(
        "# Codex settings\n"
        "model = 'gpt-5'   # literal string\n"
        "approval_policy = \"on-request\"\n"
        "numbers = [ 1, -2, +3, 1_000, 0xDEAD_beef, 0o755, 0b1010, 3.14, -0.01, 5e+22, 6.626e-34, inf, -nan ]\n"
        "dates = [1979-05-27T07:32:00Z, 1979-05-27 00:32:00.999999-07:00, 1979-05-27, 07:32:00, 1979-05-27T07:32]\n"
        "flags = { enabled = true, nested = { deep = false } }\n"
        "\"quoted key\" = \"\\u00E9\\U0001F600\\t\\\\\"\n"
        "'literal key' = '''\n"
        "raw ''text'' with \\ and \"quotes\"'''\n"
        "multi = \"\"\"\n"
        "line one \\\n"
        "  continued \"\" \"\"\"\"\n"
        "physical.color = \"orange\"\n"
        "\n"
        "[mcp_servers.context7]\n"
        "command = \"npx\"\n"
        "args = [\n"
        "    \"-y\", # package runner\n"
        "    \"@upstash/context7-mcp\",\n"
        "]\n"
        "env = { \"API_KEY\" = \"k\" }\n"
        "\n"
        "[[profiles.list]]\n"
        "name = \"one\"\n");
    TOMLEditor editor(document);
    EXPECT_TRUE(editor.isValid()) << editor.error().toStdString();
    // Nothing here lies under our path, though context7 shares the parent table, so remove() must
    // return false and leave the text as it was.
    EXPECT_FALSE(editor.remove(tomlKey));
    EXPECT_EQ(editor.text(), document);
}

TEST(TOMLEditor, RefusesDocumentsItCannotRead)
{
    struct Case { QString input; int line; };
    // Lines count from 1 and tell where reading stopped: an unclosed array or multi-line string is
    // noticed at the end of the input, after the last line break, hence 2 and 3. The 200 nested
    // brackets give 1, so they are refused before that end is reached.
    const Case cases[] = {
        {"a = \"unterminated\n", 1},
        {"a = 1\nb =\n", 2},
        {"[unclosed\n", 1},
        {"a = 1 2\n", 1},
        {"just some words\n", 1},
        {"a = [1, 2\n", 2},
        {"a = \"\"\"never closed\n\n", 3},
        {"a = \"bad \\q escape\"\n", 1},
        {"ok = 1\nb = nope\n", 2},
        {"x = " + QString(200, u'[') + "\n", 1},
        {"[table] trailing\n", 1},
    };
    for (const Case &c : cases) {
        TOMLEditor editor(c.input);
        EXPECT_FALSE(editor.isValid()) << c.input.toStdString();
        EXPECT_TRUE(editor.error().startsWith(QStringLiteral("line %1:").arg(c.line))) << editor.error().toStdString();
        EXPECT_FALSE(editor.remove(tomlKey));
        EXPECT_FALSE(editor.canAppendTable(tomlKey));
    }
}

TEST(TOMLEditor, ParentDefinedAsAValueBlocksAppending)
{
    struct Case { QString input; bool canAppend; };
    // A parent that is an inline table, a plain value or an array of tables is refused as a place
    // for our table. A parent opened by a header, by a sub-table or by dotted keys is accepted,
    // and so is an empty document.
    const Case cases[] = {
        {"mcp_servers = { other = { url = \"x\" } }\n", false},
        {"mcp_servers = 3\n", false},
        {"[[mcp_servers]]\nname = \"x\"\n", false},
        {"[mcp_servers]\nother = { url = \"x\" }\n", true},
        {"[mcp_servers.other]\nurl = \"x\"\n", true},
        {"mcp_servers.other.url = \"x\"\n", true},
        {"", true},
    };
    for (const Case &c : cases) {
        TOMLEditor editor(c.input);
        ASSERT_TRUE(editor.isValid()) << c.input.toStdString();
        editor.remove(tomlKey);
        EXPECT_EQ(editor.canAppendTable(tomlKey), c.canAppend) << c.input.toStdString();
    }
}
