#pragma once

#include "mcpserver/MCPTool.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A failure to register the endpoint in an agent tool; the message is shown as is.
struct MCPConnectError {
    QString message;
};

struct MCPConnectResult {
    bool succeeded = false;
    // The success message, or the error's message.
    QString message;
};

// Registers the local MCP endpoint in an agent tool on this machine under the server
// key "vastel", or removes it again: Claude Code through its "claude" command line,
// Claude Desktop, Cursor and WorkBuddy through their JSON files, Codex through its TOML
// file; for any other tool the configuration text goes to the clipboard.
//
// Files are edited as text: only Vastel's entry is inserted, replaced or removed and
// every other byte stays. A file that will hold a token is made private to the user
// (folders made for it too); a file that cannot be read or parsed is never touched.
class MCPConnector {
public:
    // Puts `text` on the clipboard as plain text together with the private marker type
    // and its value (so that Vastel does not capture its own write), hidden from other
    // clipboard managers (the text holds a token). False when there is no clipboard.
    // The default writes the application's clipboard directly.
    using ClipboardWriter = std::function<bool(const QString &text, const QString &markerType, const QByteArray &markerValue)>;
    static void setClipboardWriter(ClipboardWriter writer);

    // 32 bytes from the kernel's random source as unpadded base64url (43 characters);
    // none when the random source fails, never a predictable token.
    static std::optional<QString> newToken();

    // Blocking forms. `other` writes the clipboard and so belongs on the main thread.
    static MCPConnectResult connect(MCPTool tool, const QString &url, const QString &token);
    // Removes the registration; failures are logged and otherwise ignored.
    static void disconnect(MCPTool tool);

    // The same work on the thread pool (the clipboard write for `other` happens at
    // once, on the calling thread).
    static QFuture<MCPConnectResult> connectInBackground(MCPTool tool, const QString &url, const QString &token);
    static QFuture<void> disconnectInBackground(MCPTool tool);

    // Where a tool's configuration file lives; empty for Claude Code and other tools.
    static QString configurationPath(MCPTool tool);
    // The compact JSON text that other tools are given.
    static QString configurationText(const QString &url, const QString &token);
    // The arguments given to "claude" to add the server.
    static QStringList claudeAddArguments(const QString &url, const QString &token);
    static QStringList claudeRemoveArguments();

    // The private clipboard marker on the configuration text, and its value.
    static const QString clipboardMarkerType;
    static constexpr const char *clipboardMarkerValue = "mcp";
};
