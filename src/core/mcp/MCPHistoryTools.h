#pragma once

#include "clips/ClipItem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The three read-only tools that agents call over MCP: "list_clips", "search_clips"
// and "get_clip". Each answer is one text content holding pretty-printed JSON; image
// bytes and file contents are never sent. Tool failures are results with "isError".
class MCPHistoryTools {
public:
    static constexpr int defaultLimit = 20;
    static constexpr int maximumLimit = 100;
    static constexpr int previewLength = 200;

    // The descriptors for "tools/list", built once.
    static const QJsonArray &tools();

    // Answers one tool call over a snapshot of the history (in the store's order).
    static QJsonObject callTool(const QString &name, const QJsonObject &arguments, const QList<ClipItem> &clips);

    // The "type" filter of "list_clips", with the type text already lower-cased.
    static bool matches(const ClipItem &clip, const QString &type);

    // One clip as the tools describe it; the text is cut to previewLength characters
    // (user-perceived characters) when one is given.
    static QJsonObject summary(const ClipItem &clip, std::optional<int> previewLength);
};
