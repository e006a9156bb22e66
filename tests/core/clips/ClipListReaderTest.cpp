/*
 * Tests the reader of the stored history, which keeps clips from damaged files where Qt's parser
 * gives up on the whole text. A sample history is encoded and then cut, corrupted or padded, and
 * the result is compared with the clips written or with what JsonList::decode makes of the same
 * bytes. That decoder is the yardstick: what it accepts must be read the same way, and what it
 * refuses must be reported as lossy. The remaining tests look at memory: shared source names,
 * trimmed texts, and a buffer released during reading, which may have to be fetched again.
 */
#include "clips/ClipListReader.h"
#include "support/JsonList.h"
#include "support/ReferenceDate.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

ClipItem listedClip(const QString &text, const QString &source = QStringLiteral("Editor"))
{
    ClipItem clip;
    clip.text = text;
    clip.source = source;
    // The fraction .125 is exact in binary, so the date cannot shift by rounding when it is
    // written and read.
    clip.createdAt = ReferenceDate::fromSeconds(700000000.125);
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    return clip;
}

// A small history with every kind and the characters the writer escapes.
QList<ClipItem> sampleHistory()
{
    ClipItem markdown = listedClip(QStringLiteral("# 标题\n正文 \"quoted\" \\ / \t😀"));
    markdown.originalHTML = QByteArray("<h1>标题</h1>");
    markdown.setGroupID(QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")));
    markdown.setFavorite(true);
    ClipItem image;
    image.kind = ClipItem::Kind::image;
    // The length is explicit because the ninth byte is a NUL, which would otherwise end the array
    // there.
    image.setImage(QByteArray("\x89PNG\r\n\x1a\n\0\xff\x10\x20", 12));
    image.source = QStringLiteral("Viewer");
    image.pinned = true;
    image.fingerprint = ClipItem::digest(*image.image());
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.setFilePaths(QStringList{QStringLiteral("/home/u/a b.pdf"), QStringLiteral("/tmp/ü.png")});
    files.source = QStringLiteral("Files");
    // The order matters to the tests below, which rely on positions: Editor at 0, 2 and 4, Viewer
    // at 1, Files at 3.
    return {markdown, image, listedClip(QStringLiteral("second")), files, listedClip(QStringLiteral("日本語のテキスト"))};
}

// Byte offsets just past each clip's closing brace in the written list.
QList<qsizetype> clipEnds(const QList<ClipItem> &clips)
{
    // A list of the first k clips is written as the beginning of the whole list plus a closing
    // bracket, so its size less one is the offset just past clip k's brace.
    QList<qsizetype> ends;
    for (qsizetype k = 1; k <= clips.size(); ++k)
        ends.append(ClipItem::encodeList(clips.first(k)).size() - 1);
    return ends;
}

// The same clips, compared field by field and with texts exactly (not only up to
// canonical equivalence).
void expectSameClips(const QList<ClipItem> &actual, const QList<ClipItem> &expected, const std::string &context)
{
    // A failed assertion leaves only this helper, and the calling test goes on; it is here so that
    // the loop cannot index past the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << context << " clip " << i;
        // Clips compare equal for composed and decomposed forms of a text, so the code points are
        // compared too. An absent text and an empty one look alike here, but the comparison above
        // tells them apart.
        EXPECT_EQ(actual[i].text.value_or(QString()).toUcs4(), expected[i].text.value_or(QString()).toUcs4())
            << context << " clip " << i;
        EXPECT_EQ(actual[i].source.toUcs4(), expected[i].source.toUcs4()) << context << " clip " << i;
    }
}

} // namespace

TEST(ClipListReader, AHistoryCutShortKeepsEveryCompleteClipBeforeTheCut)
{
    const QList<ClipItem> clips = sampleHistory();
    const QByteArray whole = ClipItem::encodeList(clips);
    const QList<qsizetype> ends = clipEnds(clips);
    // Every offset: inside keys, strings, Base64, escapes and multi-byte characters.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const JsonListDecoding<ClipItem> read = ClipListReader::read(whole.first(cut));
        qsizetype complete = 0;
        // A clip counts once the cut reaches its end offset: with the cut at ends[0] the first
        // clip is complete, one byte earlier there is none.
        while (complete < ends.size() && ends[complete] <= cut)
            ++complete;
        SCOPED_TRACE(cut);
        // The clips that were saved do not make the file readable, so a caller can tell a partial
        // history from a whole one.
        EXPECT_FALSE(read.readable);
        EXPECT_TRUE(read.lossy());
        EXPECT_FALSE(read.error.isEmpty());
        expectSameClips(read.items, clips.first(complete), "cut at " + std::to_string(cut));
    }
    const JsonListDecoding<ClipItem> read = ClipListReader::read(whole);
    EXPECT_TRUE(read.readable);
    EXPECT_FALSE(read.lossy());
    expectSameClips(read.items, clips, "whole");
}

// A long history comes from a handful of applications: their names are held once, not
// once per clip.
TEST(ClipListReader, ClipsFromOneApplicationShareOneCopyOfItsName)
{
    const QList<ClipItem> clips = sampleHistory();
    const JsonListDecoding<ClipItem> read = ClipListReader::read(ClipItem::encodeList(clips));
    ASSERT_EQ(read.items.size(), clips.size());
    // The contents are checked first, so that sharing is not reached by giving clips the wrong
    // name.
    expectSameClips(read.items, clips, "shared names");
    // Clips 0, 2 and 4 come from "Editor", 1 from "Viewer", 3 from "Files".
    EXPECT_EQ(read.items[0].source.constData(), read.items[2].source.constData());
    EXPECT_EQ(read.items[0].source.constData(), read.items[4].source.constData());
    EXPECT_NE(read.items[0].source.constData(), read.items[1].source.constData());
    EXPECT_EQ(read.items[3].source, QStringLiteral("Files"));
}

// Read from UTF-8, a Chinese text would otherwise keep room for three characters per
// character for as long as the history holds it.
TEST(ClipListReader, TextsKeepNoMoreRoomThanTheyFill)
{
    const QString chinese = QStringLiteral("会议纪要：第三季度的销售额比去年同期增长了百分之十二。").repeated(20);
    const JsonListDecoding<ClipItem> read = ClipListReader::read(ClipItem::encodeList({textClip(chinese)}));
    ASSERT_EQ(read.items.size(), 1);
    EXPECT_EQ(*read.items[0].text, chinese);
    // The text has 27 characters repeated 20 times, 540 in all, and takes 1620 bytes in UTF-8. A
    // buffer sized by bytes would have room for 1620 characters; the limit here is 548.
    EXPECT_LE(read.items[0].text->capacity(), chinese.size() + 8);
}

TEST(ClipListReader, InvalidBytesInAStringBecomeReplacementCharacters)
{
    const QList<ClipItem> clips = sampleHistory();
    const QByteArray whole = ClipItem::encodeList(clips);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a stray byte", QByteArray("\xff")},
        {"a lead byte without its continuation", QByteArray("\xc3")},
        {"a continuation byte alone", QByteArray("\x80")},
        {"an overlong form", QByteArray("\xc0\x80")},
        {"beyond U+10FFFF", QByteArray("\xf4\x90\x80\x80")},
        {"a four-byte form cut short", QByteArray("\xf0\x9f\x98")},
    };
    // In a text, in a source name, and in a file path.
    const struct {
        const char *field;
        QByteArray anchor;
    } places[] = {{"text", "second"}, {"source", "Viewer"}, {"path", "a b.pdf"}};
    for (const Case &c : cases) {
        for (const auto &place : places) {
            SCOPED_TRACE(std::string(c.name) + " in " + place.field);
            QByteArray damaged = whole;
            const qsizetype at = damaged.indexOf(place.anchor);
            // A missing anchor gives -1, and the insertion below would then go to the very start
            // of the file, outside any string.
            ASSERT_GE(at, 0);
            // The bytes go in after the first letter, so they lie inside the string with good text
            // on both sides.
            damaged.insert(at + 1, c.bytes);
            const JsonListDecoding<ClipItem> read = ClipListReader::read(damaged);
            EXPECT_TRUE(read.readable);
            EXPECT_EQ(read.skipped, 0);
            // One damaged string counts as one repair, also when several bad bytes were put into
            // it.
            EXPECT_EQ(read.repaired, 1);
            EXPECT_TRUE(read.lossy()); // so the original is copied aside
            ASSERT_EQ(read.items.size(), clips.size());
            QString expected = QString::fromLatin1(place.anchor);
            // Qt decodes the same bytes for the expected text, so the test follows its number of
            // replacement characters instead of assuming one for each case.
            expected.insert(1, QString::fromUtf8(c.bytes));
            EXPECT_TRUE(expected.contains(QChar(QChar::ReplacementCharacter)));
            const auto holds = [&](const ClipItem &clip) {
                return clip.text.value_or(QString()).contains(expected) || clip.source.contains(expected)
                    || clip.filePaths().value_or(QStringList()).join(u'\n').contains(expected);
            };
            // Exactly one clip may hold the repaired text, which shows that the damage did not
            // spread to others.
            EXPECT_EQ(std::count_if(read.items.cbegin(), read.items.cend(), holds), 1);
        }
    }
}

TEST(ClipListReader, DamageOutsideStringsKeepsTheClipsBeforeIt)
{
    const QList<ClipItem> clips = sampleHistory();
    const QByteArray whole = ClipItem::encodeList(clips);
    const QList<qsizetype> ends = clipEnds(clips);
    // Between the second and third clip, and in the middle of the fourth.
    for (const qsizetype at : {ends[1] + 1, (ends[2] + ends[3]) / 2}) {
        // The NUL is built with a count, as a literal holding just that byte would give an empty
        // array.
        for (const QByteArray &junk : {QByteArray("\xff"), QByteArray("}"), QByteArray(1, '\0'), QByteArray("@@")}) {
            QByteArray damaged = whole;
            // Replaced where a string would swallow it; inserted elsewhere.
            damaged.insert(at, junk);
            const JsonListDecoding<ClipItem> read = ClipListReader::read(damaged);
            const JsonListDecoding<ClipItem> qt = JsonList::decode<ClipItem>(damaged);
            // Whether junk lands in a string depends on the offset, so Qt's verdict picks which of
            // the two expectations applies.
            if (qt.readable) {
                // Qt's reader took it (a byte inside a string): read as it reads it.
                expectSameClips(read.items, qt.items, "accepted by Qt");
                continue;
            }
            EXPECT_TRUE(read.lossy());
            qsizetype complete = 0;
            while (complete < ends.size() && ends[complete] <= at)
                ++complete;
            // This is a lower bound: the reader may also save clips after the damage, and only
            // those before it are compared.
            EXPECT_GE(read.items.size(), complete) << junk.toHex().constData() << " at " << at;
            expectSameClips(read.items.first(complete), clips.first(complete), "before the damage");
        }
    }
}

TEST(ClipListReader, ReadsWhatQtsReaderAcceptsTheWayItReadsIt)
{
    // The object is left open after the key "text", so each case supplies the value and whatever
    // should follow it.
    const QByteArray clip = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","createdAt":12.5,"kind":"text",)"
                            R"("source":"S","pinned":false,"fingerprint":"f","text":)";
    // The tail closes the clip by default: list("\"x\"") gives a list of one complete clip with
    // the text x.
    const auto list = [&](const QByteArray &text, const QByteArray &tail = "}") -> QByteArray {
        return "[" + clip + text + tail + "]";
    };
    // Several cases swap the date 12.5 for another way to write a number. The raw escape character
    // is written as two adjacent literals because the c after it is a hexadecimal digit and would
    // be taken into the escape.
    const struct {
        const char *name;
        QByteArray json;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + list("\"x\"")},
        {"every escape", list(R"("\" \\ \/ \b \f \n \r \t \u00e9 \u4e2d \ud83d\ude00 \u0000 end")")},
        {"an unpaired low surrogate escaped", list(R"("a\udc00b")")},
        {"an unpaired high surrogate escaped", list(R"("a\ud800b")")},
        {"a raw tab and a raw escape character", list("\"a\tb\x1b" "c\"")},
        {"a raw delete", list("\"a\x7f\"")},
        {"an unknown escape", list(R"("a\qb")")},
        {"numbers Qt tolerates", "[" + QByteArray(clip).replace("12.5", "1.") + "\"x\"}]"},
        {"a fraction without a leading digit", "[" + QByteArray(clip).replace("12.5", ".5") + "\"x\"}]"},
        {"an integer date", "[" + QByteArray(clip).replace("12.5", "-0") + "\"x\"}]"},
        {"an exponent", "[" + QByteArray(clip).replace("12.5", "1.25E+2") + "\"x\"}]"},
        {"a huge integer", "[" + QByteArray(clip).replace("12.5", "123456789012345678901234567890") + "\"x\"}]"},
        {"a repeated key: the last counts", list("\"first\",\"text\":\"second\"")},
        {"a repeated key changing type", list("5,\"text\":\"now a string\"")},
        {"a repeated key ending wrong", list("\"string\",\"text\":5")},
        {"null optionals", list("null,\"favorite\":null,\"groupID\":null,\"image\":null")},
        {"unknown keys of every type",
         list("\"x\",\"extra\":[1,{\"a\":[true,null]},\"s\"],\"more\":{\"b\":{\"c\":[]}},\"n\":-1e5")},
        {"white space everywhere", " \n[\t" + clip + "\r\n\"x\" } ]\n "},
        {"elements that are not clips", "[1,\"s\",null,[]," + clip + "\"x\"},{}]"},
        {"file paths with other values", list("\"x\",\"filePaths\":[\"/a\",1]")},
        {"Base64 not padded", list("\"x\",\"originalHTML\":\"YWI\"")},
        {"an empty list", "[]"},
        {"not a list", "{\"a\":1}"},
        {"empty", ""},
        {"garbage after the list", list("\"x\"") + " x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const JsonListDecoding<ClipItem> qt = JsonList::decode<ClipItem>(c.json);
        const JsonListDecoding<ClipItem> read = ClipListReader::read(c.json);
        // Where Qt refuses the text there is nothing to compare with, so it is enough that the
        // reader also calls it unreadable and lossy.
        if (!qt.readable) {
            EXPECT_FALSE(read.readable);
            EXPECT_TRUE(read.lossy());
            continue;
        }
        EXPECT_TRUE(read.readable);
        EXPECT_EQ(read.skipped, qt.skipped);
        EXPECT_EQ(read.defaulted, qt.defaulted);
        // None of these texts holds bytes that are invalid in UTF-8, so nothing may be counted as
        // repaired, not even for an unpaired surrogate written as an escape.
        EXPECT_EQ(read.repaired, 0);
        expectSameClips(read.items, qt.items, c.name);
    }

    // Nesting as deep as Qt's reader allows, inside a key nobody reads.
    const int depth = ClipListReader::maximumDepth - 2;
    const QByteArray deep = list("\"x\",\"deep\":" + QByteArray(depth, '[') + QByteArray(depth, ']'));
    ASSERT_TRUE(JsonList::decode<ClipItem>(deep).readable);
    EXPECT_EQ(ClipListReader::read(deep).items.size(), 1);
    const QByteArray tooDeep = list("\"x\",\"deep\":" + QByteArray(depth + 1, '[') + QByteArray(depth + 1, ']'));
    // Checking Qt on both sides of the limit ties maximumDepth to what Qt really does; if that
    // ever moved, these assertions would fail first.
    ASSERT_FALSE(JsonList::decode<ClipItem>(tooDeep).readable);
    EXPECT_FALSE(ClipListReader::read(tooDeep).readable);
}

TEST(ClipListReader, RandomDamageNeverReadsAnAcceptedFileDifferently)
{
    const QByteArray whole = ClipItem::encodeList(sampleHistory());
    // The fixed seed gives the same edits on every run, so a failing round can be repeated.
    QRandomGenerator random(20240501);
    // Mostly characters that carry JSON's structure, numbers or escapes, plus two bytes that are
    // invalid alone in UTF-8, so that many edits change how the rest is parsed.
    const char replacements[] = {'"', '\\', ',', ':', '[', ']', '{', '}', ' ', '\t', '0', 'e', '.', 'a', '\xff', '\x80'};
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = whole;
        // One to three edits, each overwriting a byte, so the length stays the same and a later
        // edit may hit the same place again.
        const int edits = 1 + random.bounded(3);
        for (int e = 0; e < edits; ++e)
            damaged[random.bounded(damaged.size())] = replacements[random.bounded(int(sizeof replacements))];
        const JsonListDecoding<ClipItem> qt = JsonList::decode<ClipItem>(damaged);
        const JsonListDecoding<ClipItem> read = ClipListReader::read(damaged);
        if (qt.readable) {
            SCOPED_TRACE(damaged.toStdString());
            EXPECT_TRUE(read.readable);
            // The skipped count is compared as well, since equal clips alone would not show that a
            // bad element went unreported.
            EXPECT_EQ(read.skipped, qt.skipped);
            expectSameClips(read.items, qt.items, "round " + std::to_string(round));
        } else {
            // Qt's reader keeps nothing of it; ours keeps what it can and says so.
            EXPECT_TRUE(read.lossy()) << damaged.toStdString();
        }
    }
}

TEST(ClipListReader, ReleasingTheBufferAsItReadsReadsTheSame)
{
    // Large enough for pages to be given back, with the bytes read again when Qt's
    // reader has to decide.
    QList<ClipItem> clips;
    for (int i = 0; i < 40; ++i) {
        ClipItem image;
        image.kind = ClipItem::Kind::image;
        // Length and letter vary with i, so a picture read from the wrong place or cut short would
        // not match. Forty of them make about 12 MB, and a third more once written as Base64.
        image.setImage(QByteArray(300'000 + i, char('a' + i % 26)));
        image.source = QStringLiteral("Viewer");
        image.fingerprint = QString::number(i);
        clips.append(image);
        clips.append(listedClip(QStringLiteral("text %1").arg(i)));
    }
    const QByteArray whole = ClipItem::encodeList(clips);
    int rereads = 0;
    const auto reread = [&] {
        ++rereads;
        return whole;
    };
    // The reader gets a deep copy of its own; passing whole would share its buffer, which is still
    // needed for rereading and for the next part of the test.
    JsonListDecoding<ClipItem> read = ClipListReader::read(QByteArray(whole.constData(), whole.size()), reread);
    EXPECT_TRUE(read.readable);
    // A file without oddities is read in one pass and never asked for again.
    EXPECT_EQ(rereads, 0);
    expectSameClips(read.items, clips, "released");

    // A raw tab late in the file: only Qt's reader takes it.
    QByteArray tabbed = whole;
    // The offset is that of the last clip's text plus 4, so the tab falls between "text" and the
    // space, after nearly all of the buffer has been read.
    tabbed.insert(tabbed.lastIndexOf("text 39") + 4, '\t');
    const auto rereadTabbed = [&] {
        ++rereads;
        // This must return the same bytes that were passed in, tab included, as it stands for
        // reading the same file again.
        return tabbed;
    };
    read = ClipListReader::read(QByteArray(tabbed.constData(), tabbed.size()), rereadTabbed);
    // The counter was still 0 after the first read, so this is exactly one reread.
    EXPECT_EQ(rereads, 1);
    EXPECT_TRUE(read.readable);
    ASSERT_EQ(read.items.size(), clips.size());
    EXPECT_EQ(read.items.last().text, QStringLiteral("text\t 39"));
}
