/*
 * Answers the tool calls by filtering a list of clips and writing the hits as JSON inside a text
 * result. callTool cleans the arguments and picks a branch by tool name; listing and searching
 * each hand summaries a test, while get_clip looks for one id. All three walk the clips through
 * forEachNewestFirst and describe them with summaryMembers, which cuts the text when it is given a
 * length. The clips are read and never changed, and the one thing kept between calls is the
 * descriptor array.
 */
#include "mcp/MCPHistoryTools.h"
#include "clips/ClipSearch.h"

#include "mcp/ToolJsonWriter.h"
#include "support/TextCut.h"
#include "support/UuidText.h"


#include <algorithm>
#include <limits>
#include <vector>
#include <functional>
#include <cmath>

namespace {

// Both strings are read as Latin-1, so descriptions must stay within that set; other characters
// would come out garbled.
QJsonObject property(const char *type, const char *description)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("description"), QLatin1String(description)}};
}

// Successes and failures share this shape and differ in isError. The text is a JSON string, so a
// JSON answer placed in it is escaped once more when the reply is written.
QJsonObject toolResult(const QString &text, bool isError)
{
    return QJsonObject{
        {QStringLiteral("content"),
         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}},
        {QStringLiteral("isError"), isError},
    };
}

// A pretty-printed JSON answer (keys sorted, as Qt's writer sorts them).
QJsonObject jsonResult(const QByteArray &json)
{
    return toolResult(QString::fromUtf8(json), false);
}

// The "limit" argument when it is a whole number, else the default; kept within 1...100.
int limitArgument(const QJsonObject &arguments)
{
    const QJsonValue value = arguments.value(QLatin1String("limit"));
    // Anything but a whole number leaves the default: 2.5, "5" and a missing argument all give 20.
    double limit = MCPHistoryTools::defaultLimit;
    if (value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() == std::trunc(value.toDouble()))
        limit = value.toDouble();
    // Clamped while still a double, because converting a double outside int's range is undefined.
    // So 1e12 becomes 100, and 0 or -5 becomes 1.
    return int(std::clamp(limit, 1.0, double(MCPHistoryTools::maximumLimit)));
}

// The first `limit` user-perceived characters and the total count of them.
QString firstCharacters(const QString &text, int limit, qsizetype *total)
{
    // A negative end and an end at the text's size both mean that nothing has to be cut.
    const qsizetype end = TextCut::characterEnd(text, limit);
    if (end < 0 || end == text.size()) {
        // Whole; its exact count is only needed when it is cut.
        *total = limit;
        return text;
    }
    *total = TextCut::characterCount(text);
    return text.first(end);
}

// The clips newest first; clips of the same time keep the store's order. The store
// keeps its clips in that order already, so nearly always this only looks and hands
// back no list (`sorted` stays empty: the clips are in order as they are).
void newestFirst(const QList<ClipItem> &clips, std::vector<const ClipItem *> *sorted)
{
    // Starting from the largest value keeps the first clip from counting as out of order.
    qint64 previous = std::numeric_limits<qint64>::max();
    bool inOrder = true;
    for (const ClipItem &clip : clips) {
        const qint64 time = clip.createdAt.toMSecsSinceEpoch();
        // Strictly greater, so clips with equal times still count as in order, in agreement with
        // the stable sort below.
        if (time > previous) {
            inOrder = false;
            break;
        }
        previous = time;
    }
    if (inOrder)
        return;
    // The pointers refer into `clips`, so the list must stay unchanged while `sorted` is in use.
    sorted->reserve(size_t(clips.size()));
    for (const ClipItem &clip : clips)
        sorted->push_back(&clip);
    // Has to be a stable sort: a plain one could swap clips of the same millisecond and lose the
    // store's order.
    std::stable_sort(sorted->begin(), sorted->end(), [](const ClipItem *a, const ClipItem *b) {
        return a->createdAt.toMSecsSinceEpoch() > b->createdAt.toMSecsSinceEpoch();
    });
}

// Calls `visit` with the clips newest first until it returns false.
void forEachNewestFirst(const QList<ClipItem> &clips, const std::function<bool(const ClipItem &)> &visit)
{
    std::vector<const ClipItem *> sorted;
    newestFirst(clips, &sorted);
    // Empty means either that the clips are in order already or that there are none; walking the
    // list itself is right for both.
    if (sorted.empty()) {
        for (const ClipItem &clip : clips) {
            if (!visit(clip))
                return;
        }
        return;
    }
    for (const ClipItem *clip : sorted) {
        if (!visit(*clip))
            return;
    }
}

// The time as Qt writes it in ISO 8601 in UTC with whole seconds ("2024-05-01T08:30:00Z"),
// written here for the years 1000 to 9999 (every clip anyone copied): Qt's own
// formatting took a tenth of an answer's time.
QString isoTime(const QDateTime &time)
{
    if (!time.isValid())
        return time.toUTC().toString(Qt::ISODate);
    const qint64 ms = time.toMSecsSinceEpoch();
    // Division truncates towards zero, so times before 1970 with a part of a second need one less:
    // -1 ms gives second -1 (23:59:59 the day before), while -1000 ms is exactly -1 and is left
    // alone.
    qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    qint64 days = seconds / 86400;
    qint64 ofDay = seconds % 86400;
    // The same rounding down for days: second -1 gives day 0 and -1 of the day, corrected to day
    // -1 and 86399.
    if (ofDay < 0) {
        ofDay += 86400;
        --days;
    }
    // The proleptic Gregorian date of a day number (days since 1970-01-01).
    days += 719468;
    // Days now count from 1 March of year 0, in eras of 400 years or 146097 days. For 2024-05-01,
    // day 19844 becomes 739312, which is era 5 and day 8827 within it.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // The divisions take out the leap days before dividing by 365: 8827 less 6 gives year 24 of
    // the era.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    // Years start in March here, which puts a leap day at the very end of its year, where it moves
    // no other date. The example gives day 61.
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The five months from March to July have 153 days and the pattern then repeats, so this
    // yields 0 for March up to 11 for February. Day 61 gives 2, which is May, and the next line
    // gives day 1.
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close the shifted year but belong to the next calendar year, hence the
    // extra 1.
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // The buffer below has room for exactly four year digits, so other years are left to Qt.
    if (year < 1000 || year > 9999)
        return time.toUTC().toString(Qt::ISODate);
    char text[21];
    // Fills the field from its last digit backwards, so short values get leading zeros: month 5 in
    // two digits becomes "05".
    const auto put = [&text](int at, qint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    text[10] = 'T';
    put(11, ofDay / 3600, 2);
    text[13] = ':';
    // Second 30600 of the day is minute 510, and 510 % 60 leaves 30; the hour above is 8, giving
    // 08:30.
    put(14, ofDay / 60 % 60, 2);
    text[16] = ':';
    put(17, ofDay % 60, 2);
    text[19] = 'Z';
    // The length is passed because the buffer has no terminating zero.
    return QString::fromLatin1(text, 20);
}

// One clip as the tools describe it (see MCPHistoryTools::summary).
ToolJsonWriter::Object summaryMembers(const ClipItem &clip, std::optional<int> previewLength)
{
    // These members are the same for every kind of clip; the switch below adds what depends on the
    // kind. A favorite state that is not set is reported as false.
    ToolJsonWriter::Object members{
        {QLatin1StringView("id"), UuidText::toString(clip.id)},
        {QLatin1StringView("type"), clip.isMarkdown() ? QStringLiteral("Markdown") : clip.captureType().title()},
        {QLatin1StringView("title"), clip.title()},
        {QLatin1StringView("source"), clip.source},
        {QLatin1StringView("copiedAt"), isoTime(clip.createdAt)},
        {QLatin1StringView("pinned"), clip.pinned},
        {QLatin1StringView("favorite"), clip.favorite().value_or(false)},
    };
    switch (clip.kind) {
    case ClipItem::Kind::image:
        members.push_back({QLatin1StringView("note"), QStringLiteral("Image content is not shared over MCP.")});
        break;
    case ClipItem::Kind::files:
        // Gives the number of files, 0 when the clip has no path list; the paths themselves are
        // added by get_clip.
        members.push_back({QLatin1StringView("fileCount"), qint64(clip.filePaths() ? clip.filePaths()->size() : 0)});
        break;
    case ClipItem::Kind::text: {
        const QString text = clip.text.value_or(QString());
        // No preview length means the whole text, with no truncation members.
        if (!previewLength) {
            members.push_back({QLatin1StringView("text"), text});
            break;
        }
        qsizetype length = 0;
        const QString preview = firstCharacters(text, *previewLength, &length);
        // Exceeds the preview length just when the text was cut, since firstCharacters reports the
        // limit itself for whole text. With 200 allowed, 250 characters give the first 200 and an
        // ellipsis, truncated true and length 250.
        if (length > *previewLength) {
            members.push_back({QLatin1StringView("text"), QString(preview + QChar(0x2026))});
            members.push_back({QLatin1StringView("truncated"), true});
            members.push_back({QLatin1StringView("length"), qint64(length)});
        } else {
            members.push_back({QLatin1StringView("text"), text});
        }
        break;
    }
    }
    return members;
}

// The previews of the first `limit` clips that pass the test, newest first.
QByteArray summaries(const QList<ClipItem> &clips, int limit, const std::function<bool(const ClipItem &)> &passes)
{
    std::vector<ToolJsonWriter::Object> found;
    forEachNewestFirst(clips, [&](const ClipItem &clip) {
        // Checked before the test, so once the list is full the walk ends at the next clip without
        // testing it.
        if (qsizetype(found.size()) == limit)
            return false;
        if (passes(clip))
            found.push_back(summaryMembers(clip, MCPHistoryTools::previewLength));
        // A clip that fails the test must not end the walk, so this is true for hits and misses
        // alike.
        return true;
    });
    // When nothing passes, the answer is an empty array and not an error.
    return ToolJsonWriter::array(std::move(found));
}

} // namespace

const QJsonArray &MCPHistoryTools::tools()
{
    // The tool and argument names here must equal the strings that callTool compares, and the type
    // words those in matches. The default and maximum in the limit text repeat the header's
    // constants by hand, so change them together.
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
    // Plain text only: Markdown clips and links are text too, but have filter words of their own.
    if (type == QLatin1String("text"))
        return clip.kind == ClipItem::Kind::text && !clip.isMarkdown() && clip.captureType() != CaptureType::link;
    if (type == QLatin1String("link"))
        return clip.captureType() == CaptureType::link;
    if (type == QLatin1String("image"))
        return clip.kind == ClipItem::Kind::image;
    if (type == QLatin1String("file") || type == QLatin1String("files"))
        return clip.kind == ClipItem::Kind::files;
    // An unknown word matches nothing, so list_clips with type "video" answers an empty array, not
    // the unfiltered list.
    return false;
}

QJsonObject MCPHistoryTools::summary(const ClipItem &clip, std::optional<int> previewLength)
{
    // Built from the same members as the tool answers, so the two cannot drift apart.
    return ToolJsonWriter::toJsonObject(summaryMembers(clip, previewLength));
}

QJsonObject MCPHistoryTools::callTool(const QString &name, const QJsonObject &arguments, const QList<ClipItem> &clips)
{
    const int limit = limitArgument(arguments);

    if (name == QLatin1String("list_clips")) {
        // Equal to JSON true alone; the string "true" or the number 1 leaves the filter off.
        const bool favoritesOnly = arguments.value(QLatin1String("favorites_only")) == QJsonValue(true);
        const bool pinnedOnly = arguments.value(QLatin1String("pinned_only")) == QJsonValue(true);
        const QJsonValue typeValue = arguments.value(QLatin1String("type"));
        // Lower-cased because matches compares exactly. A type that is missing or not a string
        // becomes empty, which means no filter.
        const QString type = typeValue.isString() ? typeValue.toString().toLower() : QString();
        return jsonResult(summaries(clips, limit, [&](const ClipItem &clip) {
            return (!favoritesOnly || clip.favorite().value_or(false)) && (!pinnedOnly || clip.pinned)
                && (type.isEmpty() || matches(clip, type));
        }));
    }

    if (name == QLatin1String("search_clips")) {
        const QJsonValue queryValue = arguments.value(QLatin1String("query"));
        // Trimmed first, so a query of nothing but spaces is refused as missing.
        const QString query = queryValue.isString() ? queryValue.toString().trimmed() : QString();
        if (query.isEmpty())
            return toolResult(QStringLiteral("query is required"), true);
        // Composed and folded once for the whole scan; the clips are prepared already.
        const QString needle = ClipSearch::prepared(query);
        return jsonResult(summaries(clips, limit, [&](const ClipItem &clip) { return ClipSearch::matches(clip, needle); }));
    }

    if (name == QLatin1String("get_clip")) {
        const QJsonValue idValue = arguments.value(QLatin1String("id"));
        // An id that cannot be parsed ends in the same error as one that no clip has.
        const std::optional<QUuid> id = idValue.isString() ? UuidText::parse(idValue.toString()) : std::nullopt;
        const ClipItem *found = nullptr;
        if (id) {
            forEachNewestFirst(clips, [&](const ClipItem &clip) {
                // Stops at the first hit, so the newest would win if clips shared an id. The
                // pointer refers into `clips`, not into the walk's own list, and stays valid after
                // the walk.
                if (clip.id == *id)
                    found = &clip;
                return !found;
            });
        }
        if (!found)
            return toolResult(QStringLiteral("No clipboard item with that id"), true);
        ToolJsonWriter::Object members = summaryMembers(*found, std::nullopt);
        if (found->filePaths())
            members.push_back({QLatin1StringView("files"), *found->filePaths()});
        return jsonResult(ToolJsonWriter::object(std::move(members)));
    }

    // Reported as a tool result with isError, so the caller gets readable text; an empty name ends
    // here too.
    return toolResult(QStringLiteral("Unknown tool: ") + name, true);
}
