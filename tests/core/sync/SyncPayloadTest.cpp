/*
 * Checks what SyncPayload writes and reads as JSON, and how it treats files that are cut short,
 * damaged or written by a newer version. sample() builds a fixed payload, edited() turns it into
 * JSON with one change, and the parameterised suites hand the results to decode(). Two outcomes
 * are kept apart: some faults refuse the whole file, while others cost a single record, which
 * encode() must write back unchanged. Further tests cover repeated and unknown keys, the separate
 * deletion list, and a long history written in pieces to a sink that may stop it.
 */
#include "sync/SyncPayload.h"

#include "support/ReferenceDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QUuid clipID = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
const QUuid deletedID = QUuid::fromString(QStringLiteral("{7c9e6679-7425-40de-944b-e07fc1f90ae7}"));

// Ids and dates are fixed, so two calls give equal payloads and tests can compare a decoded result
// with a fresh sample(). The first clip is the one editClip() changes, and the word "quoted" in
// its text is what the suites look for to see whether content leaks into an error detail.
SyncPayload sample()
{
    SyncPayload payload;
    ClipItem text;
    text.id = clipID;
    text.createdAt = ReferenceDate::fromSeconds(762'000'000.25);
    // Non-ASCII characters, quotes, a newline, a tab and a backslash make the JSON writer escape
    // and the reader undo it.
    text.text = QStringLiteral("第一行 \"quoted\"\n\tsecond \\ line");
    text.originalHTML = QByteArray("<b>x</b>");
    text.source = QStringLiteral("Editor");
    text.pinned = true;
    text.setFavorite(false);
    text.fingerprint = ClipItem::digest(text.text->toUtf8());
    ClipItem image;
    image.id = QUuid::fromString(QStringLiteral("{9b2c4d1e-1111-4222-8333-444455556666}"));
    image.kind = ClipItem::Kind::image;
    // The first byte, 0x89, is not valid UTF-8 on its own, so these bytes could not stand in a
    // JSON string as they are.
    image.setImage(QByteArray("\x89PNG\r\n\x1a\n", 8));
    image.createdAt = ReferenceDate::fromSeconds(761'000'000);
    image.source = QStringLiteral("Viewer");
    image.fingerprint = ClipItem::digest(*image.image());
    payload.items = {text, image};
    payload.deletions = {Deletion{deletedID, ReferenceDate::fromSeconds(762'000'100.5), {}, {}}};
    payload.savedAt = ReferenceDate::fromSeconds(762'000'200);
    return payload;
}

// The sample with one change made to its JSON, written back by Qt's writer.
QByteArray edited(const std::function<void(QJsonObject &)> &edit)
{
    // Qt's JSON object sorts its keys, so the result has "deletions" first and "version" last,
    // unlike encode()'s own order. A case built here therefore shows its one change only as long
    // as the reader accepts keys in any order.
    QJsonObject object = QJsonDocument::fromJson(sample().encode()).object();
    edit(object);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Changes the first clip, the text one, and leaves the image alone. Qt's toArray() and toObject()
// return copies, so the clip has to go back into the array and the array back into the root;
// without either step the edit would be lost and the case would test an intact file.
void editClip(QJsonObject &root, const std::function<void(QJsonObject &)> &edit)
{
    QJsonArray items = root.value(QLatin1String("items")).toArray();
    QJsonObject first = items.at(0).toObject();
    edit(first);
    items.replace(0, first);
    root.insert(QLatin1String("items"), items);
}

// Works like editClip(), copying out and putting back, on the sample's single deletion.
void editDeletion(QJsonObject &root, const std::function<void(QJsonObject &)> &edit)
{
    QJsonArray deletions = root.value(QLatin1String("deletions")).toArray();
    QJsonObject first = deletions.at(0).toObject();
    edit(first);
    deletions.replace(0, first);
    root.insert(QLatin1String("deletions"), deletions);
}

TEST(SyncPayload, WritesTheFourKeysInOrderAndReadsItsOwnFileBack)
{
    const QByteArray json = sample().encode();
    // Ids are written in upper case although clipID was parsed from lower case.
    EXPECT_TRUE(json.startsWith("{\"version\":1,\"items\":[{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\""));
    EXPECT_TRUE(json.endsWith("],\"deletions\":[{\"id\":\"7C9E6679-7425-40DE-944B-E07FC1F90AE7\",\"at\":762000100.5}],"
                              "\"savedAt\":762000200}"))
        << json.right(120).constData();
    // The sample's text holds a real newline, so this also shows that it was escaped inside the
    // string.
    EXPECT_FALSE(json.contains('\n')); // compact

    const SyncPayload::Decoding decoded = SyncPayload::decode(json);
    ASSERT_TRUE(decoded.payload) << decoded.detail.toStdString();
    EXPECT_EQ(decoded.problem, SyncPayload::Problem::none);
    EXPECT_EQ(decoded.payload->version, 1);
    EXPECT_EQ(decoded.payload->items, sample().items);
    EXPECT_EQ(decoded.payload->deletions, sample().deletions);
    EXPECT_EQ(decoded.payload->savedAt, sample().savedAt);

    // Key order and white space are not the reader's business.
    const QByteArray reordered = QJsonDocument(QJsonDocument::fromJson(json).object()).toJson(QJsonDocument::Indented);
    const SyncPayload::Decoding again = SyncPayload::decode(reordered);
    ASSERT_TRUE(again.payload) << again.detail.toStdString();
    EXPECT_EQ(again.payload->items, sample().items);

    // Empty lists are written as [] and not left out, which matters because decode() refuses a
    // file without "items" or "deletions".
    SyncPayload empty;
    empty.savedAt = sample().savedAt;
    EXPECT_EQ(empty.encode(), QByteArray("{\"version\":1,\"items\":[],\"deletions\":[],\"savedAt\":762000200}"));
    ASSERT_TRUE(SyncPayload::decode(empty.encode()).payload);
}

// One file that must be refused. The name becomes part of the test's name, so it has to be unique
// in the suite and made of letters, digits and underscores. The problem defaults to damaged, and
// just the two newer-version cases override it.
struct Damage {
    const char *name;
    QByteArray json;
    SyncPayload::Problem problem = SyncPayload::Problem::damaged;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Damage. It keeps failure messages to the case's name.
void PrintTo(const Damage &d, std::ostream *out)
{
    *out << d.name;
}

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

// A refusal has to be consistent: no payload, the expected problem, and a detail that says
// something.
TEST_P(DamagedFiles, DoNotDecode)
{
    const Damage &d = GetParam();
    const SyncPayload::Decoding decoded = SyncPayload::decode(d.json);
    EXPECT_FALSE(decoded.payload.has_value());
    EXPECT_EQ(decoded.problem, d.problem);
    EXPECT_FALSE(decoded.detail.isEmpty());
    // The reason names keys, never the clips' content.
    EXPECT_FALSE(decoded.detail.contains(QStringLiteral("quoted")));
}

// Initialised at start-up in order of definition, so it has to stay below clipID and deletedID,
// which sample() reads.
const QByteArray whole = sample().encode();

// The cases damage the bytes as a whole, then the four top-level keys by absence, type or range.
// The deeply nested one has four valid keys and puts its 2000 arrays under an unknown key, so
// values that are merely passed over are limited in depth too. A newer version outranks other
// faults: the version 3 file has an object for "items", no "deletions" and a string for "savedAt",
// yet must report newerFormat and not damaged.
INSTANTIATE_TEST_SUITE_P(
    SyncPayload, DamagedFiles,
    ::testing::Values(
        Damage{"Empty", QByteArray()},
        Damage{"CutShortInsideAClip", whole.left(whole.indexOf("\"source\""))},
        Damage{"CutShortAfterTheClips", whole.left(whole.indexOf(",\"deletions\""))},
        Damage{"CutBeforeTheLastBrace", whole.chopped(1)},
        Damage{"AnArrayAsTheHistoryFileHolds", ClipItem::encodeList(sample().items)},
        Damage{"TrailingGarbage", whole + "{}"},
        Damage{"NotJson", QByteArray("<html>conflict</html>")},
        Damage{"ZeroBytesOfASyncToolsPlaceholder", QByteArray(4096, '\0')},
        Damage{"VersionMissing", edited([](QJsonObject &o) { o.remove(QLatin1String("version")); })},
        Damage{"ItemsMissing", edited([](QJsonObject &o) { o.remove(QLatin1String("items")); })},
        Damage{"DeletionsMissing", edited([](QJsonObject &o) { o.remove(QLatin1String("deletions")); })},
        Damage{"SavedAtMissing", edited([](QJsonObject &o) { o.remove(QLatin1String("savedAt")); })},
        Damage{"VersionAString", edited([](QJsonObject &o) { o.insert(QLatin1String("version"), QStringLiteral("1")); })},
        Damage{"VersionAFraction", edited([](QJsonObject &o) { o.insert(QLatin1String("version"), 1.5); })},
        Damage{"VersionZero", edited([](QJsonObject &o) { o.insert(QLatin1String("version"), 0); })},
        Damage{"ItemsAnObject", edited([](QJsonObject &o) { o.insert(QLatin1String("items"), QJsonObject()); })},
        Damage{"DeletionsNull", edited([](QJsonObject &o) { o.insert(QLatin1String("deletions"), QJsonValue()); })},
        Damage{"SavedAtAString", edited([](QJsonObject &o) { o.insert(QLatin1String("savedAt"), QStringLiteral("now")); })},
        Damage{"SavedAtBeyondTheYear9999", edited([](QJsonObject &o) { o.insert(QLatin1String("savedAt"), 1e300); })},
        Damage{"ADeletionThatIsANumber", edited([](QJsonObject &o) {
                   // A number in place of a deletion refuses the whole file, whereas the bare
                   // string among the clips in AClipThatIsAString is kept as an unreadable record.
                   o.insert(QLatin1String("deletions"), QJsonArray{42});
               })},
        Damage{"BytesThatAreNotUTF8InAText", [] {
                   // The bytes are patched directly because a QJsonObject holds Unicode strings
                   // and could not carry them. 0xFF and 0xFE never occur in UTF-8. The literal is
                   // split before "d" because a hex escape takes every hex digit that follows, and
                   // \xfed would be one escape too large for a char.
                   QByteArray json = whole;
                   json.replace("second", "sec\xff\xfe" "d");
                   return json;
               }()},
        Damage{"NestedBeyondTheReadersDepth",
               "{\"version\":1,\"items\":[],\"deletions\":[],\"savedAt\":1,\"x\":" + QByteArray(2000, '[')
                   + QByteArray(2000, ']') + "}"},
        Damage{"NewerVersion", edited([](QJsonObject &o) { o.insert(QLatin1String("version"), 2); }),
               SyncPayload::Problem::newerFormat},
        Damage{"NewerVersionWhoseClipsWeCannotRead",
               "{\"version\":3,\"items\":{\"changed\":true},\"savedAt\":\"whenever\"}", SyncPayload::Problem::newerFormat}),
    [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

// One record this version cannot read (a kind of a newer version, a damaged field, an
// id of a mebibyte) costs only itself: the file still decodes, the record is kept as it
// was written and goes back into the file with the others.
struct Unreadable {
    const char *name;
    QByteArray json;
};

void PrintTo(const Unreadable &u, std::ostream *out)
{
    *out << u.name;
}

class UnreadableRecords : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableRecords, AreKeptAndWrittenBack)
{
    const Unreadable &u = GetParam();
    const SyncPayload::Decoding decoded = SyncPayload::decode(u.json);
    ASSERT_TRUE(decoded.payload) << decoded.detail.toStdString();
    const SyncPayload &payload = *decoded.payload;
    EXPECT_EQ(payload.unreadableItems.size() + payload.unreadableDeletions.size(), 1);
    // The sample has two clips. A broken clip moves from one list to the other, 1 + 1 = 2, and a
    // broken deletion leaves 2 + 0. Only AClipThatIsAString appends a third entry, whose compact
    // JSON ends in "clip"], so there the sum is 3.
    EXPECT_EQ(payload.items.size() + payload.unreadableItems.size(), sample().items.size() + (u.json.contains("\"clip\"]") ? 1 : 0));
    // Decoding succeeded, yet the detail must still tell that a record was set aside.
    EXPECT_FALSE(decoded.detail.isEmpty());
    EXPECT_FALSE(decoded.detail.contains(QStringLiteral("quoted")));

    // Written back: every record of the file is there again, the unread one as it was.
    const QByteArray written = payload.encode();
    // Compared as parsed values, so key order and a record's place in its list may change. The
    // size check is needed beside contains(), which would not notice an added record.
    const QJsonObject before = QJsonDocument::fromJson(u.json).object();
    const QJsonObject after = QJsonDocument::fromJson(written).object();
    ASSERT_FALSE(after.isEmpty()) << written.constData();
    for (const char *list : {"items", "deletions"}) {
        const QJsonArray was = before.value(QLatin1String(list)).toArray();
        const QJsonArray is = after.value(QLatin1String(list)).toArray();
        EXPECT_EQ(is.size(), was.size()) << list;
        for (const QJsonValue &record : was)
            EXPECT_TRUE(is.contains(record)) << list;
    }
    // And read again, the same.
    const SyncPayload::Decoding again = SyncPayload::decode(written);
    ASSERT_TRUE(again.payload);
    EXPECT_EQ(again.payload->items, payload.items);
    EXPECT_EQ(again.payload->unreadableItems, payload.unreadableItems);
    EXPECT_EQ(again.payload->unreadableDeletions, payload.unreadableDeletions);
    // Encoding what was just read gives the same bytes, so repeated reading and writing does not
    // keep altering the file.
    EXPECT_EQ(again.payload->encode(), written);
}

INSTANTIATE_TEST_SUITE_P(
    SyncPayload, UnreadableRecords,
    ::testing::Values(
        Unreadable{"AClipIdThatIsNoUUID", edited([](QJsonObject &o) {
                   editClip(o, [](QJsonObject &c) { c.insert(QLatin1String("id"), QStringLiteral("../../etc")); });
               })},
        Unreadable{"AClipOfAnUnknownKind", edited([](QJsonObject &o) {
                   editClip(o, [](QJsonObject &c) { c.insert(QLatin1String("kind"), QStringLiteral("video")); });
               })},
        Unreadable{"AClipDateThatIsAString", edited([](QJsonObject &o) {
                   editClip(o, [](QJsonObject &c) { c.insert(QLatin1String("createdAt"), QStringLiteral("today")); });
               })},
        Unreadable{"AClipWithBrokenBase64", edited([](QJsonObject &o) {
                   // The @ sign is not in the base64 alphabet.
                   editClip(o, [](QJsonObject &c) { c.insert(QLatin1String("originalHTML"), QStringLiteral("@@@")); });
               })},
        Unreadable{"AClipWithoutItsFingerprint", edited([](QJsonObject &o) {
                   editClip(o, [](QJsonObject &c) { c.remove(QLatin1String("fingerprint")); });
               })},
        Unreadable{"AClipThatIsAString", edited([](QJsonObject &o) {
                   // Appends a third entry and leaves the two clips of the sample intact.
                   QJsonArray items = o.value(QLatin1String("items")).toArray();
                   items.append(QStringLiteral("clip"));
                   o.insert(QLatin1String("items"), items);
               })},
        Unreadable{"ADeletionIdThatIsNoUUID", edited([](QJsonObject &o) {
                   editDeletion(o, [](QJsonObject &d) { d.insert(QLatin1String("id"), QStringLiteral("all")); });
               })},
        Unreadable{"ADeletionDateThatIsAString", edited([](QJsonObject &o) {
                   editDeletion(o, [](QJsonObject &d) { d.insert(QLatin1String("at"), QStringLiteral("x")); });
               })},
        Unreadable{"ADeletionWithoutADate", edited([](QJsonObject &o) {
                   editDeletion(o, [](QJsonObject &d) { d.remove(QLatin1String("at")); });
               })},
        Unreadable{"ADeletionDatedBefore1970", edited([](QJsonObject &o) {
                   // Two thousand million seconds is about 63 years before the reference date.
                   editDeletion(o, [](QJsonObject &d) { d.insert(QLatin1String("at"), -2e9); });
               })},
        Unreadable{"AClipIdOfAMebibyte", edited([](QJsonObject &o) {
                       // 1 << 20 is 1,048,576 characters of one byte each. The record still has to
                       // come back in full when the payload is written.
                       editClip(o, [](QJsonObject &c) { c.insert(QLatin1String("id"), QString(1 << 20, QLatin1Char('7'))); });
                   })},
        Unreadable{"ADeletionOfANewerShape", edited([](QJsonObject &o) {
                       editDeletion(o, [](QJsonObject &d) {
                           d.insert(QLatin1String("id"), QJsonObject{{QStringLiteral("group"), QStringLiteral("g")}});
                       });
                   })}),
    [](const ::testing::TestParamInfo<Unreadable> &info) { return std::string(info.param.name); });

TEST(SyncPayload, UnknownKeysAreSkippedAndARepeatedKeysLastValueCounts)
{
    // Written by hand because a QJsonObject cannot hold a key twice. The "items" inside "extra"
    // must not be taken for the real list.
    const QByteArray json = "{\"version\":1,\"extra\":{\"items\":[1,2,{\"a\":[]}]},\"items\":[\"not a clip\"],"
                            "\"items\":[],\"deletions\":[{\"id\":\"7c9e6679-7425-40de-944b-e07fc1f90ae7\",\"at\":5,"
                            "\"note\":{\"x\":1}}],\"savedAt\":1,\"savedAt\":2}";
    const SyncPayload::Decoding decoded = SyncPayload::decode(json);
    ASSERT_TRUE(decoded.payload) << decoded.detail.toStdString();
    EXPECT_TRUE(decoded.payload->items.isEmpty());
    ASSERT_EQ(decoded.payload->deletions.size(), 1);
    EXPECT_EQ(decoded.payload->deletions[0].id, deletedID);
    // An unknown key in a deletion raises no error, but it is kept in unknownFields and not
    // dropped.
    EXPECT_EQ(decoded.payload->deletions[0].unknownFields, (QJsonObject{{QStringLiteral("note"), QJsonObject{{QStringLiteral("x"), 1}}}}));
    // The first "items" held a string that is no clip. The later empty list replaces that value
    // entirely, including the unreadable record it would have left.
    EXPECT_TRUE(decoded.payload->unreadableItems.isEmpty());
    EXPECT_EQ(decoded.payload->savedAt, ReferenceDate::fromSeconds(2));
}

TEST(Deletion, TombstoneFileReadsEntryByEntry)
{
    const QList<Deletion> stored{{deletedID, ReferenceDate::fromSeconds(10.5), {}, {}}, {clipID, ReferenceDate::fromSeconds(20), {}, {}}};
    const QByteArray json = Deletion::encodeList(stored);
    // Here "at" comes before "id", while the deletions inside a payload are written with "id"
    // first, so the two forms differ in their bytes.
    EXPECT_EQ(json, QByteArray("[{\"at\":10.5,\"id\":\"7C9E6679-7425-40DE-944B-E07FC1F90AE7\"},"
                               "{\"at\":20,\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"}]"));
    EXPECT_EQ(Deletion::decodeList(json).items, stored);
    EXPECT_EQ(Deletion::encodeList({}), QByteArray("[]"));

    // The first entry is good, the second has an id that is no UUID and the third a date out of
    // range, which gives one item and two skipped. One bad entry does not cost the rest of the
    // list.
    const JsonListDecoding<Deletion> partly
        = Deletion::decodeList("[{\"id\":\"7c9e6679-7425-40de-944b-e07fc1f90ae7\",\"at\":1},{\"id\":\"x\",\"at\":1},"
                               "{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"at\":1e300}]");
    EXPECT_EQ(partly.items.size(), 1);
    EXPECT_EQ(partly.skipped, 2);
    EXPECT_TRUE(partly.lossy());
}

// Keys a newer version wrote, in the file and in its clips, are kept as they were and
// written back, and a tombstone's content travels with it.
TEST(SyncPayload, KeepsWhatANewerVersionWroteAndTheContentOfTombstones)
{
    const QByteArray text = "newer";
    const QByteArray fingerprint = ClipItem::digest(text).toLatin1();
    const QByteArray file = "{\"version\":1,\"items\":[{\"id\":\"6B2E4D6A-6F0B-4C57-9C59-1E9E8F0C2A11\",\"createdAt\":700000000,"
                            "\"kind\":\"text\",\"text\":\"" + text + "\",\"source\":\"Editor\",\"pinned\":false,"
                            "\"fingerprint\":\"" + fingerprint + "\",\"colour\":{\"name\":\"red\",\"tones\":[1,2.5,null,true]}}],"
                            "\"deletions\":[{\"id\":\"0B2E4D6A-6F0B-4C57-9C59-1E9E8F0C2A11\",\"at\":700000001,"
                            "\"fingerprint\":\"" + fingerprint + "\",\"kind\":\"text\"}],"
                            "\"savedAt\":700000002,\"devices\":[\"a\",\"b\"]}";
    const SyncPayload::Decoding decoded = SyncPayload::decode(file);
    ASSERT_TRUE(decoded.payload) << decoded.detail.toStdString();
    const SyncPayload &payload = *decoded.payload;
    ASSERT_EQ(payload.items.size(), 1);
    // The null counts as an element: 1, 2.5, null and true make four.
    EXPECT_EQ(payload.items[0].unknownFields().value(QStringLiteral("colour")).toObject().value(QStringLiteral("tones")).toArray().size(), 4);
    EXPECT_EQ(payload.unknownFields.value(QStringLiteral("devices")).toArray().size(), 2);
    ASSERT_EQ(payload.deletions.size(), 1);
    // The content is joined from the deletion's "fingerprint" and "kind" with a bar between them.
    EXPECT_EQ(payload.deletions[0].content, QString::fromLatin1(fingerprint) + QStringLiteral("|text"));

    const QByteArray written = payload.encode();
    const SyncPayload::Decoding again = SyncPayload::decode(written);
    ASSERT_TRUE(again.payload);
    EXPECT_EQ(again.payload->items, payload.items);
    EXPECT_EQ(again.payload->deletions, payload.deletions);
    EXPECT_EQ(again.payload->unknownFields, payload.unknownFields);
    // Compares the two files through Qt's parser and not through decode(), so a mistake shared by
    // SyncPayload's reader and writer would still show.
    EXPECT_EQ(QJsonDocument::fromJson(written).object().value(QStringLiteral("items")).toArray()[0].toObject().value(QStringLiteral("colour")),
              QJsonDocument::fromJson(file).object().value(QStringLiteral("items")).toArray()[0].toObject().value(QStringLiteral("colour")));
}

} // namespace

namespace {

// A shared history of several mebibytes: its file is handed over in several pieces.
SyncPayload longHistory()
{
    // Gives 12,002 clips, the sample's two and 12,000 variants of its text clip. Ids are random,
    // so unlike sample() two calls differ and a test has to keep one result to compare against.
    SyncPayload payload = sample();
    // A copy, not a reference, because append() may move the list's elements.
    const ClipItem first = payload.items.first();
    for (int i = 0; i < 12'000; ++i) {
        ClipItem clip = first;
        clip.id = QUuid::createUuid();
        // The line is repeated one to nine times, twice for i = 10 for example, so clips differ in
        // length. The fingerprint is taken again afterwards to match the new text.
        clip.text = QStringLiteral("第 %1 条 \"quoted\" line\n").arg(i).repeated(1 + i % 9);
        clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
        clip.createdAt = first.createdAt.addSecs(-i);
        payload.items.append(clip);
    }
    return payload;
}

} // namespace

TEST(SyncPayload, WrittenInPiecesItIsTheSameFileAndASinkCanStopIt)
{
    const SyncPayload payload = longHistory();
    QByteArray pieced;
    int pieces = 0;
    // The view does not own its bytes, so the sink copies them. Returning true asks for the next
    // piece.
    ASSERT_TRUE(payload.write([&](QByteArrayView piece) {
        pieced.append(piece);
        ++pieces;
        return true;
    }));
    EXPECT_GT(pieces, 3);
    // The history file's writer's bytes, with the keys around them: same state, same bytes.
    const QByteArray whole = payload.encode();
    EXPECT_EQ(pieced, whole);
    // The clips inside the payload must match ClipItem::encodeList() byte for byte, so a change to
    // either writer alone fails here.
    const QByteArray head = "{\"version\":1,\"items\":" + ClipItem::encodeList(payload.items) + ",\"deletions\":[";
    EXPECT_TRUE(whole.startsWith(head));
    ASSERT_TRUE(SyncPayload::decode(pieced).payload);

    // The sink accepts the first piece (1 < 2) and declines the second (2 < 2 is false). write()
    // must then return false and offer nothing more, and as the full run took more than three
    // pieces, the stop really comes early.
    int offered = 0;
    EXPECT_FALSE(payload.write([&offered](QByteArrayView) { return ++offered < 2; }));
    EXPECT_EQ(offered, 2);
}
