/*
 * Checks a single clip from its title to its stored form: the title and capture type derived from
 * its content, Markdown recognition, byte count, digest, equality and JSON. Small helpers build
 * one clip of each kind, and most tests run a table of cases through one method. The copy tests
 * use the encoded bytes as a snapshot to show that a change to one copy stays there. The JSON
 * tests go both ways, comparing written lists with Qt's own parser and feeding the decoder one bad
 * value at a time. The translation test changes application-wide state and has to undo it before
 * it ends.
 */
#include "clips/ClipItem.h"
#include "support/ReferenceDate.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTranslator>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The text is always set here, even when it is a null string; a test that needs a clip without
// text has to reset the field afterwards.
ClipItem textClip(const QString &text)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = text;
    clip.source = QStringLiteral("Editor");
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    return clip;
}

// Source and fingerprint keep their defaults, as the tests that use this clip look at its paths or
// compare it with itself after a round trip.
ClipItem filesClip(const QStringList &paths)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::files;
    clip.setFilePaths(paths);
    return clip;
}

// A plain literal converts to the byte array and ends at its first NUL, so picture bytes that
// contain one must be passed with an explicit length.
ClipItem imageClip(const QByteArray &png)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::image;
    clip.setImage(png);
    clip.fingerprint = ClipItem::digest(png);
    return clip;
}

// Text that does not parse gives an empty object here and no error, so a typing mistake in a
// literal shows up only as a failed decoding.
QJsonObject parsedObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A decodable clip object to which each case adds or replaces one key.
QJsonObject minimalClipJson()
{
    // These six keys are exactly the required ones; the text is left out, which shows that even a
    // text clip decodes without it.
    return parsedObject(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","createdAt":12.5,"kind":"text",
                           "source":"Editor","pinned":false,"fingerprint":"ab"})");
}

} // namespace

TEST(ClipItemTitle, TextTitleIsFirstNonBlankLineWithoutMarkup)
{
    const QString seventy(70, QLatin1Char('a'));
    // `cut`: the title stops short of its line, so that a view showing it whole says so.
    struct Case { const char *name; QString text; QString expected; bool cut; };
    // Markup is stripped before the length is counted: "# ", 70 letters and " ##" make 75
    // characters, yet the title is the 70 letters and counts as uncut. The limit counts visible
    // characters, not UTF-16 units: 69 letters plus an e with its combining accent are 70
    // characters in 71 units, and only the following b is dropped. A line of nothing but markup
    // gives an empty title, while a text of blank lines gets the fallback word.
    const Case cases[] = {
        {"heading after blank lines", QStringLiteral("\n\n# Release notes  \n- first"), QStringLiteral("Release notes"), false},
        {"only markup on first line", QStringLiteral("***\nmore"), QString(), false},
        {"only blank lines", QStringLiteral("\n \t\n\r\n"), QStringLiteral("文本"), false},
        {"empty text", QString(), QStringLiteral("文本"), false},
        {"long line cut at 70", QString(100, QLatin1Char('a')), seventy, true},
        {"a line of exactly 70", seventy + QStringLiteral("\nmore"), seventy, false},
        {"70 and a heading's closing marks", QStringLiteral("# ") + seventy + QStringLiteral(" ##"), seventy, false},
        {"CR LF lines", QStringLiteral("\r\n\r\nHello\r\nWorld"), QStringLiteral("Hello"), false},
        {"quote and code marks", QStringLiteral("  > `code` **"), QStringLiteral("code"), false},
        {"dash is not markup", QStringLiteral("- item"), QStringLiteral("- item"), false},
        {"Unicode line separator", QStringLiteral("first\u2028second"), QStringLiteral("first"), false},
        {"next line after NEL", QStringLiteral("\u0085second"), QStringLiteral("second"), false},
        {"no-break and ideographic spaces are blank", QStringLiteral("\u00A0\u3000\nX"), QStringLiteral("X"), false},
        {"inner spaces kept", QStringLiteral("#  two  words  #"), QStringLiteral("two  words"), false},
        {"combining mark counts as one character",
         QString(69, QLatin1Char('a')) + QStringLiteral("e\u0301b"), QString(69, QLatin1Char('a')) + QStringLiteral("e\u0301"), true},
        {"emoji sequence never cut", QString(69, QLatin1Char('a')) + QStringLiteral("👨‍👩‍👧xyz"),
         QString(69, QLatin1Char('a')) + QStringLiteral("👨‍👩‍👧"), true},
    };
    for (const Case &c : cases) {
        ClipItem clip = textClip(c.text);
        // A null QString in the table stands for a clip whose text is absent, not merely empty;
        // both must lead to the fallback title.
        if (c.text.isNull())
            clip.text.reset();
        EXPECT_EQ(clip.title(), c.expected) << c.name;
        EXPECT_FALSE(clip.title().contains(QLatin1Char('\n'))) << c.name;
        EXPECT_EQ(clip.isTitleCut(), c.cut) << c.name;
    }
    // The title of a picture is a fixed phrase, so there is no line it could stop short of.
    EXPECT_FALSE(imageClip("png").isTitleCut());
}

TEST(ClipItemTitle, ImageAndFilesTitles)
{
    // With no translator installed, the titles are the Chinese source texts.
    EXPECT_EQ(imageClip("png").title(), QStringLiteral("复制的图片"));
    struct Case { QStringList paths; QString expected; };
    // A single path gives its last component, and a trailing slash does not make that empty; the
    // root has no component to show and stays as it is. Two or more paths, or none, give a count.
    const Case cases[] = {
        {{QStringLiteral("/a/b.png"), QStringLiteral("/c/d.pdf")}, QStringLiteral("2 个文件")},
        {{QStringLiteral("/home/u/Report.pdf")}, QStringLiteral("Report.pdf")},
        {{QStringLiteral("/home/u/Folder/")}, QStringLiteral("Folder")},
        {{QStringLiteral("/")}, QStringLiteral("/")},
        {{}, QStringLiteral("0 个文件")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filesClip(c.paths).title(), c.expected) << c.paths.join(QLatin1Char(',')).toStdString();
    // An absent path list and an empty one are different states of the field, but both count as
    // zero files.
    ClipItem noPaths = filesClip({});
    noPaths.setFilePaths(std::nullopt);
    EXPECT_EQ(noPaths.title(), QStringLiteral("0 个文件"));
}

TEST(ClipItemTitle, EnglishInterfaceUsesTranslatedTexts)
{
    QTranslator english;
    // Loading is asserted before the translator is installed, so a missing resource ends the test
    // without touching the application.
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/clips_en.qm")));
    QCoreApplication::installTranslator(&english);
    EXPECT_EQ(imageClip("x").title(), QStringLiteral("Copied image"));
    EXPECT_EQ(filesClip({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}).title(), QStringLiteral("3 files"));
    EXPECT_EQ(textClip(QStringLiteral("\n")).title(), QStringLiteral("Text"));
    EXPECT_EQ(CaptureType(CaptureType::audio).title(), QStringLiteral("Audio"));
    EXPECT_EQ(CaptureType(CaptureType::pdf).title(), QStringLiteral("PDF"));
    // The translator is installed for the whole application; left in place, it would change the
    // titles that other tests expect in Chinese. The check after it also shows that a title is
    // worked out when asked for and not kept from an earlier call.
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(imageClip("x").title(), QStringLiteral("复制的图片"));
}

TEST(ClipItemCaptureType, DerivedFromKindTextAndExtensions)
{
    struct Case { const char *name; ClipItem clip; CaptureType expected; };
    // The helper stores a null string as present text, so the field is reset to get a clip of kind
    // text that has none.
    ClipItem noText = textClip(QString());
    noText.text.reset();
    // Files take a narrower type only when all of them agree, and the extension is compared
    // without regard to case: x.png with y.PNG is an image, x.png with y.pdf is just files. A text
    // is a link only if the address is all there is; one inside a sentence leaves it a text.
    const Case cases[] = {
        {"image", imageClip("x"), CaptureType::image},
        {"two PNG files", filesClip({QStringLiteral("/a/x.png"), QStringLiteral("/b/y.PNG")}), CaptureType::image},
        {"PNG and PDF", filesClip({QStringLiteral("/a/x.png"), QStringLiteral("/a/y.pdf")}), CaptureType::files},
        {"single file without extension", filesClip({QStringLiteral("/a/README")}), CaptureType::files},
        {"no paths", filesClip({}), CaptureType::files},
        {"videos", filesClip({QStringLiteral("/a/m.mp4"), QStringLiteral("/a/n.mkv")}), CaptureType::video},
        {"link text", textClip(QStringLiteral("https://example.com/x")), CaptureType::link},
        {"prose", textClip(QStringLiteral("see https://example.com")), CaptureType::text},
        {"absent text", noText, CaptureType::text},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.clip.captureType(), c.expected) << c.name;
}

TEST(ClipItemMarkdown, RecognisesCommonMarkdownOnly)
{
    struct Case { QString text; bool expected; };
    // The negative cases mark the limits: bold marks need something between them, a heading needs
    // a space after its #, and a table row needs a bar at its start and a second one later. List
    // marks count at the start of any line, including after CR LF, U+2028 or an ideographic space.
    const Case cases[] = {
        {QStringLiteral("This is **bold** text"), true},
        {QStringLiteral("1) first item"), true},
        {QStringLiteral("intro\n12. twelfth"), true},
        {QStringLiteral("| a | b |"), true},
        {QStringLiteral("# Heading"), true},
        {QStringLiteral("  - bullet"), true},
        {QStringLiteral("> quoted"), true},
        {QStringLiteral("```\ncode\n```"), true},
        {QStringLiteral("~~~"), true},
        {QStringLiteral("see [site](https://example.com)"), true},
        {QStringLiteral("windows line\r\n* bullet"), true},
        {QStringLiteral("line separator\u2028- bullet"), true},
        {QStringLiteral("ideographic space\n\u3000- bullet"), true},
        {QStringLiteral("**"), false},
        {QStringLiteral("****"), false},
        {QStringLiteral("Plain prose, nothing more."), false},
        {QStringLiteral("#hashtag"), false},
        {QStringLiteral("| only one bar"), false},
        {QStringLiteral("a|b|c"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textClip(c.text).isMarkdown(), c.expected) << c.text.toStdString();

    // The kind decides before the content does: a heading in the text of a picture, or bold marks
    // in a file name, must not make the clip Markdown.
    ClipItem image = imageClip("x");
    image.text = QStringLiteral("# heading");
    EXPECT_FALSE(image.isMarkdown());
    ClipItem files = filesClip({QStringLiteral("/a/**b**.md")});
    EXPECT_FALSE(files.isMarkdown());
}

TEST(ClipItemBytes, CountsUtf8TextAndDataButNotPaths)
{
    ClipItem clip = textClip(QStringLiteral("abc"));
    clip.originalHTML = QByteArray(10, 'h');
    // 3 bytes of text plus 10 of HTML; the source name and the 64-character fingerprint add
    // nothing.
    EXPECT_EQ(clip.bytes(), 13);

    // The three characters take 2, 3 and 4 bytes in UTF-8, 9 in all, though in memory they are 4
    // UTF-16 units.
    EXPECT_EQ(textClip(QStringLiteral("é中😀")).bytes(), 2 + 3 + 4);

    ClipItem image = imageClip(QByteArray(5, 'p'));
    // 5 bytes of picture and 3 of RTF give the 8 expected below.
    image.setOriginalRTF(QByteArray(3, 'r'));
    EXPECT_EQ(image.bytes(), 8);

    EXPECT_EQ(filesClip({QStringLiteral("/a/very/long/path/name.txt")}).bytes(), 0);
}

TEST(ClipItemDigest, LowerCaseSha256Hex)
{
    // Empty input has a digest too, so an empty text still gets a full 64-digit fingerprint. Fixed
    // values are used because stored fingerprints must still match in later runs.
    EXPECT_EQ(ClipItem::digest(QByteArray()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(ClipItem::digest("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(ClipItemEquality, ComparesEveryFieldWithCanonicalText)
{
    const ClipItem base = textClip(QStringLiteral("caf\u00e9"));
    // Each variant starts as a copy of base, which keeps the id and date equal and leaves one
    // field to explain the result. The é is one code point in base and an e with a combining
    // accent here.
    ClipItem decomposed = base;
    decomposed.text = QStringLiteral("cafe\u0301");
    EXPECT_EQ(base, decomposed);

    ClipItem other = base;
    // An explicit false is a stored value and differs from a mark that was never set.
    other.setFavorite(false);
    EXPECT_NE(base, other) << "absent equals only absent";
    other = base;
    other.text = QString();
    EXPECT_NE(base, other);
    other = base;
    // An empty byte array in the field is present HTML of no length, which is not the same as no
    // HTML.
    other.originalHTML = QByteArray();
    EXPECT_NE(base, other);
    other = base;
    // Dates count to the millisecond, so the smallest step already makes another clip.
    other.createdAt = base.createdAt.addMSecs(1);
    EXPECT_NE(base, other);
    other = base;
    other.id = QUuid::createUuid();
    EXPECT_NE(base, other);
    other = base;
    other.setPinnedChangedAt(base.createdAt);
    EXPECT_NE(base, other) << "a mark's time is part of the clip";
}

// What most clips lack (a picture, paths, RTF, marks, their dates, unknown keys) is held
// apart and shared by a clip's copies: setting or clearing it on one copy must leave every
// other copy as it was, on a clip that had none of it before and on one that had some.
TEST(ClipItemCopies, ChangingOneCopyLeavesTheOthers)
{
    const QDateTime when = ReferenceDate::fromSeconds(765432200.5);
    const QUuid group = QUuid::createUuid();
    // The lambdas hold group and when by reference, so both must be declared before this table and
    // outlive it. The last entry changes a field kept in the clip itself, to cover that side as
    // well.
    const std::vector<std::pair<const char *, std::function<void(ClipItem &)>>> changes{
        {"image", [](ClipItem &c) { c.setImage(QByteArray("\x89PNG", 4)); }},
        {"filePaths", [](ClipItem &c) { c.setFilePaths(QStringList{QStringLiteral("/tmp/a b.txt")}); }},
        {"originalRTF", [](ClipItem &c) { c.setOriginalRTF(QByteArray("{\\rtf1}")); }},
        {"favorite", [](ClipItem &c) { c.setFavorite(true); }},
        {"groupID", [&group](ClipItem &c) { c.setGroupID(group); }},
        {"pinnedChangedAt", [&when](ClipItem &c) { c.setPinnedChangedAt(when); }},
        {"favoriteChangedAt", [&when](ClipItem &c) { c.setFavoriteChangedAt(when); }},
        {"groupChangedAt", [&when](ClipItem &c) { c.setGroupChangedAt(when); }},
        {"unknownFields", [](ClipItem &c) { c.setUnknownFields(QJsonObject{{QStringLiteral("colour"), 1}}); }},
        {"core field", [](ClipItem &c) { c.pinned = !c.pinned; }},
    };
    const ClipItem bare = textClip(QStringLiteral("hello"));
    ClipItem marked = bare;
    // The values differ from those the changes set (false against true, a date 60 seconds earlier,
    // another group id), since setting an equal value would leave the copy equal to its original
    // and fail the check for a difference.
    marked.setFavorite(false);
    marked.setFavoriteChangedAt(when.addSecs(-60));
    marked.setGroupID(QUuid::createUuid());
    marked.setUnknownFields(QJsonObject{{QStringLiteral("tag"), QStringLiteral("x")}});

    for (const ClipItem &original : {bare, marked}) {
        // The bytes are taken before any change, so a change leaking into the original cannot
        // alter the yardstick as well.
        const QByteArray written = ClipItem::encodeList({original});
        for (const auto &[name, change] : changes) {
            ClipItem copy = original;
            // A second copy is made before the change, so three clips hold the same extra fields
            // at that moment and both bystanders are checked.
            const ClipItem untouched = copy;
            change(copy);
            EXPECT_NE(copy, original) << name;
            EXPECT_EQ(ClipItem::encodeList({original}), written) << name;
            EXPECT_EQ(ClipItem::encodeList({untouched}), written) << name;
        }
    }

    // Taken away again, the fields leave a clip equal to one that never had them.
    ClipItem cleared = marked;
    // Clearing must leave no trace, such as an emptied store of extras that compares unequal to
    // none; an empty object of unknown fields counts as having none.
    cleared.setFavorite(std::nullopt);
    cleared.setFavoriteChangedAt(std::nullopt);
    cleared.setGroupID(std::nullopt);
    cleared.setUnknownFields({});
    EXPECT_EQ(cleared, bare);
    // The JSON is compared too, because a leftover null or empty key would be written even if the
    // clips compared equal.
    EXPECT_EQ(cleared.toJson(), bare.toJson());
    // The fields were cleared on a copy of marked, which must still have its own.
    EXPECT_NE(marked, bare);
    EXPECT_EQ(marked.favorite(), false);
    EXPECT_TRUE(marked.groupID().has_value());
}

TEST(ClipItemJson, FreshTextClipLeavesOptionalKeysOut)
{
    ClipItem clip = textClip(QStringLiteral("hello"));
    // Dates are stored as seconds since 1 January 2001 UTC: one day is 86400 seconds, and 1.25
    // more gives the 86401.25 expected below.
    clip.createdAt = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 250), Qt::UTC);
    const QJsonObject json = clip.toJson();
    for (const char *absent : {"image", "filePaths", "favorite", "groupID", "originalHTML", "originalRTF",
                               "pinnedChangedAt", "favoriteChangedAt"})
        EXPECT_FALSE(json.contains(QLatin1String(absent))) << absent;
    // Pinned is a required key, so it is written even when false; left out, the clip would be
    // refused on reading.
    EXPECT_EQ(json.value(QLatin1String("pinned")), QJsonValue(false));
    EXPECT_EQ(json.value(QLatin1String("createdAt")).toDouble(), 86401.25);
    EXPECT_EQ(json.value(QLatin1String("id")).toString(), clip.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(json.value(QLatin1String("kind")).toString(), QStringLiteral("text"));
    EXPECT_EQ(json.value(QLatin1String("fingerprint")).toString(), ClipItem::digest("hello"));
}

TEST(ClipItemJson, EveryFieldRoundTrips)
{
    ClipItem clip = textClip(QStringLiteral("**bold** 中文\n"));
    clip.createdAt = ReferenceDate::fromSeconds(765432109.123);
    // The length is given because the literal holds a NUL: 11 characters of markup and the NUL
    // make 12 bytes, and without it the array would end at 11.
    clip.originalHTML = QByteArray("<b>bold</b>\0", 12);
    clip.setOriginalRTF(QByteArray("{\\rtf1}"));
    clip.pinned = true;
    clip.setPinnedChangedAt(ReferenceDate::fromSeconds(765432200.5));
    // False must come back as false and not as absent, which the comparison at the end would
    // notice.
    clip.setFavorite(false);
    clip.setFavoriteChangedAt(ReferenceDate::fromSeconds(765432300.25));
    clip.setGroupID(QUuid::createUuid());
    // The NUL is the ninth of 10 bytes, so the explicit length keeps it and the byte after it in
    // the picture.
    ClipItem image = imageClip(QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10));
    image.setFavorite(true);
    // A negative number is a time before 2001 and must survive with its fraction.
    image.setFavoriteChangedAt(ReferenceDate::fromSeconds(-12.75));
    ClipItem files = filesClip({QStringLiteral("/home/u/a b.txt"), QStringLiteral("/tmp/ü")});

    const QList<ClipItem> list{clip, image, files};
    const JsonListDecoding<ClipItem> decoded = ClipItem::decodeList(ClipItem::encodeList(list));
    EXPECT_TRUE(decoded.readable);
    EXPECT_EQ(decoded.skipped, 0);
    EXPECT_EQ(decoded.items, list);
}

TEST(ClipItemJson, WrittenListIsTheJsonOfEachClip)
{
    // Every character class the writer escapes or passes through.
    const QStringList texts{
        QStringLiteral("quote \" backslash \\ slash /"),
        QStringLiteral("controls \u0001\u001f\b\f\n\r\t end"),
        QString(QChar(0)) + QStringLiteral("nul first"),
        QStringLiteral("delete \u007f, é, 中文, 😀, \u2028"),
        QString(),
    };
    // The same text goes into the clip's text, its source and a path, so the escaping is checked
    // in a list of strings as well as in plain values.
    QList<ClipItem> list;
    for (const QString &text : texts) {
        ClipItem clip = textClip(text);
        clip.source = text;
        clip.setFilePaths(QStringList{text, QStringLiteral("/tmp/x")});
        clip.createdAt = ReferenceDate::fromSeconds(-1234567.891);
        clip.setPinnedChangedAt(ReferenceDate::fromSeconds(7654321.5));
        list.append(clip);
    }
    // A default clip covers the output when next to nothing has been set.
    list.append(ClipItem());

    const QByteArray written = ClipItem::encodeList(list);
    QJsonParseError error;
    // Qt's parser reads the output here, so an error shared by the project's own writer and reader
    // cannot hide.
    const QJsonArray parsed = QJsonDocument::fromJson(written, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_EQ(parsed.size(), list.size());
    // Objects are compared, not bytes, so the order of keys is left free.
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(parsed[i].toObject(), list[i].toJson()) << i;
    EXPECT_EQ(ClipItem::decodeList(written).items, list);
    EXPECT_EQ(ClipItem::encodeList({}), QByteArray("[]"));
}

TEST(ClipItemJson, DecodingRules)
{
    // A clip is refused only without its identity (id, kind) or a required key; any other
    // value it cannot use costs that field alone, and the note names it.
    enum Outcome { clean, defaulted, refused };
    struct Case { const char *name; const char *key; QJsonValue value; Outcome outcome; };
    // Null is judged by the key: for an optional one it means absent and is no error, for a
    // required one it refuses the clip. A group id may be in lower case but not in braces, and
    // Base64 has to be padded.
    const Case cases[] = {
        {"unknown key ignored", "extra", QJsonValue(1), clean},
        {"null optional reads as absent", "favorite", QJsonValue(QJsonValue::Null), clean},
        {"lower-case group UUID", "groupID", QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), clean},
        {"integer date", "createdAt", QJsonValue(3), clean},
        {"time of a pin", "pinnedChangedAt", QJsonValue(765432109.5), clean},
        {"null time of a favourite", "favoriteChangedAt", QJsonValue(QJsonValue::Null), clean},
        {"unknown kind", "kind", QStringLiteral("video"), refused},
        {"kind of wrong type", "kind", QJsonValue(1), refused},
        {"bad id", "id", QStringLiteral("not-a-uuid"), refused},
        {"id of wrong type", "id", QJsonValue(7), refused},
        {"null required value", "source", QJsonValue(QJsonValue::Null), refused},
        {"bad group id", "groupID", QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"), defaulted},
        {"invalid Base64", "image", QStringLiteral("not base64!"), defaulted},
        {"unpadded Base64", "originalHTML", QStringLiteral("YWI"), defaulted},
        {"HTML as a number", "originalHTML", QJsonValue(5), defaulted},
        {"text of wrong type", "text", QJsonValue(5), defaulted},
        {"pinned as string", "pinned", QStringLiteral("true"), defaulted},
        {"favourite as number", "favorite", QJsonValue(1), defaulted},
        {"source as number", "source", QJsonValue(3), defaulted},
        {"path list with a number", "filePaths", QJsonArray{QStringLiteral("/a"), 1}, defaulted},
        {"date as string", "createdAt", QStringLiteral("2024-01-01"), defaulted},
        {"time of a pin as string", "pinnedChangedAt", QStringLiteral("2024-01-01"), defaulted},
        {"fingerprint as number", "fingerprint", QJsonValue(12), defaulted},
    };
    for (const Case &c : cases) {
        QJsonObject object = minimalClipJson();
        object.insert(QLatin1String("text"), QStringLiteral("kept words"));
        // Inserting replaces a value already under that key, so each case differs from a good clip
        // in one place.
        object.insert(QLatin1String(c.key), c.value);
        QString error;
        const std::optional<ClipItem> clip = ClipItem::fromJson(object, &error);
        EXPECT_EQ(clip.has_value(), c.outcome != refused) << c.name;
        // An error text does not mean failure: it is also filled when the clip was read with a
        // default in place of the bad value.
        EXPECT_EQ(error.isEmpty(), c.outcome == clean) << c.name << ": " << error.toStdString();
        if (c.outcome != clean) {
            EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.key)))) << c.name;
        }
        // The case that damages the text itself cannot expect the text to be kept; a refused clip
        // has nothing to look into.
        if (c.outcome == defaulted && QByteArray(c.key) != "text") {
            EXPECT_EQ(clip->text, QStringLiteral("kept words")) << c.name;
        }
    }

    // The defaults the bad fields fall back to.
    QJsonObject mistyped = minimalClipJson();
    mistyped.insert(QLatin1String("text"), QStringLiteral("words"));
    mistyped.insert(QLatin1String("pinned"), QStringLiteral("true"));
    mistyped.insert(QLatin1String("favorite"), 1);
    mistyped.insert(QLatin1String("originalHTML"), 5);
    mistyped.insert(QLatin1String("createdAt"), QStringLiteral("yesterday"));
    mistyped.insert(QLatin1String("fingerprint"), 9);
    // The moment is taken before decoding and set back one second, which leaves room for small
    // differences in the clock.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const std::optional<ClipItem> kept = ClipItem::fromJson(mistyped);
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->pinned);
    EXPECT_FALSE(kept->favorite().has_value());
    EXPECT_FALSE(kept->originalHTML.has_value());
    EXPECT_GE(kept->createdAt, before) << "a date that cannot be read is now, never old enough to be deleted";
    // A fingerprint that cannot be used is worked out again from the text that was read.
    EXPECT_EQ(kept->fingerprint, ClipItem::digest(QByteArrayLiteral("words")));

    // Each required key is removed in turn from a fresh object, so no other gap can cause the
    // refusal.
    for (const char *required : {"id", "createdAt", "kind", "source", "pinned", "fingerprint"}) {
        QJsonObject object = minimalClipJson();
        object.remove(QLatin1String(required));
        EXPECT_FALSE(ClipItem::fromJson(object).has_value()) << required;
    }

    const std::optional<ClipItem> minimal = ClipItem::fromJson(minimalClipJson());
    ASSERT_TRUE(minimal.has_value());
    EXPECT_FALSE(minimal->favorite().has_value());
    EXPECT_FALSE(minimal->pinnedChangedAt().has_value());
    EXPECT_FALSE(minimal->favoriteChangedAt().has_value());
    EXPECT_FALSE(minimal->text.has_value());
    // The date 12.5 in the minimal object is 12 seconds and 500 milliseconds after the start of
    // 2001.
    EXPECT_EQ(minimal->createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 12, 500), Qt::UTC));
}

TEST(ClipItemJson, ListKeepsGoodClipsAroundBadOnes)
{
    const QByteArray good = QJsonDocument(minimalClipJson()).toJson(QJsonDocument::Compact);
    // Four elements: a good clip, an object without its required keys, a good clip again and a
    // number. Two are kept and two skipped, and the error counts from zero, so "element 1" is the
    // second one.
    const QByteArray json = "[" + good + R"(,{"id":"x"},)" + good + ",42]";
    const JsonListDecoding<ClipItem> decoded = ClipItem::decodeList(json);
    EXPECT_TRUE(decoded.readable);
    EXPECT_EQ(decoded.items.size(), 2);
    EXPECT_EQ(decoded.skipped, 2);
    EXPECT_TRUE(decoded.lossy());
    EXPECT_TRUE(decoded.error.contains(QLatin1String("element 1"))) << decoded.error.toStdString();

    // Two of these, the object and the string, are valid JSON but no list; they are as unreadable
    // as the texts cut short. An empty file is unreadable too, unlike an empty list.
    for (const char *broken : {"", "[", "{}", "\"text\"", "[1,2"}) {
        const JsonListDecoding<ClipItem> bad = ClipItem::decodeList(broken);
        EXPECT_FALSE(bad.readable) << broken;
        EXPECT_TRUE(bad.items.isEmpty()) << broken;
        EXPECT_FALSE(bad.error.isEmpty()) << broken;
    }
    EXPECT_FALSE(ClipItem::decodeList("[]").lossy());
}
