/*
 * Maps agent tools to the raw strings recorded as a client's kind and to the names shown to the
 * user. One switch serves both directions of the raw mapping, since parsing tries each listed tool
 * until its raw value matches. The shown name of a client builds on that parsing and on the
 * display names.
 */
#include "mcpserver/MCPTool.h"

#include "settings/Localization.h"

namespace {
const char *const otherToolName = "其他工具（复制配置）";
}

const std::array<MCPTool, 6> &allMCPTools()
{
    // A tool left out here would still have a raw value, but parsing that value would give
    // nullopt.
    static const std::array<MCPTool, 6> tools{MCPTool::claudeCode, MCPTool::claudeDesktop, MCPTool::codex,
                                              MCPTool::cursor,     MCPTool::workBuddy,     MCPTool::other};
    return tools;
}

QString mcpToolRawValue(MCPTool tool)
{
    switch (tool) {
    case MCPTool::claudeCode: return QStringLiteral("claudeCode");
    case MCPTool::claudeDesktop: return QStringLiteral("claudeDesktop");
    case MCPTool::codex: return QStringLiteral("codex");
    case MCPTool::cursor: return QStringLiteral("cursor");
    case MCPTool::workBuddy: return QStringLiteral("workBuddy");
    case MCPTool::other: return QStringLiteral("other");
    }
    return {};
}

std::optional<MCPTool> mcpToolFromRawValue(const QString &raw)
{
    for (MCPTool tool : allMCPTools()) {
        if (mcpToolRawValue(tool) == raw)
            return tool;
    }
    return std::nullopt;
}

QString mcpToolDisplayName(MCPTool tool)
{
    switch (tool) {
    case MCPTool::claudeCode: return QStringLiteral("Claude Code");
    case MCPTool::claudeDesktop: return QStringLiteral("Claude Desktop");
    case MCPTool::codex: return QStringLiteral("Codex");
    case MCPTool::cursor: return QStringLiteral("Cursor");
    case MCPTool::workBuddy: return QStringLiteral("WorkBuddy");
    case MCPTool::other: return Localization::text(otherToolName);
    }
    return {};
}

QString mcpClientShownName(const QString &kind, const QString &recordedName)
{
    // An unknown kind parses to nullopt, which equals no tool, so its recorded name is returned
    // unchanged.
    if (mcpToolFromRawValue(kind) == MCPTool::other) {
        // The language used at recording is not known here, so the name is compared with its text
        // in each shipped language.
        for (const QString &language : Localization::shippedLanguages()) {
            if (recordedName == Localization::text(QString::fromUtf8(otherToolName), language))
                return mcpToolDisplayName(MCPTool::other);
        }
    }
    return recordedName;
}
