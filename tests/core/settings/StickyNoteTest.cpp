/*
 * Checks how sticky notes turn into JSON and back, and how a stored list survives damage. The
 * plain tests go through toJson and fromJson for one note and through encodeList and decodeList
 * for a list, whose result also counts what was skipped or defaulted. The storage tests add a
 * preferences file on disk: one UserDefaults writes a value, a fresh one reads it through
 * loadStored, and store then replaces it. The order matters, because it is the load that finds the
 * damage and the following store that must leave a copy of the old value.
 */
#include "settings/StickyNote.h"

#include "settings/UserDefaults.h"
#include "support/ReferenceDate.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
// The bytes go straight into decodeList, or through toBase64 first where a test plants a stored
// preference, since the preference holds the JSON as Base64 text.
QByteArray json(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Text that is no UUID would give a null id here rather than an error, so the literals passed in
// must be well formed.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1String(text));
}
} // namespace

TEST(StickyNoteTest, WritesEveryFieldInOrderAndReadsItBack)
{
    StickyNote note;
    note.id = uuid("6f1c2a4e-1b2c-4d5e-8f90-a1b2c3d4e5f6");
    note.text = QStringLiteral("买牛奶\n  call Anna ");
    // Half a second is exact in a double and is 500 whole milliseconds in a QDateTime, so the
    // equality checks below need no tolerance.
    note.createdAt = ReferenceDate::fromSeconds(789012345.5);
    note.source = QStringLiteral("Mail");
    note.frame = QStringLiteral("100,200,300,400");
    note.colorIndex = 4;
    note.fontSize = 17.5;
    note.bold = true;
    // Set to false on purpose: a flag that is set to false is still written, unlike one that was
    // never set. That is why 13 keys are expected, the four of a plain note and these nine
    // optional ones.
    note.italic = false;
    note.underline = true;
    note.strikethrough = false;
    note.floating = false;
    note.translucent = true;

    const QJsonObject object = note.toJson();
    EXPECT_EQ(object.keys().size(), 13);
    // The id was given in lower case and must come out in upper case without braces; the string
    // comparison is case sensitive.
    EXPECT_EQ(object.value(QLatin1String("id")).toString(), QStringLiteral("6F1C2A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6"));
    EXPECT_EQ(object.value(QLatin1String("createdAt")).toDouble(), 789012345.5);
    EXPECT_EQ(StickyNote::fromJson(object), note);

    // A note made by the program holds none of the optional keys.
    StickyNote plain;
    plain.text = QStringLiteral("x");
    // QJsonObject hands out its keys sorted by name, so this list is alphabetical whatever order
    // the fields were set in.
    EXPECT_EQ(plain.toJson().keys(),
              (QStringList{QStringLiteral("createdAt"), QStringLiteral("id"), QStringLiteral("source"), QStringLiteral("text")}));
    // The text is kept exactly as given, white space included.
    EXPECT_EQ(StickyNote::decodeList(StickyNote::encodeList({note})).items, QList<StickyNote>{note});
}

TEST(StickyNoteTest, MissingAndNullKeysTakeTheirDefaults)
{
    // The millisecond of slack keeps the comparison with the default creation time from failing on
    // rounding.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    const auto onlyText = StickyNote::fromJson(QJsonObject{{QStringLiteral("text"), QStringLiteral("hello")}});
    ASSERT_TRUE(onlyText);
    EXPECT_FALSE(onlyText->id.isNull());
    EXPECT_GE(onlyText->createdAt, before);
    EXPECT_EQ(onlyText->source, QString());
    EXPECT_EQ(onlyText->frame, std::nullopt);
    EXPECT_EQ(onlyText->floating, std::nullopt);

    // A JSON null counts as a missing key, not as a mistyped one. Even a null text leaves a usable
    // note with an empty text.
    const auto nulls = StickyNote::fromJson(QJsonObject{
        {QStringLiteral("id"), QJsonValue::Null}, {QStringLiteral("text"), QJsonValue::Null},
        {QStringLiteral("fontSize"), QJsonValue::Null}, {QStringLiteral("floating"), QJsonValue::Null},
        {QStringLiteral("frame"), QJsonValue::Null}});
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->text, QString());
    EXPECT_EQ(nulls->fontSize, std::nullopt);
    EXPECT_EQ(nulls->floating, std::nullopt);
    // Two notes without ids are two notes.
    EXPECT_NE(StickyNote::fromJson(QJsonObject{})->id, StickyNote::fromJson(QJsonObject{})->id);
}

TEST(StickyNoteTest, AMistypedFieldCostsOnlyThatFieldAndADamagedNoteOnlyItself)
{
    // Placed after the damaged element in each list, so finding it at the end proves that decoding
    // went on past the damage.
    const QJsonObject good{{QStringLiteral("id"), QStringLiteral("11111111-1111-1111-1111-111111111111")},
                           {QStringLiteral("text"), QStringLiteral("keep me")}};
    // Builds a note with a sound text and one bad field; the key must not be "text", or it would
    // clash with the text already there.
    const auto note = [](const char *key, const QJsonValue &value) {
        return QJsonObject{{QStringLiteral("text"), QStringLiteral("mine")}, {QLatin1String(key), value}};
    };
    struct Case {
        const char *what;
        QJsonValue stored;
        bool kept; // the note is kept, with its text and the field's default
    } cases[] = {
        {"font size as text", note("fontSize", QStringLiteral("14")), true},
        {"colour index with a fraction", note("colorIndex", 1.5), true},
        {"flag as a number", note("bold", 1), true},
        {"frame as a list", note("frame", QJsonArray{1, 2}), true},
        {"id that is no UUID", note("id", QStringLiteral("note-1")), true},
        {"not an object", QStringLiteral("text"), false},
    };
    for (const Case &c : cases) {
        const JsonListDecoding<StickyNote> decoded = StickyNote::decodeList(json(QJsonArray{c.stored, good}));
        EXPECT_TRUE(decoded.readable) << c.what;
        EXPECT_TRUE(decoded.lossy()) << c.what << ": the original must be kept aside before a write";
        // A bad field and a bad element are counted apart. A colorIndex of 1.5 gives skipped 0,
        // defaulted 1 and two items; a bare string in place of an object gives skipped 1,
        // defaulted 0 and one item. Either one makes the result lossy.
        EXPECT_EQ(decoded.skipped, c.kept ? 0 : 1) << c.what;
        EXPECT_EQ(decoded.defaulted, c.kept ? 1 : 0) << c.what;
        // Fatal, because first() and last() below need a list that is not empty.
        ASSERT_EQ(decoded.items.size(), c.kept ? 2 : 1) << c.what;
        EXPECT_EQ(decoded.items.last().text, QStringLiteral("keep me")) << c.what;
        if (c.kept) {
            const StickyNote &kept = decoded.items.first();
            EXPECT_EQ(kept.text, QStringLiteral("mine")) << c.what;
            // These test whether a value is present, not what it is: a flag wrongly read as false
            // would fail here too.
            EXPECT_FALSE(kept.fontSize || kept.colorIndex || kept.bold || kept.frame) << c.what;
            EXPECT_FALSE(kept.id.isNull()) << c.what;
        }
    }
    // Valid JSON that is no list and JSON that breaks off are both unreadable as a whole, which
    // differs from a readable list with skipped elements.
    EXPECT_FALSE(StickyNote::decodeList("{\"text\":\"not a list\"}").readable);
    EXPECT_FALSE(StickyNote::decodeList("[{").readable);
}

TEST(StickyNoteTest, TheStoredListIsSortedOldestFirstAndStable)
{
    QList<StickyNote> notes;
    // Given as 300, 100, 200, 200 seconds, the notes must come back as 100, 200, 200, 300. The two
    // at 200 keep the order they were given in, which an unstable sort would not promise.
    for (const auto &[text, seconds] : {std::pair{"late", 300.0}, {"early", 100.0}, {"tie one", 200.0}, {"tie two", 200.0}}) {
        StickyNote note;
        note.text = QString::fromUtf8(text);
        note.createdAt = ReferenceDate::fromSeconds(seconds);
        notes.append(note);
    }
    QStringList order;
    for (const StickyNote &note : StickyNote::decodeList(StickyNote::encodeList(notes)).items)
        order.append(note.text);
    EXPECT_EQ(order, (QStringList{QStringLiteral("early"), QStringLiteral("tie one"), QStringLiteral("tie two"),
                                  QStringLiteral("late")}));
}

// Gives each storage test its own preferences file path and a way to list the copies made of a
// damaged notes value.
class StickyNoteStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnvironment::resetFolders();
        QDir().mkpath(folder);
    }
    QStringList filesAside() const
    {
        // The pattern includes the key, so it finds copies of the notes value only and not a copy
        // of the whole preferences file.
        return QDir(folder).entryList({QStringLiteral("preferences.json.stickyNotes.corrupt-*")}, QDir::Files);
    }
    // Must stay declared before path, whose initialiser reads it; members are initialised in the
    // order of their declaration.
    const QString folder = TestEnvironment::configHome() + QStringLiteral("/Vastel");
    const QString path = folder + QStringLiteral("/preferences.json");
};

TEST_F(StickyNoteStorageTest, UnreadableNotesAreCopiedAsideBeforeTheFirstWrite)
{
    const QJsonObject good{{QStringLiteral("id"), QStringLiteral("11111111-1111-1111-1111-111111111111")},
                           {QStringLiteral("text"), QStringLiteral("good")}};
    // Same id as the note above but another text, for the case of a repeated id.
    const QJsonObject twin{{QStringLiteral("id"), QStringLiteral("11111111-1111-1111-1111-111111111111")},
                           {QStringLiteral("text"), QStringLiteral("twin")}};
    struct Case {
        const char *what;
        QJsonValue stored;
        QStringList texts;
    } cases[] = {
        {"one damaged element", QString::fromLatin1(json({QJsonValue(5), good}).toBase64()), {QStringLiteral("good")}},
        // Kept, with its text: only the mistyped field is lost, and the original is kept aside.
        {"a mistyped field", QString::fromLatin1(json({QJsonObject{{QStringLiteral("fontSize"), QStringLiteral("14")},
                                                                   {QStringLiteral("text"), QStringLiteral("kept")}},
                                                       good}).toBase64()),
         {QStringLiteral("kept"), QStringLiteral("good")}},
        {"not Base64 data", QStringLiteral("[not base64]"), {}},
        {"data that is not JSON", QString::fromLatin1(QByteArray("garbage").toBase64()), {}},
        // The second note of an id is not opened: its text would be gone at the next save.
        {"a repeated id", QString::fromLatin1(json({good, twin}).toBase64()), {QStringLiteral("good"), QStringLiteral("twin")}},
    };
    for (const Case &c : cases) {
        // Copies left by the case before would spoil the count of exactly one below.
        for (const QString &old : filesAside())
            QFile::remove(QDir(folder).filePath(old));
        {
            // A separate instance in its own scope plants the value, so the one under test learns
            // of it from the file alone.
            UserDefaults seed(path);
            seed.set(StickyNote::defaultsKey, c.stored);
        }
        UserDefaults defaults(path);
        QStringList texts;
        for (const StickyNote &note : StickyNote::loadStored(defaults))
            texts.append(note.text);
        EXPECT_EQ(texts, c.texts) << c.what;
        // Reading changes nothing; the first write keeps the old value aside.
        EXPECT_TRUE(filesAside().isEmpty()) << c.what;
        // Storing an empty list is a write like any other and would wipe the old value, so it must
        // trigger the copy.
        StickyNote::store(defaults, {});
        ASSERT_EQ(filesAside().size(), 1) << c.what;
        QFile copy(QDir(folder).filePath(filesAside().first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy is a JSON object with the old value under its usual key. It is compared in its
        // stored form, so text that was never Base64 has to survive unchanged as well.
        EXPECT_EQ(QJsonDocument::fromJson(copy.readAll()).object().value(StickyNote::defaultsKey), c.stored) << c.what;
    }
}

TEST_F(StickyNoteStorageTest, ReadableNotesAreRewrittenWithoutCopies)
{
    StickyNote note;
    note.text = QStringLiteral("hello");
    {
        UserDefaults defaults(path);
        // Nothing stored yet reads as an empty list and is not taken for damage, so the store that
        // follows makes no copy.
        EXPECT_TRUE(StickyNote::loadStored(defaults).isEmpty());
        StickyNote::store(defaults, {note});
    }
    UserDefaults defaults(path);
    EXPECT_EQ(StickyNote::loadStored(defaults), QList<StickyNote>{note});
    // Replaces a value that was read in full. Nothing was lost in reading it, so no copy may
    // appear.
    StickyNote::store(defaults, {});
    EXPECT_TRUE(filesAside().isEmpty());
}
