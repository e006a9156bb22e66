#pragma once

#include <QString>

#include <array>
#include <optional>

// The agent tools in which Vastel can register its MCP endpoint; `other` stands for any
// tool that is configured by pasting a configuration text. The raw value (the case
// name) is what a registered client records as its kind.
enum class MCPTool { claudeCode, claudeDesktop, codex, cursor, workBuddy, other };

const std::array<MCPTool, 6> &allMCPTools();
QString mcpToolRawValue(MCPTool tool);
// Exactly the six raw values, letter case included.
std::optional<MCPTool> mcpToolFromRawValue(const QString &raw);
// The name shown in the connect menu and the list of connected tools: the products'
// own names as written, "其他工具（复制配置）" in the interface language.
QString mcpToolDisplayName(MCPTool tool);
// The name a registered client is shown under. A client of the `other` kind was recorded
// under that kind's name in the interface language of the day; it is shown in today's.
// Any other name stays as recorded.
QString mcpClientShownName(const QString &kind, const QString &recordedName);
