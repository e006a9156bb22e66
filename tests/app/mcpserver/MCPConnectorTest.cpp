/*
 * Checks MCPConnector by its effects: the bytes and modes it leaves in configuration files, the
 * text it puts on the clipboard, the arguments a stub "claude" program receives, and the exact
 * message it reports. A fixed URL and token take the place of a running server, so expected
 * results can be written out in full. Each test starts from a new home folder, and the fixture
 * restores PATH, SHELL and the clipboard writer, which are shared by the whole process. A
 * replacement for fchmod passes calls on to the C library unless a test tells it to fail.
 */
#include "mcpserver/MCPConnector.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

// A file system that refuses to change modes (some network and FAT mounts), for the
// writes of this program alone: while set, fchmod(2) fails with this error number.
static std::atomic<int> failingModeChange{0};

// A definition in the program comes before the C library's in dynamic symbol lookup, so library
// code that calls fchmod through the dynamic linker lands here. extern "C" keeps the plain name
// that this depends on.
extern "C" int fchmod(int fd, mode_t mode)
{
    // Zero means no failure. The value is read once, so the number tested is also the number
    // reported in errno.
    if (const int code = failingModeChange.load()) {
        errno = code;
        return -1;
    }
    using Real = int (*)(int, mode_t);
    // RTLD_NEXT looks for the next definition after this one; an ordinary lookup could return this
    // very function and recurse without end. The result is kept from the first call that is passed
    // on.
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fchmod"));
    return real(fd, mode);
}

namespace {
// Only written down and compared; no test here connects to it.
const QString url = QStringLiteral("http://127.0.0.1:39817/mcp");
// 43 characters with both "-" and "_" among them, the form that newToken() is tested for.
const QString token = QStringLiteral("AbC-_123xyzTOKENtokenTOKENtokenTOKENtoken12");
// Built from `token`, so it has to stay below it: globals of one file are initialised in the order
// they are written.
const QString bearer = QStringLiteral("Bearer ") + token;

// A file that cannot be opened reads as empty. Where a test must tell "empty" from "missing", it
// asks QFileInfo::exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void. A failure ends only this function, and the
// calling test goes on. Without permissions given, the file keeps the mode it was created with or
// already had.
void writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closed first, so that the bytes are on their way to the file before its mode may shut out
    // further writing.
    file.close();
    if (permissions)
        QFile::setPermissions(path, permissions);
}

// The permission bits as stat(2) reports them, 0600 for a private file.
unsigned unixMode(const QString &path)
{
    struct stat status {};
    // The mask drops the file type, so a regular file's 0100600 becomes 0600. On failure the
    // result is 0xffff, which has bits outside 07777 and equals no real mode.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0xffff;
}

// Invalid JSON and a root that is not an object both give an empty object. Tests that care about
// layout or order compare the bytes instead.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

// The entry expected for both Cursor and WorkBuddy. As a QJsonObject it compares without regard to
// the order of the keys.
QJsonObject urlEntry()
{
    return QJsonObject{{"url", url}, {"headers", QJsonObject{{"Authorization", bearer}}}};
}

class MCPConnectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TestEnvironment::home()).removeRecursively();
        QDir().mkpath(TestEnvironment::home());
        TestEnvironment::resetFolders();
        // Both are changed by tests that decide where "claude" can be found, and would otherwise
        // affect the tests that follow.
        m_path = qgetenv("PATH");
        m_shell = qgetenv("SHELL");
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        qputenv("SHELL", m_shell);
        // Removes a writer whose lambda refers to a finished test's variables and brings back the
        // application's clipboard.
        MCPConnector::setClipboardWriter({});
    }

    // A "claude" program first on PATH that records each call's arguments (one per
    // line, then "--") and answers as the script says.
    QString installClaudeStub(const QString &behaviour)
    {
        const QString bin = TestEnvironment::home() + QStringLiteral("/stub-bin");
        const QString log = TestEnvironment::home() + QStringLiteral("/claude-calls.log");
        // One line per argument shows where each begins and ends: a header with spaces stays on
        // one line, while a command line split at spaces would take several. Logging comes before
        // the given behaviour, so calls that fail are recorded too.
        writeFile(bin + QStringLiteral("/claude"),
                  ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\necho -- >> '" + log + "'\n"
                   + behaviour + "\n").toUtf8(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The stub wins over any other "claude" because its folder is searched first; the system
        // folders remain for commands such as sed in the behaviours.
        qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
        return log;
    }

    QByteArray m_path;
    QByteArray m_shell;
};
} // namespace

TEST_F(MCPConnectorTest, TokensAreRandomUnpaddedBase64Url)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    // Collects the tokens so that a repeated one makes the set smaller than the 50 draws.
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const std::optional<QString> made = MCPConnector::newToken();
        ASSERT_TRUE(made.has_value());
        EXPECT_TRUE(form.match(*made).hasMatch()) << made->toStdString();
        seen.insert(*made);
    }
    EXPECT_EQ(seen.size(), 50);
}

TEST_F(MCPConnectorTest, ToolRawValuesAreExact)
{
    for (MCPTool tool : allMCPTools())
        EXPECT_EQ(mcpToolFromRawValue(mcpToolRawValue(tool)), tool);
    // The round trip above would still pass if a spelling changed on both sides, so one value is
    // written out.
    EXPECT_EQ(mcpToolRawValue(MCPTool::workBuddy), "workBuddy");
    // Matching is exact: "Cursor" with a capital is no tool, and neither is an empty name.
    EXPECT_FALSE(mcpToolFromRawValue("Cursor").has_value());
    EXPECT_FALSE(mcpToolFromRawValue("").has_value());
}

TEST_F(MCPConnectorTest, JsonToolsGetTheirEntriesInNewPrivateFiles)
{
    struct Case { MCPTool tool; QString relative; QJsonObject entry; QString message; };
    // Claude Desktop's entry starts a command instead of naming a URL. Its header argument refers
    // to the variable VASTEL_AUTH, so the token itself stands only under "env" and not among the
    // arguments.
    const Case cases[] = {
        {MCPTool::cursor, TestEnvironment::home() + "/.cursor/mcp.json", urlEntry(), "已写入 Cursor 配置，重启 Cursor 后生效。"},
        {MCPTool::workBuddy, TestEnvironment::home() + "/.workbuddy/mcp.json", urlEntry(), "已写入 WorkBuddy 配置，重启 WorkBuddy 后生效。"},
        {MCPTool::claudeDesktop, TestEnvironment::configHome() + "/Claude/claude_desktop_config.json",
         QJsonObject{{"command", "npx"},
                     {"args", QJsonArray{"-y", "mcp-remote", url, "--allow-http", "--header", "Authorization:${VASTEL_AUTH}"}},
                     {"env", QJsonObject{{"VASTEL_AUTH", bearer}}}},
         "已写入 Claude Desktop 配置，请重启 Claude Desktop（需要已安装 Node.js）。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // `relative` holds the whole path, so this also pins down where each tool's file is
        // expected.
        EXPECT_EQ(MCPConnector::configurationPath(c.tool), c.relative);
        const MCPConnectResult result = MCPConnector::connect(c.tool, url, token);
        EXPECT_TRUE(result.succeeded);
        EXPECT_EQ(result.message, c.message);
        // The whole root is compared, so any extra key in a newly made file would fail. The outer
        // parentheses keep the macro from splitting the braces at their commas.
        EXPECT_EQ(readJson(c.relative), (QJsonObject{{"mcpServers", QJsonObject{{"vastel", c.entry}}}}));
        // The file holds a token: readable by its owner only.
        EXPECT_EQ(unixMode(c.relative), 0600u);
    }
}

TEST_F(MCPConnectorTest, ConnectReplacesOnlyOurEntryAndMakesTheFilePrivate)
{
    const QString path = MCPConnector::configurationPath(MCPTool::cursor);
    // Full of things a parse and rewrite would change: 1.0, a 30-digit integer, 1E400, which is
    // beyond a double, the key "n" given twice, and uneven spaces. They survive only if the file
    // is edited as text.
    const QByteArray before = R"({"theme":"dark", "mcpServers":{"other":{"args":[1,2.5,1.0,null,true]},"vastel":{"url":"old"}},)"
                              R"( "z":{"n":123456789012345678901234567890, "n":1E400}})";
    writeFile(path, before, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(MCPConnector::connect(MCPTool::cursor, url, token).succeeded);

    // The expected file is the old one with just the value of "vastel" exchanged. In the new value
    // "headers" comes before "url", unlike in the clipboard text.
    QByteArray expected = before;
    expected.replace(R"({"url":"old"})", QByteArray(R"({"headers":{"Authorization":")" + bearer.toUtf8() + R"("},"url":")"
                                                    + url.toUtf8() + R"("})"));
    EXPECT_EQ(readAll(path), expected);
    // The token is in it now: group and others lose access, the owner keeps hers.
    EXPECT_EQ(unixMode(path), 0600u);

    MCPConnector::disconnect(MCPTool::cursor);
    // The comma in front of our entry has to go with it, or the object would end in a comma and no
    // longer be JSON. The rest is still the original text.
    QByteArray removed = before;
    removed.replace(R"(,"vastel":{"url":"old"})", "");
    EXPECT_EQ(readAll(path), removed);
}

TEST_F(MCPConnectorTest, AModeThatCannotBeSetFailsTheWriteAndLeavesNoTokenBehind)
{
    const QString cursor = MCPConnector::configurationPath(MCPTool::cursor);
    const QString codex = MCPConnector::configurationPath(MCPTool::codex);
    // Readable by others, so writing a token into it calls for a change of mode.
    writeFile(codex, "model = \"o3\"\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const QString codexFolder = QFileInfo(codex).absolutePath();
    // Hidden entries are listed as well, since a temporary file may have a name that begins with a
    // dot.
    const QStringList before = QDir(codexFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // Only non-fatal code stands between setting and clearing this, so no early return can leave
    // the failure switched on for later tests.
    failingModeChange = EPERM;
    // A new file, and an existing one that others may read.
    const MCPConnectResult created = MCPConnector::connect(MCPTool::cursor, url, token);
    const MCPConnectResult edited = MCPConnector::connect(MCPTool::codex, url, token);
    failingModeChange = 0;

    // Writing with a looser mode would expose the token, so a mode that cannot be set counts as a
    // failed write.
    EXPECT_FALSE(created.succeeded);
    EXPECT_TRUE(created.message.startsWith("无法写入 mcp.json：")) << created.message.toStdString();
    EXPECT_FALSE(edited.succeeded);
    EXPECT_TRUE(edited.message.startsWith("无法写入 config.toml：")) << edited.message.toStdString();
    // Nothing holds the token: no new file, the old one as it was, no temporary beside them.
    EXPECT_FALSE(QFileInfo::exists(cursor));
    // An empty list means no temporary file was left; it is also what a folder that does not exist
    // gives.
    EXPECT_EQ(QDir(QFileInfo(cursor).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(readAll(codex), "model = \"o3\"\n");
    EXPECT_EQ(QDir(codexFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    // With modes that can be set again, the same connection succeeds.
    ASSERT_TRUE(MCPConnector::connect(MCPTool::cursor, url, token).succeeded);
    // Shows that the failures above came from the mode change alone and left nothing that blocks a
    // second attempt.
    EXPECT_EQ(unixMode(cursor), 0600u);
}

TEST_F(MCPConnectorTest, FoldersMadeForATokenArePrivateAndOthersKeepTheirMode)
{
    // ~/.cursor and, for Claude Desktop, a configuration home that is not there yet.
    QDir(TestEnvironment::configHome()).removeRecursively();
    ASSERT_TRUE(MCPConnector::connect(MCPTool::cursor, url, token).succeeded);
    ASSERT_TRUE(MCPConnector::connect(MCPTool::claudeDesktop, url, token).succeeded);
    // New folders are closed to group and others, including the configuration home above "Claude",
    // not just the innermost one.
    EXPECT_EQ(unixMode(TestEnvironment::home() + "/.cursor"), 0700u);
    EXPECT_EQ(unixMode(TestEnvironment::configHome()), 0700u);
    EXPECT_EQ(unixMode(TestEnvironment::configHome() + "/Claude"), 0700u);

    // An existing folder is the user's business.
    const QString codexFolder = TestEnvironment::home() + "/.codex";
    // The mode is then set explicitly, because the one mkpath gives depends on the umask of
    // whoever runs the tests.
    ASSERT_TRUE(QDir().mkpath(codexFolder));
    ::chmod(QFile::encodeName(codexFolder).constData(), 0755);
    ASSERT_TRUE(MCPConnector::connect(MCPTool::codex, url, token).succeeded);
    // The folder stays open to others while the file in it becomes private, so the token is still
    // protected by the file's own mode.
    EXPECT_EQ(unixMode(codexFolder), 0755u);
    EXPECT_EQ(unixMode(codexFolder + "/config.toml"), 0600u);
}

TEST_F(MCPConnectorTest, ClaudeDesktopServersThatAreNotAnObjectAreReplaced)
{
    const QString path = MCPConnector::configurationPath(MCPTool::claudeDesktop);
    // Valid JSON with a string where the servers should be. Only that value is replaced; a root
    // that is not an object is refused instead, as the next test shows.
    writeFile(path, R"({"mcpServers":"broken","globalShortcut":"Ctrl+Space"})");
    ASSERT_TRUE(MCPConnector::connect(MCPTool::claudeDesktop, url, token).succeeded);
    const QJsonObject root = readJson(path);
    EXPECT_EQ(root.value("globalShortcut"), "Ctrl+Space");
    EXPECT_EQ(root.value("mcpServers").toObject().keys(), QStringList{"vastel"});
}

TEST_F(MCPConnectorTest, FilesThatCannotBeReadOrParsedAreLeftUntouched)
{
    struct Case { MCPTool tool; QByteArray content; QString message; };
    // Each is refused for a different reason: a comment in JSON, roots that are an array or a
    // string, a TOML string left open, and bytes that are not UTF-8. The last is valid TOML, but
    // an inline table cannot be extended by a later [mcp_servers.vastel] header, hence its
    // different message.
    const Case cases[] = {
        {MCPTool::cursor, "{ \"mcpServers\": { // a comment\n } }", "mcp.json 不是有效的 JSON，未做修改"},
        {MCPTool::cursor, "[1, 2]", "mcp.json 不是有效的 JSON，未做修改"},
        {MCPTool::claudeDesktop, "\"text\"", "claude_desktop_config.json 不是有效的 JSON，未做修改"},
        {MCPTool::codex, "model = \"unterminated\n[mcp_servers.vastel]\nurl = \"x\"\n", "config.toml 不是有效的 TOML，未做修改"},
        {MCPTool::codex, "bad = \xff\xfe\n", "config.toml 不是有效的 TOML，未做修改"},
        {MCPTool::codex, "mcp_servers = { docs = { command = \"npx\" } }\n", "无法在 config.toml 中添加 vastel 条目，未做修改"},
    };
    for (const Case &c : cases) {
        const QString path = MCPConnector::configurationPath(c.tool);
        writeFile(path, c.content);
        const MCPConnectResult result = MCPConnector::connect(c.tool, url, token);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(readAll(path), c.content);
        // Disconnecting must not try to repair or rewrite such a file either.
        MCPConnector::disconnect(c.tool);
        EXPECT_EQ(readAll(path), c.content);
    }

    const QString path = MCPConnector::configurationPath(MCPTool::cursor);
    // Something at the path that is not a readable file.
    QFile::remove(path);
    // A folder in the file's place exists but cannot be read as a file, which must not be taken
    // for "no file yet".
    ASSERT_TRUE(QDir().mkpath(path));
    const MCPConnectResult result = MCPConnector::connect(MCPTool::cursor, url, token);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message, "无法读取 mcp.json，未做修改");
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(MCPConnectorTest, EmptyFileCountsAsEmptyConfiguration)
{
    const QString path = MCPConnector::configurationPath(MCPTool::workBuddy);
    // White space alone is not valid JSON, so a strict parse would refuse it. It is treated like a
    // file that is not there yet.
    writeFile(path, " \n");
    ASSERT_TRUE(MCPConnector::connect(MCPTool::workBuddy, url, token).succeeded);
    EXPECT_EQ(readJson(path), (QJsonObject{{"mcpServers", QJsonObject{{"vastel", urlEntry()}}}}));
}

TEST_F(MCPConnectorTest, DisconnectRemovesOnlyOursAndChangesNothingElse)
{
    const QString path = MCPConnector::configurationPath(MCPTool::cursor);
    MCPConnector::disconnect(MCPTool::cursor);
    EXPECT_FALSE(QFileInfo::exists(path)) << "no file is created";
    // Not even the tool's folder is made: disconnecting a tool that was never set up leaves no
    // trace.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));

    // Our entry is the last member here, so the comma before it must go too for the file to parse
    // again below.
    writeFile(path, R"({"mcpServers":{"other":{"url":"u"},"vastel":{"url":"v"}},"x":1})");
    MCPConnector::disconnect(MCPTool::cursor);
    EXPECT_EQ(readJson(path), (QJsonObject{{"mcpServers", QJsonObject{{"other", QJsonObject{{"url", "u"}}}}}, {"x", 1}}));

    // Without an entry of ours the file keeps its exact bytes.
    const QByteArray compact = R"({"mcpServers":{"other":{"url":"u"}}})";
    // Written without spaces or a final newline, so any reformatting would show.
    writeFile(path, compact);
    MCPConnector::disconnect(MCPTool::cursor);
    EXPECT_EQ(readAll(path), compact);
}

TEST_F(MCPConnectorTest, LinkedConfigurationStaysALink)
{
    // The real file lies elsewhere, as with a folder of managed dotfiles. Renaming a new file over
    // the path would replace the link and leave this one out of date.
    const QString target = TestEnvironment::home() + QStringLiteral("/dotfiles/cursor-mcp.json");
    writeFile(target, R"({"mcpServers":{}})");
    const QString path = MCPConnector::configurationPath(MCPTool::cursor);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(MCPConnector::connect(MCPTool::cursor, url, token).succeeded);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    // Read through the target's own path, which proves that the write went to the linked file.
    EXPECT_EQ(readJson(target).value("mcpServers").toObject().value("vastel").toObject(), urlEntry());
}

TEST_F(MCPConnectorTest, CodexTableIsReplacedAndEverythingElseKept)
{
    const QString path = MCPConnector::configurationPath(MCPTool::codex);
    // Written out as text and not parsed, because the layout of the table is part of what is
    // checked.
    const QString table = "[mcp_servers.vastel]\nurl = \"" + url + "\"\nhttp_headers = { Authorization = \"Bearer " + token + "\" }\n";

    MCPConnector::disconnect(MCPTool::codex);
    EXPECT_FALSE(QFileInfo::exists(path)) << "no file is created";

    // No file yet: the table alone.
    MCPConnectResult result = MCPConnector::connect(MCPTool::codex, url, token);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.message, "已写入 Codex 配置，重启 Codex 后生效。");
    EXPECT_EQ(QString::fromUtf8(readAll(path)), table);

    // Our table has a subtable, [mcp_servers.vastel.env], that must go along with it, or a value
    // of the old entry would live on in the new one. The file also ends in extra blank lines.
    writeFile(path, "model = \"o3\"\n\n[mcp_servers.vastel]\nurl = \"old\"\n\n[mcp_servers.vastel.env]\nA = \"1\"\n\n"
                    "[mcp_servers.docs]\ncommand = \"npx\"\n\n\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(MCPConnector::connect(MCPTool::codex, url, token).succeeded);
    // The new table goes to the end and not to the old one's place. The three newlines after "npx"
    // shrink to two, so exactly one blank line stands before it.
    EXPECT_EQ(QString::fromUtf8(readAll(path)), "model = \"o3\"\n\n[mcp_servers.docs]\ncommand = \"npx\"\n\n" + table);
    EXPECT_EQ(unixMode(path), 0600u);

    MCPConnector::disconnect(MCPTool::codex);
    // The blank line that set our table apart goes with it, and the file ends in a single newline.
    // The extra ones it had at first do not come back.
    EXPECT_EQ(QString::fromUtf8(readAll(path)), "model = \"o3\"\n\n[mcp_servers.docs]\ncommand = \"npx\"\n");
    // A second disconnect finds nothing of ours and must leave the bytes alone, without trimming
    // further.
    const QByteArray settled = readAll(path);
    MCPConnector::disconnect(MCPTool::codex);
    EXPECT_EQ(readAll(path), settled);
}

TEST_F(MCPConnectorTest, ClaudeCodeRunsRemoveThenAddWithArgumentLists)
{
    // On a first connection there is nothing to remove and the command fails. That must not stop
    // the add that follows.
    const QString log = installClaudeStub(
        "if [ \"$2\" = remove ]; then echo 'No MCP server found with name: vastel'; exit 1; fi\nexit 0");
    // A value with shell syntax stays one argument.
    const QString oddUrl = QStringLiteral("http://127.0.0.1:1/mcp?a=$(touch pwned)&b=`x`;c");
    const MCPConnectResult result = MCPConnector::connect(MCPTool::claudeCode, oddUrl, token);
    EXPECT_TRUE(result.succeeded) << result.message.toStdString();
    EXPECT_EQ(result.message, "已添加到 Claude Code，新开的会话即可使用。");
    // The empty last element makes join end with a newline, as the log does. The URL and the
    // header each take one line, so each arrived as a single argument.
    const QString expected = QStringList{"mcp", "remove", "vastel", "--scope", "user", "--", "mcp", "add", "--transport", "http",
                                         "--scope", "user", "vastel", oddUrl, "--header", "Authorization: Bearer " + token, "--", ""}
                                 .join(u'\n');
    EXPECT_EQ(QString::fromUtf8(readAll(log)), expected);
    // Had a shell seen the URL, its $(touch pwned) would have created this file in the current
    // folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/pwned"));

    // The stub appends, so the earlier calls are cleared away before the disconnect is looked at.
    QFile::remove(log);
    MCPConnector::disconnect(MCPTool::claudeCode);
    EXPECT_EQ(QString::fromUtf8(readAll(log)), "mcp\nremove\nvastel\n--scope\nuser\n--\n");
}

TEST_F(MCPConnectorTest, ClaudeCodeFailuresAreReported)
{
    struct Case { const char *behaviour; QString message; };
    // In the first case sed cuts everything up to "Bearer ", so the add prints the token, and the
    // message must show "…" in its place. In the second, status 127 is the shell's sign for a
    // command not found, so it is reported as a missing program even though "claude" itself was
    // started.
    const Case cases[] = {
        {"echo \"refused header Authorization: Bearer $(printf %s \"$*\" | sed 's/.*Bearer //')\"; exit 2",
         "连接失败：refused header Authorization: Bearer …\n"},
        {"echo 'claude: node: not found'; exit 127", "未找到命令行工具，请先安装"},
    };
    for (const Case &c : cases) {
        installClaudeStub(c.behaviour);
        const MCPConnectResult result = MCPConnector::connect(MCPTool::claudeCode, url, token);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(result.message.contains(token));
    }

    // Longer than a message may be: of the 500 characters only the first 200 are kept after the
    // prefix.
    const QString longOutput(500, u'x');
    installClaudeStub("printf '" + longOutput + "'; exit 1");
    EXPECT_EQ(MCPConnector::connect(MCPTool::claudeCode, url, token).message, "连接失败：" + longOutput.left(200));

    // No folder to search at all gives the same message as status 127 above.
    qputenv("PATH", "/nonexistent");
    const MCPConnectResult missing = MCPConnector::connect(MCPTool::claudeCode, url, token);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.message, "未找到命令行工具，请先安装");
}

TEST_F(MCPConnectorTest, ClaudeIsFoundThroughTheLoginShellAndWhereItsInstallersPutIt)
{
    // Installed as npm does it: a script that "node" runs, so the program must be started
    // with the search path on which it was found.
    struct Case {
        const char *shell;
        QString folder; // below HOME
        QByteArray profile;
    };
    // The first two find the folder through the profile, the second despite a greeting and text
    // with no newline printed ahead of the answer. The others get no help from the shell: the
    // profile is empty, it exits before answering, or the shell does not exist. There only the
    // usual install folders are left to look in.
    const Case cases[] = {
        {"/bin/sh", "tools/npm/bin", "export PATH=\"$HOME/tools/npm/bin:$PATH\"\n"},
        {"/bin/bash", "tools/npm/bin", "echo 'Welcome back'\nprintf 'no newline'\nexport PATH=\"$HOME/tools/npm/bin:$PATH\"\n"},
        {"/bin/bash", ".nvm/versions/node/v22.11.0/bin", ""},
        {"/bin/sh", ".local/bin", "exit 3\n"},
        {"/nonexistent/shell", ".claude/local", ""},
    };
    const QString log = TestEnvironment::home() + "/node-calls.log";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.shell) + " " + c.folder.toStdString());
        // Clears what earlier cases installed, so that only this case's folder can supply the
        // program.
        for (const char *folder : {"tools", ".nvm", ".local", ".claude"})
            QDir(TestEnvironment::home() + "/" + folder).removeRecursively();
        QFile::remove(log);
        const QString bin = TestEnvironment::home() + "/" + c.folder;
        const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // Stands in for node: shift drops the path of the script, which comes first, and the
        // remaining arguments go on one line, each followed by a space.
        writeFile(bin + "/node", "#!/bin/sh\nshift\nprintf '%s ' \"$@\" >> '" + log.toUtf8() + "'\necho >> '" + log.toUtf8() + "'\n",
                  executable);
        // env looks for node on the search path when the script starts. Calling "claude" by its
        // full path alone would not be enough, since this node lies only in the same folder.
        writeFile(bin + "/claude", "#!/usr/bin/env node\n", executable);
        writeFile(TestEnvironment::home() + "/.profile", c.profile);
        qputenv("SHELL", c.shell);
        // Does not contain the install folder, so the program has to be found by other means.
        qputenv("PATH", "/usr/bin:/bin");

        const MCPConnectResult result = MCPConnector::connect(MCPTool::claudeCode, url, token);
        EXPECT_TRUE(result.succeeded) << result.message.toStdString();
        // The space before each newline comes from the stub's printf. Arguments run together here;
        // their exact limits are checked in ClaudeCodeRunsRemoveThenAddWithArgumentLists.
        EXPECT_EQ(QString::fromUtf8(readAll(log)), "mcp remove vastel --scope user \n"
                                                   "mcp add --transport http --scope user vastel " + url
                                                       + " --header Authorization: Bearer " + token + " \n");
    }
    qputenv("SHELL", "/bin/sh");
    // With the folders gone and an empty profile left by the last case, each way of searching
    // comes up empty.
    for (const char *folder : {"tools", ".nvm", ".local", ".claude"})
        QDir(TestEnvironment::home() + "/" + folder).removeRecursively();
    EXPECT_EQ(MCPConnector::connect(MCPTool::claudeCode, url, token).message, "未找到命令行工具，请先安装");
    QFile::remove(TestEnvironment::home() + "/.profile");
}

TEST_F(MCPConnectorTest, OtherToolsGetTheTextOnTheClipboardWithThePrivateMarker)
{
    const QString expected = "{\"mcpServers\":{\"vastel\":{\"url\":\"" + url + "\",\"headers\":{\"Authorization\":\"Bearer " + token + "\"}}}}";
    EXPECT_EQ(MCPConnector::configurationText(url, token), expected);
    // A quote in the URL must be escaped, or it would end the string early and break the JSON. The
    // slashes stay as they are.
    EXPECT_EQ(MCPConnector::configurationText("http://x/\"}", "t"),
              "{\"mcpServers\":{\"vastel\":{\"url\":\"http://x/\\\"}\",\"headers\":{\"Authorization\":\"Bearer t\"}}}}");

    // The application's clipboard when nothing else is wired.
    MCPConnectResult result = MCPConnector::connect(MCPTool::other, url, token);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.message, "连接配置已复制，请粘贴到该工具的 MCP 设置中。");
    const QMimeData *onClipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(onClipboard, nullptr);
    EXPECT_EQ(onClipboard->text(), expected);
    EXPECT_EQ(onClipboard->data("app.vastel.internal"), "mcp");
    // A hint that KDE's clipboard manager knows: content marked "secret" is not to be kept in its
    // history.
    EXPECT_EQ(onClipboard->data("x-kde-passwordManagerHint"), "secret");

    QStringList captured;
    // A writer that is set takes the clipboard's place and gets the marker's type and value apart
    // from the text.
    MCPConnector::setClipboardWriter([&](const QString &text, const QString &markerType, const QByteArray &markerValue) {
        captured = {text, markerType, QString::fromUtf8(markerValue)};
        return true;
    });
    result = MCPConnector::connect(MCPTool::other, url, token);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(captured, (QStringList{expected, "app.vastel.internal", "mcp"}));

    // A writer that returns false makes the connection fail, so the user is not told to paste
    // something that was never copied.
    MCPConnector::setClipboardWriter([](const QString &, const QString &, const QByteArray &) { return false; });
    result = MCPConnector::connect(MCPTool::other, url, token);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message, "无法访问剪贴板");
}

TEST_F(MCPConnectorTest, EmptyTokenIsRefusedAndBackgroundFormsWork)
{
    // An empty token is what a failed generation would leave. It is refused before the file is
    // touched, so no entry with a bare "Bearer " is written.
    const MCPConnectResult refused = MCPConnector::connect(MCPTool::cursor, url, QString());
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(refused.message, "无法生成安全令牌");
    EXPECT_FALSE(QFileInfo::exists(MCPConnector::configurationPath(MCPTool::cursor)));

    // Same work as connect(), done elsewhere; the result may be read once the future has finished.
    QFuture<MCPConnectResult> future = MCPConnector::connectInBackground(MCPTool::cursor, url, token);
    future.waitForFinished();
    EXPECT_TRUE(future.result().succeeded);
    MCPConnector::disconnectInBackground(MCPTool::cursor).waitForFinished();
    // Our entry goes but the emptied "mcpServers" object and the file stay. The wait above makes
    // sure the edit is done before it is read.
    EXPECT_EQ(readJson(MCPConnector::configurationPath(MCPTool::cursor)), (QJsonObject{{"mcpServers", QJsonObject()}}));
}
