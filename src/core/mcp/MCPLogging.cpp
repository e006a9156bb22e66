/*
 * Defines the logging category that the header declares for other code.
 */
#include "mcp/MCPLogging.h"

Q_LOGGING_CATEGORY(lcMCP, "app.vastel.clipboard.mcp")
