/*
 * Puts the endpoint's address and a bearer token into an agent tool's configuration, or takes the
 * entry out again. The background calls hand the blocking ones to the thread pool, and connect()
 * picks a route by tool: a command line run, a JSON edit, a TOML edit or the clipboard. Both file
 * routes read the whole file, edit its text in memory and write as the last step, so an earlier
 * failure leaves the file alone. Failures travel as an optional Change, where none means success.
 * The state kept between calls is the clipboard writer, guarded by a mutex.
 */
#include "mcpserver/MCPConnector.h"

#include "mcp/JSONEditor.h"
#include "mcp/MCPLogging.h"
#include "mcp/TOMLEditor.h"
#include "mcp/TOMLWriter.h"
#include "mcpserver/ClaudeCommandLine.h"
#include "settings/Localization.h"
#include "support/BackgroundWork.h"
#include "support/FileErrorText.h"
#include "support/PathText.h"
#include "support/SecureFile.h"
#include "support/TemporaryFile.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMutex>
#include <QPromise>
#include <QStringDecoder>

#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {
// The entry's name in the tools' configurations. Removal looks for the same name, so entries
// written under another one would stay behind. configurationText() spells it out in its own
// literal, which has to change together with this.
const QString serverKey = QStringLiteral("vastel");
// Other clipboard managers skip content that carries this hint: the text holds a token.
const QString passwordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
// 16 * 1024 * 1024 = 16777216 bytes, the limit handed to the reader for one configuration file.
constexpr qint64 maximumConfigurationBytes = 16 * 1024 * 1024;
// Path of nested keys from the root of a JSON configuration down to our entry. Codex names its
// parent table differently, so updateCodexConfig() builds its own path.
const QStringList ourMember{QStringLiteral("mcpServers"), serverKey};

using Change = std::optional<MCPConnectError>;

// Guards clipboardWriter(): the writer may be set on one thread while another copies it.
QMutex &writerMutex()
{
    static QMutex mutex;
    return mutex;
}

// Empty until setClipboardWriter() is called. Read or assign it only with writerMutex() held.
MCPConnector::ClipboardWriter &clipboardWriter()
{
    static MCPConnector::ClipboardWriter writer;
    return writer;
}

bool writeToApplicationClipboard(const QString &text, const QString &markerType, const QByteArray &markerValue)
{
    // Without a GUI application there is no clipboard to ask for; a missing application instance
    // gives a null cast and ends here too.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(markerType, markerValue);
    data->setData(passwordManagerHint, "secret");
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

QString home()
{
    return QDir::homePath();
}

// An unset, empty or relative XDG_CONFIG_HOME is not an absolute path and falls back to ~/.config.
QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(xdg) ? xdg : home() + QStringLiteral("/.config");
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

MCPConnectError error(const char *key, const QString &argument)
{
    return {Localization::format(key, argument)};
}

// Creates the folder and every missing parent 0700; folders that exist keep their mode.
bool makePrivateFolders(const QString &folder)
{
    // Walks up from the folder to the nearest one that exists, putting each missing level in
    // front, so parents are created before their children. With only /h present, /h/a/b gives the
    // list /h/a, /h/a/b.
    QStringList missing;
    for (QString at = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        // A path that is its own parent is the top; without this stop the walk would not end.
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &path : std::as_const(missing)) {
        // EEXIST is accepted because another process may have created the folder since the walk
        // above.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Catches a path that exists but is not a folder, which the steps above let through.
    return QFileInfo(folder).isDir();
}

// Writes through a temporary file renamed over the target (a symbolic link keeps
// pointing at it). A new file is private; an existing one keeps its permissions, except
// that a file that will hold a token loses those of group and others. The temporary file
// is private from its creation, and a mode that cannot be set fails the write before it
// takes the target's place, so the token is never in a file others may read.
Change writeConfiguration(const QString &path, const QByteArray &bytes, bool holdsToken)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolders(folder))
        return error("无法创建文件夹 %@", PathText::shown(folder));
    // Left empty, the mode tells replaceFile() to keep the target's own. For a token, 0644 & 0700
    // gives 0600 and 0755 gives 0700. stat() follows symbolic links, so the mode read is that of
    // the file behind the link.
    std::optional<mode_t> mode;
    struct stat existing {};
    if (::stat(QFile::encodeName(path).constData(), &existing) != 0)
        mode = S_IRUSR | S_IWUSR;
    else if (holdsToken)
        mode = existing.st_mode & S_IRWXU;
    // The result is an errno value, with 0 for success.
    if (const int code = TemporaryFile::replaceFile(path, bytes, mode)) {
        qCWarning(lcMCP) << "cannot write" << path << strerror(code);
        return MCPConnectError{Localization::substitute(Localization::text("无法写入 %@：%@"),
                                                        {fileName(path), FileErrorText::fromErrno(code)})};
    }
    return std::nullopt;
}

// The file's bytes; none (with `missing` set) when there is no file, an error when it
// exists but cannot be read.
Change readConfiguration(const QString &path, QByteArray *bytes, bool *missing)
{
    *missing = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
    // A symbolic link whose target is gone does not count as missing: exists() is false for it but
    // isSymLink() is true, so it goes on to the read instead of being treated as an absent file.
    if (*missing)
        return std::nullopt;
    QString reason;
    if (!SecureFile::readRegularFile(path, maximumConfigurationBytes, bytes, &reason)) {
        qCWarning(lcMCP) << "cannot read" << path << reason;
        return error("无法读取 %@，未做修改", fileName(path));
    }
    return std::nullopt;
}

// Sets our entry under "mcpServers" in a JSON configuration (none: removes it), editing
// the text so that every other byte stays as it was. A missing file is created only to
// set the entry; nothing is written when there is nothing to remove.
Change updateJSON(const QString &path, const std::optional<QJsonObject> &entry)
{
    QByteArray bytes;
    bool missing = false;
    if (Change failure = readConfiguration(path, &bytes, &missing))
        return failure;
    // A missing file leaves the bytes empty, so it shares this path with a file of blank space
    // only: connecting writes a fresh document, removing writes nothing.
    if (bytes.trimmed().isEmpty()) {
        if (!entry)
            return std::nullopt;
        const QJsonObject root{{QStringLiteral("mcpServers"), QJsonObject{{serverKey, *entry}}}};
        return writeConfiguration(path, QJsonDocument(root).toJson(QJsonDocument::Indented), true);
    }
    JSONEditor editor(bytes);
    if (editor.isValid()) {
        if (entry)
            editor.set(ourMember, *entry);
        else if (!editor.remove(ourMember))
            return std::nullopt;
    }
    // Asked again after the edit, so that a text that did not parse and an entry that could not be
    // set both end here, before anything is written.
    if (!editor.isValid()) {
        qCWarning(lcMCP) << "cannot edit" << path << editor.error();
        return error("%@ 不是有效的 JSON，未做修改", fileName(path));
    }
    // A removal passes false, so the file keeps its permissions.
    return writeConfiguration(path, editor.text(), entry.has_value());
}

// With both a URL and a token the Codex entry is replaced; with either absent it is removed.
Change updateCodexConfig(const std::optional<QString> &url, const std::optional<QString> &token)
{
    const QString path = MCPConnector::configurationPath(MCPTool::codex);
    const bool adding = url && token;
    QByteArray bytes;
    bool missing = false;
    if (Change failure = readConfiguration(path, &bytes, &missing))
        return failure;
    if (missing && !adding)
        return std::nullopt;

    // Stateless makes a UTF-8 sequence cut off at the end of the file an error instead of
    // something held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens as the result is converted to QString, so hasError() means something only
    // after this line.
    const QString text = decoder.decode(bytes);
    TOMLEditor editor(text);
    if (decoder.hasError() || !editor.isValid()) {
        qCWarning(lcMCP) << "cannot parse" << path << (decoder.hasError() ? QStringLiteral("not UTF-8") : editor.error());
        return error("%@ 不是有效的 TOML，未做修改", fileName(path));
    }
    const QStringList table{QStringLiteral("mcp_servers"), serverKey};
    // Also done when adding: TOML does not allow the same table twice, so the old one has to go
    // before the new one is appended.
    const bool removed = editor.remove(table);
    if (!adding && !removed)
        return std::nullopt;
    // Asked once our old table is out of the text. Not every valid file can take the table; TOML
    // forbids extending an inline table by a later header, for example. The removal so far is in
    // memory only, so returning here leaves the file untouched.
    if (adding && !editor.canAppendTable(table))
        return error("无法在 %@ 中添加 vastel 条目，未做修改", fileName(path));

    // Trimming gives a fixed layout whatever the file ended with: one blank line before the new
    // table and a single newline at the end. An empty file gets no leading blank line.
    QString result = editor.text().trimmed();
    if (adding) {
        if (!result.isEmpty())
            result += QStringLiteral("\n\n");
        result += TOMLWriter::tableHeader(table) + u'\n' + TOMLWriter::stringEntry(QStringLiteral("url"), *url) + u'\n'
            + TOMLWriter::key(QStringLiteral("http_headers")) + QStringLiteral(" = ")
            + TOMLWriter::inlineTable({{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token}});
    }
    return writeConfiguration(path, (result + u'\n').toUtf8(), adding);
}

// The entry shape shared by Cursor and WorkBuddy, which are given the HTTP address directly.
QJsonObject urlEntry(const QString &url, const QString &token)
{
    return QJsonObject{{QStringLiteral("url"), url},
                       {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Authorization"), QString(QStringLiteral("Bearer ") + token)}}}};
}

// Claude Desktop is given a command to start, mcp-remote through npx, which is told the address.
// The token goes into the environment entry, and the header argument names only the variable, so
// the argument list does not contain the token.
QJsonObject claudeDesktopEntry(const QString &url, const QString &token)
{
    return QJsonObject{
        {QStringLiteral("command"), QStringLiteral("npx")},
        {QStringLiteral("args"), QJsonArray{QStringLiteral("-y"), QStringLiteral("mcp-remote"), url, QStringLiteral("--allow-http"),
                                            QStringLiteral("--header"), QStringLiteral("Authorization:${VASTEL_AUTH}")}},
        {QStringLiteral("env"), QJsonObject{{QStringLiteral("VASTEL_AUTH"), QString(QStringLiteral("Bearer ") + token)}}},
    };
}

// A JSON string literal written by the JSON writer.
QString jsonString(const QString &value)
{
    // A string is wrapped in an array because a JSON document has an array or object at its root;
    // the brackets are then cut off. For a, the text ["a"] has 5 bytes, and mid(1, 3) leaves "a"
    // with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

MCPConnectResult outcome(const Change &failure, const char *successKey)
{
    if (failure)
        return {false, failure->message};
    return {true, Localization::text(successKey)};
}

// Blocks on a process or on file access, so connectInBackground() runs it on the pool.
MCPConnectResult connectToFile(MCPTool tool, const QString &url, const QString &token)
{
    switch (tool) {
    case MCPTool::claudeCode: {
        const std::optional<ClaudeCommandLine> claude = ClaudeCommandLine::find();
        if (!claude)
            return {false, Localization::text("未找到命令行工具，请先安装")};
        // Clears an earlier entry of the same name before adding. The result is ignored, since on
        // a first connection there is nothing to remove; only the add decides the outcome.
        claude->run(MCPConnector::claudeRemoveArguments(), token);
        return outcome(claude->run(MCPConnector::claudeAddArguments(url, token), token), "已添加到 Claude Code，新开的会话即可使用。");
    }
    case MCPTool::claudeDesktop:
        return outcome(updateJSON(MCPConnector::configurationPath(tool), claudeDesktopEntry(url, token)),
                       "已写入 Claude Desktop 配置，请重启 Claude Desktop（需要已安装 Node.js）。");
    case MCPTool::codex:
        return outcome(updateCodexConfig(url, token), "已写入 Codex 配置，重启 Codex 后生效。");
    case MCPTool::cursor:
        return outcome(updateJSON(MCPConnector::configurationPath(tool), urlEntry(url, token)), "已写入 Cursor 配置，重启 Cursor 后生效。");
    case MCPTool::workBuddy:
        return outcome(updateJSON(MCPConnector::configurationPath(tool), urlEntry(url, token)),
                       "已写入 WorkBuddy 配置，重启 WorkBuddy 后生效。");
    case MCPTool::other:
        break;
    }
    // Reached only for `other`, which connect() sends to connectOther() instead.
    return {false, {}};
}

MCPConnectResult connectOther(const QString &url, const QString &token)
{
    const QString text = MCPConnector::configurationText(url, token);
    MCPConnector::ClipboardWriter writer;
    {
        // The writer is copied under the lock and called after its release, so a writer that
        // itself calls setClipboardWriter() does not deadlock.
        QMutexLocker lock(&writerMutex());
        writer = clipboardWriter();
    }
    if (!writer)
        writer = writeToApplicationClipboard;
    const bool written = writer(text, MCPConnector::clipboardMarkerType, MCPConnector::clipboardMarkerValue);
    if (!written)
        return {false, Localization::text("无法访问剪贴板")};
    return {true, Localization::text("连接配置已复制，请粘贴到该工具的 MCP 设置中。")};
}
} // namespace

const QString MCPConnector::clipboardMarkerType = QStringLiteral("app.vastel.internal");

// An empty function brings back the default, which connectOther() uses when no writer is set.
void MCPConnector::setClipboardWriter(ClipboardWriter writer)
{
    QMutexLocker lock(&writerMutex());
    clipboardWriter() = std::move(writer);
}

std::optional<QString> MCPConnector::newToken()
{
    // Uninitialized memory, so it may be turned into a token only once the loop has filled all 32
    // bytes.
    QByteArray bytes(32, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        // May deliver fewer bytes than asked: after 10 of 32, the next call asks for 22 at offset
        // 10.
        const ssize_t got = ::getrandom(bytes.data() + filled, size_t(bytes.size() - filled), 0);
        if (got < 0) {
            // Interrupted by a signal before any byte came, which is no failure of the source.
            if (errno == EINTR)
                continue;
            qCCritical(lcMCP) << "the kernel's random source failed; no token made";
            return std::nullopt;
        }
        filled += got;
    }
    // The base64url alphabet has - and _ in place of + and /, and no = remains at the end.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Only Claude Desktop's path follows XDG_CONFIG_HOME; the others sit in fixed folders under the
// home directory.
QString MCPConnector::configurationPath(MCPTool tool)
{
    switch (tool) {
    case MCPTool::claudeDesktop: return configHome() + QStringLiteral("/Claude/claude_desktop_config.json");
    case MCPTool::cursor: return home() + QStringLiteral("/.cursor/mcp.json");
    case MCPTool::workBuddy: return home() + QStringLiteral("/.workbuddy/mcp.json");
    case MCPTool::codex: return home() + QStringLiteral("/.codex/config.toml");
    case MCPTool::claudeCode:
    case MCPTool::other:
        break;
    }
    return {};
}

// QJsonObject keeps its keys sorted, which would put "headers" first. The four closing braces end
// headers, vastel, mcpServers and the root, in that order.
QString MCPConnector::configurationText(const QString &url, const QString &token)
{
    // Written by hand to keep "url" before "headers"; every value goes through the JSON
    // writer.
    return QStringLiteral("{\"mcpServers\":{\"vastel\":{\"url\":") + jsonString(url)
        + QStringLiteral(",\"headers\":{\"Authorization\":") + jsonString(QStringLiteral("Bearer ") + token)
        + QStringLiteral("}}}}");
}

// The header's name and value are one argument, with the space inside it.
QStringList MCPConnector::claudeAddArguments(const QString &url, const QString &token)
{
    return {QStringLiteral("mcp"), QStringLiteral("add"), QStringLiteral("--transport"), QStringLiteral("http"),
            QStringLiteral("--scope"), QStringLiteral("user"), serverKey, url,
            QStringLiteral("--header"), QStringLiteral("Authorization: Bearer ") + token};
}

// The scope has to match the one in claudeAddArguments(), or the removal would not look where the
// entry was added.
QStringList MCPConnector::claudeRemoveArguments()
{
    return {QStringLiteral("mcp"), QStringLiteral("remove"), serverKey, QStringLiteral("--scope"), QStringLiteral("user")};
}

MCPConnectResult MCPConnector::connect(MCPTool tool, const QString &url, const QString &token)
{
    // An empty token is how a caller passes on that newToken() gave none. It is refused before a
    // file, the command line or the clipboard is touched.
    if (token.isEmpty())
        return {false, Localization::text("无法生成安全令牌")};
    if (tool == MCPTool::other)
        return connectOther(url, token);
    return connectToFile(tool, url, token);
}

void MCPConnector::disconnect(MCPTool tool)
{
    Change failure;
    switch (tool) {
    case MCPTool::claudeCode:
        if (const std::optional<ClaudeCommandLine> claude = ClaudeCommandLine::find())
            failure = claude->run(claudeRemoveArguments(), {});
        else
            failure = MCPConnectError{Localization::text("未找到命令行工具，请先安装")};
        break;
    case MCPTool::claudeDesktop:
    case MCPTool::cursor:
    case MCPTool::workBuddy:
        failure = updateJSON(configurationPath(tool), std::nullopt);
        break;
    case MCPTool::codex:
        failure = updateCodexConfig(std::nullopt, std::nullopt);
        break;
    case MCPTool::other:
        break;
    }
    // The one trace of a failed removal, as the caller gets nothing back.
    if (failure)
        qCInfo(lcMCP) << "removing the registration from" << mcpToolRawValue(tool) << "failed:" << failure->message;
}

QFuture<MCPConnectResult> MCPConnector::connectInBackground(MCPTool tool, const QString &url, const QString &token)
{
    // Neither case needs the pool: the clipboard belongs to the calling thread, and an empty token
    // is refused without any work. The future returned is already finished.
    if (tool == MCPTool::other || token.isEmpty()) {
        QPromise<MCPConnectResult> promise;
        promise.start();
        promise.addResult(connect(tool, url, token));
        promise.finish();
        return promise.future();
    }
    // Captured by value, since the work may run after the caller's strings are gone.
    return runOnPool<MCPConnectResult>([tool, url, token] { return connect(tool, url, token); });
}

QFuture<void> MCPConnector::disconnectInBackground(MCPTool tool)
{
    return runOnPool<void>([tool] { disconnect(tool); });
}
