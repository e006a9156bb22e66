#include "mcp/MCPHistoryTools.h"
#include "clips/ClipSearch.h"

#include "support/UuidText.h"

#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

QJsonObject property(const char *type, const char *description)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("description"), QLatin1String(description)}};
}

QJsonObject toolResult(const QString &text, bool isError)
{
    return QJsonObject{
        {QStringLiteral("content"),
         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}},
        {QStringLiteral("isError"), isError},
    };
}

// Pretty-printed JSON (object keys come out sorted). A value that cannot be written
// makes the call an error rather than an empty success.
QJsonObject jsonResult(const QJsonValue &value)
{
    QByteArray json;
    if (value.isArray())
        json = QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    else if (value.isObject())
        json = QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    if (json.isEmpty())
        return toolResult(QStringLiteral("Could not build the result"), true);
    return toolResult(QString::fromUtf8(json), false);
}

// The "limit" argument when it is a whole number, else the default; kept within 1...100.
int limitArgument(const QJsonObject &arguments)
{
    const QJsonValue value = arguments.value(QLatin1String("limit"));
    double limit = MCPHistoryTools::defaultLimit;
    if (value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() == std::trunc(value.toDouble()))
        limit = value.toDouble();
    return int(std::clamp(limit, 1.0, double(MCPHistoryTools::maximumLimit)));
}

// The first `limit` user-perceived characters and the total count of them.
QString firstCharacters(const QString &text, int limit, qsizetype *total)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype cut = text.size();
    while (finder.toNextBoundary() >= 0) {
        ++count;
        if (count == limit)
            cut = finder.position();
    }
    *total = count;
    return count > limit ? text.first(cut) : text;
}

// The previews of the first `limit` clips that pass the test, in the given order.
QJsonArray summaries(const QList<const ClipItem *> &clips, int limit, const std::function<bool(const ClipItem &)> &passes)
{
    QJsonArray array;
    for (const ClipItem *clip : clips) {
        if (array.size() == limit)
            break;
        if (passes(*clip))
            array.append(MCPHistoryTools::summary(*clip, MCPHistoryTools::previewLength));
    }
    return array;
}

} // namespace

const QJsonArray &MCPHistoryTools::tools()
{
    static const QJsonArray descriptors = [] {
        const QJsonObject limit = property("integer", "Maximum items to return (default 20, max 100)");
        return QJsonArray{
            QJsonObject{
                {QStringLiteral("name"), QStringLiteral("list_clips")},
                {QStringLiteral("description"),
                 QStringLiteral("List recent clipboard history items, newest first. Text is shortened; use get_clip for the full content.")},
                {QStringLiteral("inputSchema"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                             {QStringLiteral("properties"),
                              QJsonObject{
                                  {QStringLiteral("limit"), limit},
                                  {QStringLiteral("type"), property("string", "Optional filter: text, link, image, file, markdown")},
                                  {QStringLiteral("favorites_only"), property("boolean", "Only return starred items")},
                                  {QStringLiteral("pinned_only"), property("boolean", "Only return pinned items")},
                              }}}},
            },
            QJsonObject{
                {QStringLiteral("name"), QStringLiteral("search_clips")},
                {QStringLiteral("description"), QStringLiteral("Search clipboard history by text, title or source application.")},
                {QStringLiteral("inputSchema"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                             {QStringLiteral("properties"),
                              QJsonObject{
                                  {QStringLiteral("query"), property("string", "Text to search for")},
                                  {QStringLiteral("limit"), limit},
                              }},
                             {QStringLiteral("required"), QJsonArray{QStringLiteral("query")}}}},
            },
            QJsonObject{
                {QStringLiteral("name"), QStringLiteral("get_clip")},
                {QStringLiteral("description"), QStringLiteral("Get the full content of one clipboard item by id.")},
                {QStringLiteral("inputSchema"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                             {QStringLiteral("properties"),
                              QJsonObject{{QStringLiteral("id"), property("string", "Item id returned by list_clips or search_clips")}}},
                             {QStringLiteral("required"), QJsonArray{QStringLiteral("id")}}}},
            },
        };
    }();
    return descriptors;
}

bool MCPHistoryTools::matches(const ClipItem &clip, const QString &type)
{
    if (type == QLatin1String("markdown"))
        return clip.isMarkdown();
    if (type == QLatin1String("text"))
        return clip.kind == ClipItem::Kind::text && !clip.isMarkdown() && clip.captureType() != CaptureType::link;
    if (type == QLatin1String("link"))
        return clip.captureType() == CaptureType::link;
    if (type == QLatin1String("image"))
        return clip.kind == ClipItem::Kind::image;
    if (type == QLatin1String("file") || type == QLatin1String("files"))
        return clip.kind == ClipItem::Kind::files;
    return false;
}

bool MCPHistoryTools::searchMatches(const ClipItem &clip, const QString &query)
{
    return ClipSearch::matches(clip, ClipSearch::prepared(query));
}

QJsonObject MCPHistoryTools::summary(const ClipItem &clip, std::optional<int> previewLength)
{
    QJsonObject object{
        {QStringLiteral("id"), UuidText::toString(clip.id)},
        {QStringLiteral("type"), clip.isMarkdown() ? QStringLiteral("Markdown") : clip.captureType().title()},
        {QStringLiteral("title"), clip.title()},
        {QStringLiteral("source"), clip.source},
        {QStringLiteral("copiedAt"), clip.createdAt.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("pinned"), clip.pinned},
        {QStringLiteral("favorite"), clip.favorite.value_or(false)},
    };
    switch (clip.kind) {
    case ClipItem::Kind::image:
        object.insert(QStringLiteral("note"), QStringLiteral("Image content is not shared over MCP."));
        break;
    case ClipItem::Kind::files:
        object.insert(QStringLiteral("fileCount"), clip.filePaths ? clip.filePaths->size() : 0);
        break;
    case ClipItem::Kind::text: {
        const QString text = clip.text.value_or(QString());
        if (!previewLength) {
            object.insert(QStringLiteral("text"), text);
            break;
        }
        qsizetype length = 0;
        const QString preview = firstCharacters(text, *previewLength, &length);
        if (length > *previewLength) {
            object.insert(QStringLiteral("text"), QString(preview + QChar(0x2026)));
            object.insert(QStringLiteral("truncated"), true);
            object.insert(QStringLiteral("length"), length);
        } else {
            object.insert(QStringLiteral("text"), text);
        }
        break;
    }
    }
    return object;
}

QJsonObject MCPHistoryTools::callTool(const QString &name, const QJsonObject &arguments, const QList<ClipItem> &clips)
{
    const int limit = limitArgument(arguments);
    // Newest first; clips of the same time keep the store's order.
    QList<std::pair<qint64, const ClipItem *>> byTime;
    byTime.reserve(clips.size());
    for (const ClipItem &clip : clips)
        byTime.append({clip.createdAt.toMSecsSinceEpoch(), &clip});
    std::stable_sort(byTime.begin(), byTime.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<const ClipItem *> sorted;
    sorted.reserve(byTime.size());
    for (const auto &entry : std::as_const(byTime))
        sorted.append(entry.second);

    if (name == QLatin1String("list_clips")) {
        const bool favoritesOnly = arguments.value(QLatin1String("favorites_only")) == QJsonValue(true);
        const bool pinnedOnly = arguments.value(QLatin1String("pinned_only")) == QJsonValue(true);
        const QJsonValue typeValue = arguments.value(QLatin1String("type"));
        const QString type = typeValue.isString() ? typeValue.toString().toLower() : QString();
        return jsonResult(summaries(sorted, limit, [&](const ClipItem &clip) {
            return (!favoritesOnly || clip.favorite.value_or(false)) && (!pinnedOnly || clip.pinned)
                && (type.isEmpty() || matches(clip, type));
        }));
    }

    if (name == QLatin1String("search_clips")) {
        const QJsonValue queryValue = arguments.value(QLatin1String("query"));
        const QString query = queryValue.isString() ? queryValue.toString().trimmed() : QString();
        if (query.isEmpty())
            return toolResult(QStringLiteral("query is required"), true);
        return jsonResult(summaries(sorted, limit, [&](const ClipItem &clip) { return searchMatches(clip, query); }));
    }

    if (name == QLatin1String("get_clip")) {
        const QJsonValue idValue = arguments.value(QLatin1String("id"));
        const std::optional<QUuid> id = idValue.isString() ? UuidText::parse(idValue.toString()) : std::nullopt;
        const auto found = id ? std::find_if(sorted.cbegin(), sorted.cend(), [&](const ClipItem *clip) { return clip->id == *id; })
                              : sorted.cend();
        if (found == sorted.cend())
            return toolResult(QStringLiteral("No clipboard item with that id"), true);
        QJsonObject object = summary(**found, std::nullopt);
        if ((*found)->filePaths)
            object.insert(QStringLiteral("files"), QJsonArray::fromStringList(*(*found)->filePaths));
        return jsonResult(object);
    }

    return toolResult(QStringLiteral("Unknown tool: ") + name, true);
}
