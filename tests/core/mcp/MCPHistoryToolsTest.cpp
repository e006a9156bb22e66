/*
 * Checks the three history tools by handing a list of clips straight to MCPHistoryTools::callTool
 * and reading the reply back. Small builders make clips whose ages count back from one fixed
 * moment, so order and timestamps can be foretold exactly. The helper call() checks the shape of a
 * reply and unpacks its text into an Answer, and idsOf() turns answers and clip lists into id
 * lists that can be compared for content and order together. The later tests skip call() where the
 * raw text matters and compare it byte for byte with what Qt's JSON writer prints.
 */
#include "mcp/MCPHistoryTools.h"
#include "support/UuidText.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
// A fixed UTC moment keeps the expected timestamps independent of the machine's clock and time
// zone; a clip made with minutesAgo 1 must read 2024-05-01T08:29:00Z.
const QDateTime base(QDate(2024, 5, 1), QTime(8, 30, 0), Qt::UTC);

ClipItem textClip(const QString &text, int minutesAgo = 0, const QString &source = QString())
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = text;
    clip.createdAt = base.addSecs(-60 * minutesAgo);
    clip.source = source;
    return clip;
}

ClipItem imageClip(int minutesAgo = 0)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::image;
    clip.setImage(QByteArray("\x89PNG fake"));
    clip.createdAt = base.addSecs(-60 * minutesAgo);
    return clip;
}

ClipItem fileClip(const QStringList &paths, int minutesAgo = 0)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::files;
    clip.setFilePaths(paths);
    clip.createdAt = base.addSecs(-60 * minutesAgo);
    return clip;
}

struct Answer {
    bool isError = false;
    QString text;
    QJsonValue json;
};

// Checks what successes and errors have in common: exactly two keys, and one content entry of type
// text. These are EXPECT checks, so a failure is recorded while the calling test goes on.
Answer call(const QString &name, const QJsonObject &arguments, const QList<ClipItem> &clips)
{
    const QJsonObject result = MCPHistoryTools::callTool(name, arguments, clips);
    EXPECT_EQ(result.keys(), (QStringList{"content", "isError"}));
    const QJsonArray content = result.value("content").toArray();
    EXPECT_EQ(content.size(), 1);
    EXPECT_EQ(content.first().toObject().value("type"), "text");
    Answer answer;
    answer.isError = result.value("isError").toBool();
    answer.text = content.first().toObject().value("text").toString();
    const QJsonDocument document = QJsonDocument::fromJson(answer.text.toUtf8());
    // Text that does not parse gives a null document, which is not an array and whose object() is
    // empty. An error such as "query is required" therefore leaves json as {} and has to be
    // checked through text.
    answer.json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return answer;
}

QStringList idsOf(const Answer &answer)
{
    QStringList ids;
    for (const QJsonValue &item : answer.json.toArray())
        ids << item.toObject().value("id").toString();
    return ids;
}

QStringList idsOf(const QList<ClipItem> &clips)
{
    QStringList ids;
    for (const ClipItem &clip : clips)
        ids << UuidText::toString(clip.id);
    return ids;
}
} // namespace

TEST(MCPHistoryTools, DescriptorsInOrderWithRequiredArguments)
{
    const QJsonArray tools = MCPHistoryTools::tools();
    ASSERT_EQ(tools.size(), 3);
    QStringList names;
    for (const QJsonValue &tool : tools)
        names << tool.toObject().value("name").toString();
    EXPECT_EQ(names, (QStringList{"list_clips", "search_clips", "get_clip"}));
    EXPECT_FALSE(tools[0].toObject().value("inputSchema").toObject().contains("required"));
    EXPECT_EQ(tools[1].toObject().value("inputSchema").toObject().value("required").toArray(), QJsonArray{"query"});
    EXPECT_EQ(tools[2].toObject().value("inputSchema").toObject().value("required").toArray(), QJsonArray{"id"});
    for (const QJsonValue &tool : tools) {
        const QJsonObject schema = tool.toObject().value("inputSchema").toObject();
        EXPECT_EQ(schema.value("type"), "object");
        // Iterating a QJsonObject yields its values, not its keys, so property is the schema of
        // one argument. The key list is exact: adding, say, a default to an argument makes this
        // fail.
        for (const QJsonValue &property : schema.value("properties").toObject())
            EXPECT_EQ(property.toObject().keys(), (QStringList{"description", "type"}));
    }
}

TEST(MCPHistoryTools, LimitIsClampedAndNonIntegersCountAsAbsent)
{
    QList<ClipItem> clips;
    // 150 clips are more than the highest limit, so the size of the answer shows the limit that
    // was applied and not a shortage of clips.
    for (int i = 0; i < 150; ++i)
        clips << textClip(QStringLiteral("clip %1").arg(i), i);
    struct Case { QJsonValue limit; qsizetype expected; };
    // Whole numbers are clamped to 1..100: 0 and -4 give 1, 500 and even 1e300 give 100. A
    // fraction, a string or a boolean is treated like a missing limit and gives 20, while 7.0 is a
    // whole number and gives 7.
    const Case cases[] = {
        {QJsonValue::Undefined, 20}, {0, 1}, {-4, 1}, {3, 3}, {500, 100}, {100, 100},
        {2.5, 20}, {"5", 20}, {true, 20}, {7.0, 7}, {1e300, 100},
    };
    for (const Case &c : cases) {
        QJsonObject arguments;
        if (!c.limit.isUndefined())
            arguments.insert("limit", c.limit);
        EXPECT_EQ(call("list_clips", arguments, clips).json.toArray().size(), c.expected)
            << QJsonDocument(QJsonObject{{"limit", c.limit}}).toJson().toStdString();
        arguments.insert("query", "clip");
        EXPECT_EQ(call("search_clips", arguments, clips).json.toArray().size(), c.expected);
    }
}

TEST(MCPHistoryTools, NewestFirstWithTiesInStoreOrder)
{
    const ClipItem older = textClip("older", 10);
    const ClipItem tieA = textClip("tie a", 5);
    const ClipItem tieB = textClip("tie b", 5);
    const ClipItem newest = textClip("newest", 0);
    // The store's order is not the creation order here.
    const Answer answer = call("list_clips", {}, {older, tieA, newest, tieB});
    // The two ties share 08:25:00 and must stay in the order they were passed, tieA before tieB,
    // although newest stood between them. An unstable sort could swap them.
    EXPECT_EQ(idsOf(answer), idsOf({newest, tieA, tieB, older}));
}

TEST(MCPHistoryTools, SummaryFieldsByKind)
{
    ClipItem text = textClip("# Heading\nbody", 0, "Editor");
    text.pinned = true;
    text.setFavorite(true);
    ClipItem image = imageClip(1);
    image.setFavorite(false);
    const ClipItem files = fileClip({"/tmp/a.txt", "/tmp/b.mp4"}, 2);
    const ClipItem noPaths = fileClip({}, 3);

    const QJsonArray list = call("list_clips", {}, {text, image, files, noPaths}).json.toArray();
    ASSERT_EQ(list.size(), 4);
    const QJsonObject t = list[0].toObject();
    EXPECT_EQ(t.keys(), (QStringList{"copiedAt", "favorite", "id", "pinned", "source", "text", "title", "type"}));
    EXPECT_EQ(t.value("id"), UuidText::toString(text.id));
    // The clip is of kind text, yet its type reads Markdown: the type is worked out from the
    // content. The title likewise drops the "# " marker and the second line, while text keeps
    // both.
    EXPECT_EQ(t.value("type"), "Markdown");
    EXPECT_EQ(t.value("title"), "Heading");
    EXPECT_EQ(t.value("source"), "Editor");
    EXPECT_EQ(t.value("copiedAt"), "2024-05-01T08:30:00Z");
    EXPECT_EQ(t.value("pinned"), true);
    EXPECT_EQ(t.value("favorite"), true);
    EXPECT_EQ(t.value("text"), "# Heading\nbody");

    const QJsonObject i = list[1].toObject();
    EXPECT_EQ(i.value("note"), "Image content is not shared over MCP.");
    EXPECT_FALSE(i.contains("text"));
    EXPECT_EQ(i.value("favorite"), false);
    EXPECT_EQ(i.value("copiedAt"), "2024-05-01T08:29:00Z");
    EXPECT_EQ(i.value("type"), CaptureType(CaptureType::image).title());

    EXPECT_EQ(list[2].toObject().value("fileCount"), 2);
    EXPECT_FALSE(list[2].toObject().contains("files"));
    EXPECT_EQ(list[3].toObject().value("fileCount"), 0);

    const Answer full = call("get_clip", {{"id", UuidText::toString(files.id)}}, {text, image, files});
    EXPECT_FALSE(full.isError);
    EXPECT_EQ(full.json.toObject().value("files").toArray(), (QJsonArray{"/tmp/a.txt", "/tmp/b.mp4"}));
    EXPECT_EQ(full.json.toObject().value("fileCount"), 2);
}

TEST(MCPHistoryTools, PreviewCutsAtTwoHundredCharactersNotCodeUnits)
{
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // one character, four code units
    struct Case { const char *name; QString text; QString preview; int length; };
    // The third text has 199 + 1 + 2 = 202 characters but 199 + 4 + 2 = 205 code units. The emoji
    // is character 200, so the cut falls right after it; cutting at 200 code units would split it.
    // The last text has 203 code units but 200 characters, so it is not cut.
    const Case cases[] = {
        {"exactly 200", QString(200, u'a'), QString(200, u'a'), -1},
        {"201 cut", QString(201, u'b'), QString(200, u'b') + QChar(0x2026), 201},
        {"emoji counts once and is kept whole", QString(199, u'c') + thumbs + "dd", QString(199, u'c') + thumbs + QChar(0x2026), 202},
        {"200 with emoji not cut", QString(199, u'e') + thumbs, QString(199, u'e') + thumbs, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ClipItem clip = textClip(c.text);
        const QJsonObject listed = call("list_clips", {}, {clip}).json.toArray().first().toObject();
        EXPECT_EQ(listed.value("text").toString(), c.preview);
        if (c.length < 0) {
            EXPECT_FALSE(listed.contains("truncated"));
            EXPECT_FALSE(listed.contains("length"));
        } else {
            EXPECT_EQ(listed.value("truncated"), true);
            EXPECT_EQ(listed.value("length"), c.length);
        }
        const QJsonObject full = call("get_clip", {{"id", UuidText::toString(clip.id)}}, {clip}).json.toObject();
        EXPECT_EQ(full.value("text").toString(), c.text);
        EXPECT_FALSE(full.contains("truncated"));
    }
}

TEST(MCPHistoryTools, ListFilters)
{
    ClipItem plain = textClip("just words", 0);
    ClipItem link = textClip("https://example.com/page", 1);
    ClipItem markdown = textClip("**bold** text", 2);
    ClipItem image = imageClip(3);
    ClipItem video = fileClip({"/home/u/clip.mp4"}, 4);
    ClipItem mixed = fileClip({"/home/u/a.pdf", "/home/u/b.txt"}, 5);
    plain.setFavorite(true);
    link.pinned = true;
    markdown.setFavorite(true);
    markdown.pinned = true;
    const QList<ClipItem> clips{plain, link, markdown, image, video, mixed};

    struct Case { QJsonObject arguments; QList<ClipItem> expected; };
    // A type is matched without regard to case, and "file" and "files" mean the same. The mp4 clip
    // counts as a file, so "video" finds nothing. An empty or non-string type, and a
    // favorites_only given as the string "true", are ignored and leave the list unfiltered.
    // Filters given together must all hold: pinned_only with favorites_only leaves just markdown.
    const Case cases[] = {
        {{{"type", "text"}}, {plain}},
        {{{"type", "TEXT"}}, {plain}},
        {{{"type", "link"}}, {link}},
        {{{"type", "markdown"}}, {markdown}},
        {{{"type", "image"}}, {image}},
        {{{"type", "file"}}, {video, mixed}},
        {{{"type", "files"}}, {video, mixed}},
        {{{"type", "video"}}, {}},
        {{{"type", ""}}, clips},
        {{{"type", 3}}, clips},
        {{{"favorites_only", true}}, {plain, markdown}},
        {{{"favorites_only", "true"}}, clips},
        {{{"pinned_only", true}}, {link, markdown}},
        {{{"pinned_only", true}, {"favorites_only", true}}, {markdown}},
        {{{"pinned_only", true}, {"type", "link"}}, {link}},
    };
    for (const Case &c : cases) {
        const Answer answer = call("list_clips", c.arguments, clips);
        EXPECT_FALSE(answer.isError);
        EXPECT_EQ(idsOf(answer), idsOf(c.expected)) << QJsonDocument(c.arguments).toJson().toStdString();
    }
}

TEST(MCPHistoryTools, SearchRules)
{
    const ClipItem fromFinder = textClip("some words", 0, "Finder");
    const ClipItem cafe = textClip(QString::fromUtf8("caf\xC3\xA9 menu"), 1);            // precomposed é
    // The query "resumé" with a precomposed é has to find this, so the two spellings of an
    // accented letter compare as equal. The accent itself still counts: "résumé" also has one on
    // the first e and misses.
    const ClipItem decomposed = textClip(QString::fromUtf8("resume\xCC\x81 draft"), 2); // e + combining acute
    const ClipItem plainCafe = textClip("cafe au lait", 3);
    const ClipItem titled = textClip("## Quarterly Report\nnumbers", 4);
    ClipItem pinnedImage = imageClip(5);
    pinnedImage.pinned = true;
    pinnedImage.source = "Screenshot Tool";
    // Titles that are not part of the text: a blank text's and a file's.
    const ClipItem blank = textClip(" \n\t ", 6);
    const ClipItem file = fileClip({"/home/u/Budget-2025.xlsx"}, 7);
    const QList<ClipItem> clips{fromFinder, cafe, decomposed, plainCafe, titled, pinnedImage, blank, file};

    struct Case { QString query; QList<ClipItem> expected; };
    // Queries are trimmed and matched as substrings without regard to case. "CAFÉ" finds the
    // accented text and "cafe" just the unaccented one. Source and title are searched too, which
    // is how "finder" and "budget-2025" match.
    const Case cases[] = {
        {"finder", {fromFinder}},
        {"  WORDS \n", {fromFinder}},
        {QString::fromUtf8("CAF\xC3\x89"), {cafe}},
        {"cafe", {plainCafe}},
        {QString::fromUtf8("r\xC3\xA9sum\xC3\xA9"), {}},
        {QString::fromUtf8("resum\xC3\xA9"), {decomposed}},
        {"quarterly report", {titled}},
        {"screenshot", {pinnedImage}},
        {blank.title(), {blank}},
        {"budget-2025", {file}},
        {"nothing like it", {}},
    };
    for (const Case &c : cases) {
        // The type sent here shows that a search ignores it: text clips come back although the
        // type says image.
        const Answer answer = call("search_clips", {{"query", c.query}, {"type", "image"}}, clips);
        EXPECT_FALSE(answer.isError);
        EXPECT_EQ(idsOf(answer), idsOf(c.expected)) << c.query.toStdString();
    }
}

TEST(MCPHistoryTools, ErrorsAreResults)
{
    const ClipItem clip = textClip("x");
    struct Case { QString name; QJsonObject arguments; QString message; };
    // A missing, blank or non-string query gives one message, and a missing, malformed, braced or
    // unknown id gives another, so a client can't tell a badly written id from one that is gone.
    // The braced id would name the existing clip if the braces were dropped.
    const Case cases[] = {
        {"search_clips", {}, "query is required"},
        {"search_clips", {{"query", " \n\t "}}, "query is required"},
        {"search_clips", {{"query", 5}}, "query is required"},
        {"get_clip", {}, "No clipboard item with that id"},
        {"get_clip", {{"id", "not-a-uuid"}}, "No clipboard item with that id"},
        {"get_clip", {{"id", QString("{" + UuidText::toString(clip.id) + "}")}}, "No clipboard item with that id"},
        {"get_clip", {{"id", UuidText::toString(QUuid::createUuid())}}, "No clipboard item with that id"},
        {"delete_clip", {}, "Unknown tool: delete_clip"},
        {"", {}, "Unknown tool: "},
    };
    for (const Case &c : cases) {
        const Answer answer = call(c.name, c.arguments, {clip});
        EXPECT_TRUE(answer.isError) << c.message.toStdString();
        EXPECT_EQ(answer.text, c.message);
    }
}

TEST(MCPHistoryTools, GetClipAcceptsLowerCaseIdsAndEmptyHistoryListsNothing)
{
    const ClipItem clip = textClip("hello");
    const Answer answer = call("get_clip", {{"id", UuidText::toString(clip.id).toLower()}}, {clip});
    EXPECT_FALSE(answer.isError);
    EXPECT_EQ(answer.json.toObject().value("id"), UuidText::toString(clip.id));

    const Answer empty = call("list_clips", {}, {});
    EXPECT_FALSE(empty.isError);
    // The emptiness check below would pass for {} or unreadable text too, because call() turns
    // both into an object whose toArray() is empty. This line pins down a real array.
    EXPECT_TRUE(QJsonDocument::fromJson(empty.text.toUtf8()).isArray());
    EXPECT_TRUE(empty.json.toArray().isEmpty());
}

TEST(MCPHistoryTools, TextThatIsNotValidUnicodeStillGivesValidJson)
{
    QString broken = QStringLiteral("half ");
    broken.append(QChar(0xD83D)); // a lone high surrogate
    const ClipItem clip = textClip(broken);
    const Answer answer = call("get_clip", {{"id", UuidText::toString(clip.id)}}, {clip});
    EXPECT_FALSE(answer.isError);
    QJsonParseError error;
    // call() hides a parse failure behind an empty object, so the text is parsed again here to
    // read the error itself.
    QJsonDocument::fromJson(answer.text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
}

TEST(MCPHistoryTools, AnswersAreTheTextQtsWriterWouldGive)
{
    // Every character class the writer treats apart: quotes, backslashes, controls,
    // delete, two- and three-byte characters, pairs, unpaired halves, and texts cut.
    QString tricky = QStringLiteral("\"q\" \\b\\ /\b\f\n\r\t\u0001\u001f\u007f é 中 \u2028 \uFFFE ");
    // The x stands between the high and the low half so that they do not join into a valid pair;
    // the emoji after them are properly paired.
    tricky += QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) + QString::fromUcs4(U"😀👍🏽");
    QList<ClipItem> clips{textClip(tricky, 0, QStringLiteral("Ed\"itor")), textClip(tricky.repeated(20), 1),
                          imageClip(2), fileClip({QStringLiteral("/a/\u00e9.pdf"), QStringLiteral("/b/\"c\"")}, 3),
                          fileClip({}, 4), textClip(QString(), 5)};
    // Times across the years the writer formats itself and beyond them.
    const qint64 times[] = {-62135596800000LL, -1, 0, 999, 946684799999LL, 1714552200000LL, 253402300799999LL,
                            253402300800000LL};
    for (qsizetype i = 0; i < qsizetype(std::size(times)); ++i) {
        ClipItem clip = textClip(QStringLiteral("t%1").arg(i));
        clip.createdAt = QDateTime::fromMSecsSinceEpoch(times[i], Qt::UTC);
        clips.append(clip);
    }
    for (const ClipItem &clip : clips)
        EXPECT_EQ(MCPHistoryTools::summary(clip, std::nullopt).value("copiedAt").toString(),
                  clip.createdAt.toUTC().toString(Qt::ISODate));

    // The clips as the tools order them (newest first, stable).
    QList<ClipItem> ordered = clips;
    // The sort has to be stable because the first clip and t5 share a creation time and must keep
    // that order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ClipItem &a, const ClipItem &b) { return a.createdAt > b.createdAt; });
    QJsonArray expected;
    for (const ClipItem &clip : ordered)
        expected.append(MCPHistoryTools::summary(clip, MCPHistoryTools::previewLength));
    const QJsonObject listed = MCPHistoryTools::callTool(QStringLiteral("list_clips"), {{"limit", 100}}, clips);
    // Comparing bytes instead of parsed values also catches differences in key order, indentation
    // and escaping, which parsing would hide.
    EXPECT_EQ(listed.value("content").toArray().first().toObject().value("text").toString().toUtf8(),
              QJsonDocument(expected).toJson(QJsonDocument::Indented));

    for (const ClipItem &clip : clips) {
        // get_clip answers with the uncut summary plus, for file clips, the paths. QJsonObject
        // keeps its keys sorted, so inserting files last does not move it to the end of the
        // expected text.
        QJsonObject object = MCPHistoryTools::summary(clip, std::nullopt);
        if (clip.filePaths())
            object.insert("files", QJsonArray::fromStringList(*clip.filePaths()));
        const QJsonObject got = MCPHistoryTools::callTool(QStringLiteral("get_clip"), {{"id", UuidText::toString(clip.id)}}, clips);
        EXPECT_EQ(got.value("content").toArray().first().toObject().value("text").toString().toUtf8(),
                  QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
    const QJsonObject none = MCPHistoryTools::callTool(QStringLiteral("search_clips"), {{"query", "absent"}}, clips);
    EXPECT_EQ(none.value("content").toArray().first().toObject().value("text").toString().toUtf8(),
              QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));
}

TEST(MCPHistoryTools, PreparedAndUnpreparedClipsGiveTheSameAnswers)
{
    QList<ClipItem> clips;
    // 300 clips against a limit of 100 make the cut-off part of the comparison. Clips 0, 11, 22
    // and so on become files; among the others, those with an index divisible by 3 get the source
    // Text Editor.
    for (int i = 0; i < 300; ++i) {
        ClipItem clip = textClip(QStringLiteral("# Note %1\nQuarterly Budget %2 caf\u00e9 ÄÖÜ").arg(i).arg(i % 7), i,
                                 i % 3 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor"));
        if (i % 11 == 0)
            clip = fileClip({QStringLiteral("/home/u/Budget-%1.pdf").arg(i)}, i);
        clips.append(clip);
    }
    QList<ClipItem> prepared = clips;
    for (ClipItem &clip : prepared)
        clip.prepare();
    // "budget-22" matches the file titles for 22 and 220, and "# note 29" matches 29 and the notes
    // from 290 to 299 apart from 297, which is a file. What is checked is that both lists agree,
    // not these counts.
    for (const char *query : {"budget 3", "CAFÉ", "cafe\u0301", "firefox", "text ed", "budget-22", "# note 29"}) {
        const QJsonObject arguments{{"query", QString::fromUtf8(query)}, {"limit", 100}};
        EXPECT_EQ(MCPHistoryTools::callTool(QStringLiteral("search_clips"), arguments, prepared),
                  MCPHistoryTools::callTool(QStringLiteral("search_clips"), arguments, clips))
            << query;
    }
    for (const char *type : {"markdown", "text", "file", "link"}) {
        const QJsonObject arguments{{"type", QString::fromUtf8(type)}, {"limit", 100}};
        EXPECT_EQ(MCPHistoryTools::callTool(QStringLiteral("list_clips"), arguments, prepared),
                  MCPHistoryTools::callTool(QStringLiteral("list_clips"), arguments, clips))
            << type;
    }
}
