#pragma once

#include <QLoggingCategory>

// "app.vastel.clipboard.mcp": the local MCP endpoint and the agent connectors. Never
// logs clip content or tokens.
Q_DECLARE_LOGGING_CATEGORY(lcMCP)
