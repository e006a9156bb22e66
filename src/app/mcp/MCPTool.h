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
