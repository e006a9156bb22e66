/*
 * Exercises the clip history's JSON file on a real file system: what a save leaves on disk, when
 * it gets there, and what a later load makes of good, damaged, oversized or blocked files. The
 * fixture starts each test from reset folders and a new storage whose callbacks collect written
 * byte counts and error messages. Tests save and flush, or let the timers run while waitUntil()
 * turns the event loop, then usually read the result back through a second HistoryStorage, so that
 * the comparison is with the file and not with the writer's memory. Damage cases put raw bytes in
 * place before load(). A storage recreated inside a test has no callbacks attached, so those tests
 * judge by files and return values.
 */
#include "clips/HistoryStorage.h"
#include "support/PathText.h"
#include "support/ReferenceDate.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Polls the condition while running the event loop, so timers and queued callbacks can fire during
// the wait. The condition is tested before the clock, so one that already holds succeeds without
// any delay. Given a condition that stays false, it serves as a pause that still handles events,
// which a plain sleep would not do.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the loop from spinning at full speed when no events are pending, since
        // processEvents() then returns at once.
        QThread::msleep(5);
    }
    return true;
}

// Gives 0 when the path can't be examined, which matches none of the modes expected here. The mask
// 07777 keeps the setuid, setgid and sticky bits too, so a stray special bit would also fail a
// comparison with 0700 or 0600.
unsigned posixMode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A file that can't be opened and an empty file both give an empty array; a test that needs to
// tell them apart must check for that itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros return from this helper only: the test is marked failed, but its body goes on.
// The file closes when the helper returns, so the bytes have left Qt's buffer before the caller
// loads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Leaves the id and creation time as ClipItem sets them, so tests that compare whole clips must
// keep the object they saved and not build a second one from the same text.
ClipItem storageClip(const QString &text)
{
    ClipItem clip;
    clip.text = text;
    clip.source = QStringLiteral("Editor");
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    return clip;
}

// One clip of each kind, differing in which optional fields are set, so that both the presence and
// the absence of a field get tested. The text holds a line break, quotes, a backslash and
// non-ASCII characters, which the JSON must escape or encode correctly.
QList<ClipItem> storedHistory()
{
    ClipItem text = storageClip(QStringLiteral("# 标题\n正文 \"quoted\" \\ /"));
    // One day, one second and 250 ms after the start of 2001 in UTC: 86400 + 1 + 0.25 = 86401.25,
    // the number the plain JSON test expects in the file.
    text.createdAt = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 250), Qt::UTC);
    text.originalHTML = QByteArray("<h1>标题</h1>");
    text.setGroupID(QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")));
    ClipItem image;
    image.kind = ClipItem::Kind::image;
    // The length is given because the data holds a zero byte: without it the array would end after
    // the 8 bytes before that zero, and the last two would be lost.
    image.setImage(QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10));
    // A moment before the reference date, so the stored number is negative as well as fractional.
    image.createdAt = ReferenceDate::fromSeconds(-3.5);
    image.source = QStringLiteral("Viewer");
    image.pinned = true;
    image.setFavorite(true);
    image.fingerprint = ClipItem::digest(*image.image());
    // Gets no fingerprint, which is why the Python check excuses this kind from the 64-digit
    // pattern.
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.setFilePaths(QStringList{QStringLiteral("/home/u/a b.pdf"), QStringLiteral("/tmp/ü.png")});
    files.source = QStringLiteral("Files");
    return {text, image, files};
}

class HistoryStorageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests may use the storage without
    // checking it again.
    void SetUp() override
    {
        TestEnvironment::resetFolders();
        QString error;
        storage = HistoryStorage::create(&error);
        ASSERT_TRUE(storage) << error.toStdString();
        storage->onSave = [this](qint64 bytes) { saved.append(bytes); };
        storage->onError = [this](const QString &message) { errors.append(message); };
    }

    // Needs a live storage. A test that resets it must take the path or folder beforehand, or
    // spell the path out.
    QString path() const { return storage->filePath(); }
    QString folder() const { return QFileInfo(path()).absolutePath(); }

    std::unique_ptr<HistoryStorage> storage;
    QList<qint64> saved;
    QStringList errors;
};

} // namespace

TEST_F(HistoryStorageTest, LivesInPrivateDataFolder)
{
    EXPECT_EQ(path(), TestEnvironment::dataHome() + QStringLiteral("/Vastel/history.json"));
    EXPECT_EQ(storage->url(), QUrl::fromLocalFile(path()));
    // A missing file is an ordinary first run: an empty list, saving allowed and no warning.
    const HistoryStorage::LoadResult loaded = storage->load();
    EXPECT_TRUE(loaded.items.isEmpty());
    EXPECT_TRUE(loaded.canSave());
    EXPECT_FALSE(loaded.warning.has_value());
    EXPECT_FALSE(storage->storedBytes().has_value());

    // An existing folder with loose permissions is tightened.
    const QString dir = folder();
    storage.reset();
    // Qt's permission flags use one hex digit each for owner, current user, group and others, so
    // 0x7755 is mode 0755 on disk, open to group and others for reading.
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7755));
    ASSERT_TRUE(HistoryStorage::create());
    EXPECT_EQ(posixMode(dir), 0700u);
}

TEST_F(HistoryStorageTest, SavedHistoryRoundTripsWithPrivatePermissions)
{
    const QList<ClipItem> history = storedHistory();
    storage->save(history);
    storage->flush();
    // The file is written once flush() returns, but the notification is waited for, as it may need
    // a turn of the event loop.
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_TRUE(errors.isEmpty());
    // Checks two things at once: a single save was reported, and the reported count is the size of
    // the file.
    EXPECT_EQ(saved, QList<qint64>{QFileInfo(path()).size()});
    EXPECT_EQ(storage->storedBytes(), QFileInfo(path()).size());
    EXPECT_EQ(posixMode(path()), 0600u);
    EXPECT_EQ(posixMode(folder()), 0700u);

    HistoryStorage reader(path());
    const HistoryStorage::LoadResult loaded = reader.load();
    EXPECT_TRUE(loaded.canSave());
    EXPECT_FALSE(loaded.warning.has_value());
    EXPECT_EQ(loaded.items, history);
}

TEST_F(HistoryStorageTest, PlainJsonReaderSeesTheDocumentedForm)
{
    const QList<ClipItem> history = storedHistory();
    storage->save(history);
    storage->flush();

    // What an outside script must find, clip by clip: the exact key set and values.
    const QJsonArray expected{
        QJsonObject{{"keys", QJsonArray{"id", "createdAt", "kind", "text", "originalHTML", "source", "pinned", "groupID", "fingerprint"}},
                    {"id", history[0].id.toString(QUuid::WithoutBraces).toUpper()},
                    {"createdAt", 86401.25},
                    {"text", *history[0].text},
                    {"originalHTML", QString::fromLatin1(history[0].originalHTML->toHex())},
                    {"groupID", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                    {"pinned", false}},
        QJsonObject{{"keys", QJsonArray{"id", "createdAt", "kind", "image", "source", "pinned", "favorite", "fingerprint"}},
                    {"createdAt", -3.5},
                    {"image", QString::fromLatin1(history[1].image()->toHex())},
                    {"pinned", true},
                    {"favorite", true}},
        QJsonObject{{"keys", QJsonArray{"id", "createdAt", "kind", "filePaths", "source", "pinned", "fingerprint"}},
                    {"filePaths", QJsonArray{"/home/u/a b.pdf", "/tmp/ü.png"}}},
    };
    // Reads the file with a JSON parser unrelated to Qt. The ban on line breaks in the raw bytes
    // also proves that the one inside the first clip's text is escaped. Base64 is decoded
    // strictly, so foreign characters are an error, and then compared as hex. A failed assert ends
    // the script with a nonzero exit code and its message on standard error.
    const QString script = QStringLiteral(R"PY(
import base64, json, re, sys
raw = open(sys.argv[1], 'rb').read()
assert b'\n' not in raw, 'not compact'
clips = json.loads(raw.decode('utf-8'))
expected = json.loads(sys.argv[2])
assert isinstance(clips, list) and len(clips) == len(expected), len(clips)
for clip, want in zip(clips, expected):
    assert sorted(clip) == sorted(want['keys']), sorted(clip)
    assert re.fullmatch(r'[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}', clip['id']), clip['id']
    assert isinstance(clip['createdAt'], (int, float)) and isinstance(clip['pinned'], bool)
    assert clip['kind'] in ('text', 'image', 'files')
    assert re.fullmatch(r'[0-9a-f]{64}', clip['fingerprint']) or clip['kind'] == 'files'
    for key in ('image', 'originalHTML', 'originalRTF'):
        if key in want:
            assert base64.b64decode(clip[key], validate=True).hex() == want[key], key
    for key in ('id', 'createdAt', 'text', 'groupID', 'pinned', 'favorite', 'filePaths'):
        if key in want:
            assert clip[key] == want[key], (key, clip[key])
print('ok')
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, path(), QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact))});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

TEST_F(HistoryStorageTest, BurstOfSavesWritesLastSnapshotOnceAfterQuietPeriod)
{
    QElapsedTimer sinceLastSave;
    for (int i = 0; i < 10; ++i) {
        // Pauses of about 100 ms between ten saves make a burst of some 900 ms. The test relies on
        // the quiet period being longer than one pause and the delay limit longer than the whole
        // burst.
        if (i > 0)
            waitUntil([] { return false; }, 100);
        storage->save({storageClip(QStringLiteral("snapshot %1").arg(i))});
        // Restarted after each save, so at the end it measures from the last one.
        sinceLastSave.start();
        EXPECT_FALSE(QFileInfo::exists(path())) << "written during the burst, after save " << i;
    }
    ASSERT_TRUE(waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_GE(sinceLastSave.elapsed(), HistoryStorage::saveDelayMs);
    // Leaves time for a second, unwanted write to show up before the saves are counted.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(saved.size(), 1);

    HistoryStorage reader(path());
    const QList<ClipItem> items = reader.load().items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].text, QStringLiteral("snapshot 9"));
}

// Saves that keep coming closer together than the quiet period (a sync pass that keeps
// finding something to merge) still reach the disk, within the delay's limit.
TEST_F(HistoryStorageTest, AStreamOfSavesIsWrittenWithinTheDelayLimit)
{
    QElapsedTimer sinceFirstSave;
    sinceFirstSave.start();
    int sent = 0;
    // The upper bound ends the loop if nothing is ever written, so the test fails with a count of
    // the saves and doesn't hang.
    while (saved.isEmpty() && sinceFirstSave.elapsed() < 3 * HistoryStorage::saveDelayLimitMs) {
        storage->save({storageClip(QStringLiteral("snapshot %1").arg(sent++))});
        // Waits a quarter of the quiet period at most, so the next save normally comes before that
        // period can run out.
        waitUntil([&] { return !saved.isEmpty(); }, HistoryStorage::saveDelayMs / 4);
    }
    ASSERT_FALSE(saved.isEmpty()) << "nothing written during " << sent << " saves";
    // A write earlier than the limit would mean that a gap between saves had triggered it, and the
    // limit itself would be untested.
    EXPECT_GE(sinceFirstSave.elapsed(), HistoryStorage::saveDelayLimitMs);
    HistoryStorage reader(path());
    const QList<ClipItem> items = reader.load().items;
    ASSERT_EQ(items.size(), 1);
    // Which snapshot was pending when the limit ran out depends on timing, so the number is not
    // checked.
    EXPECT_TRUE(items[0].text->startsWith(QStringLiteral("snapshot ")));
}

TEST_F(HistoryStorageTest, FlushWritesPendingSnapshotBeforeReturning)
{
    storage->flush();
    EXPECT_FALSE(QFileInfo::exists(path())) << "nothing pending, nothing written";

    storage->save({storageClip(QStringLiteral("first"))});
    storage->flush();
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_FALSE(storage->hasPending());
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; }));

    // A snapshot already written by the timer is not written again at shut-down.
    storage->save({storageClip(QStringLiteral("second"))});
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 2; }));
    storage->flush();
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(saved.size(), 2);

    // Nor is a snapshot lost when the storage goes away before its quiet period ends.
    storage->save({storageClip(QStringLiteral("third"))});
    // Destroying the storage must write the pending snapshot; no flush() is called here.
    storage.reset();
    HistoryStorage reader(TestEnvironment::dataHome() + QStringLiteral("/Vastel/history.json"));
    const QList<ClipItem> items = reader.load().items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].text, QStringLiteral("third"));
}

// The copy is named as every path is shown: under the home folder with "~".
TEST_F(HistoryStorageTest, TheCopyOfADamagedFileIsNamedAsPathsAreShown)
{
    const QString underHome = TestEnvironment::home() + QStringLiteral("/.local/share/Vastel");
    ASSERT_TRUE(QDir().mkpath(underHome));
    writeFile(underHome + QStringLiteral("/history.json"), "[{\"id\": tru");
    const HistoryStorage::LoadResult loaded = HistoryStorage(underHome + QStringLiteral("/history.json")).load();
    ASSERT_TRUE(loaded.warning.has_value());
    EXPECT_EQ(*loaded.warning, QStringLiteral("历史文件已损坏，原文件已另存为 ~/.local/share/Vastel/")
                                   + QFileInfo(loaded.preservedCopy).fileName() + QStringLiteral("。"));
}

TEST_F(HistoryStorageTest, DamagedFileIsKeptAsideAndReadableClipsLoad)
{
    // Encodes a list of one clip and cuts off the outer brackets, leaving a bare object that can
    // be joined by hand with a broken one. The mixed case uses it twice, so "[good,bad,good]"
    // gives 2 loaded and 1 skipped.
    const QByteArray good = ClipItem::encodeList({storageClip(QStringLiteral("kept"))}).mid(1).chopped(1);
    struct Case {
        const char *name;
        QByteArray content;
        int loaded;
        int skipped;
        const char *warningStart;
    };
    const Case cases[] = {
        {"not JSON", "[{\"id\": tru", 0, 0, "历史文件已损坏，原文件已另存为 "},
        {"empty file", "", 0, 0, "历史文件已损坏，原文件已另存为 "},
        {"object instead of array", "{}", 0, 0, "历史文件已损坏，原文件已另存为 "},
        {"one bad clip among good ones", "[" + good + ",{\"id\":\"x\",\"kind\":\"text\"}," + good + "]", 2, 1,
         "历史文件中有 1 条记录无法读取，原文件已另存为 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::resetFolders();
        storage = HistoryStorage::create();
        ASSERT_TRUE(storage);
        writeFile(path(), c.content);

        const HistoryStorage::LoadResult loaded = storage->load();
        EXPECT_TRUE(loaded.canSave());
        EXPECT_EQ(loaded.items.size(), c.loaded);
        EXPECT_EQ(loaded.skippedEntries, c.skipped);
        ASSERT_TRUE(loaded.warning.has_value());
        EXPECT_TRUE(loaded.warning->startsWith(QString::fromUtf8(c.warningStart))) << loaded.warning->toStdString();
        EXPECT_TRUE(loaded.warning->contains(PathText::shown(loaded.preservedCopy))) << loaded.warning->toStdString();
        EXPECT_EQ(QFileInfo(loaded.preservedCopy).absolutePath(), folder());
        EXPECT_TRUE(QFileInfo(loaded.preservedCopy).fileName().startsWith(QStringLiteral("history.json.corrupt-")));
        EXPECT_EQ(posixMode(loaded.preservedCopy), 0600u);

        // Later captures are saved, and the copy keeps the original bytes.
        QList<ClipItem> items = loaded.items;
        items.prepend(storageClip(QStringLiteral("new capture")));
        storage->save(items);
        storage->flush();
        // Compares with the list built from the loaded clips, so a new clip in front and the
        // rescued ones behind it must all survive the save.
        EXPECT_EQ(HistoryStorage(path()).load().items, items);
        EXPECT_EQ(readAll(loaded.preservedCopy), c.content);
    }
}

TEST_F(HistoryStorageTest, CutShortOrInvalidFileKeepsWhatCanBeReadAndACopy)
{
    const QList<ClipItem> history = storedHistory();
    const QByteArray whole = ClipItem::encodeList(history);
    // The encoding of the first two clips without its closing bracket ends exactly where the
    // second clip ends in the full text. Twenty bytes more take in the comma and 19 bytes of the
    // third clip, so the cut falls inside it.
    const qsizetype afterTwo = ClipItem::encodeList(history.first(2)).size() - 1;
    QByteArray invalid = whole;
    // The byte 0xFF can't occur in valid UTF-8. It lands after "Vi" in the image clip's source,
    // inside a string, so the JSON structure stays whole and all three clips still load.
    invalid.insert(invalid.indexOf("Viewer") + 2, "\xff");
    struct Case {
        const char *name;
        QByteArray content;
        qsizetype loaded;
        const char *warningStart;
    };
    const Case cases[] = {
        // A full disk or another writer's crash leaves the file cut anywhere.
        {"cut inside the third clip", whole.first(afterTwo + 20), 2, "历史文件已损坏，已读出损坏处之前的 2 条记录，原文件已另存为 "},
        {"cut inside the first clip", whole.first(30), 0, "历史文件已损坏，原文件已另存为 "},
        {"one invalid byte", invalid, history.size(), "历史文件中有无效字符，已替换为 U+FFFD，原文件已另存为 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::resetFolders();
        storage = HistoryStorage::create();
        ASSERT_TRUE(storage);
        writeFile(path(), c.content);

        const HistoryStorage::LoadResult loaded = storage->load();
        EXPECT_TRUE(loaded.canSave());
        ASSERT_EQ(loaded.items.size(), c.loaded);
        for (qsizetype i = 0; i < qMin<qsizetype>(c.loaded, 2); ++i)
            EXPECT_EQ(loaded.items[i].id, history[i].id);
        ASSERT_TRUE(loaded.warning.has_value());
        EXPECT_TRUE(loaded.warning->startsWith(QString::fromUtf8(c.warningStart))) << loaded.warning->toStdString();
        EXPECT_EQ(readAll(loaded.preservedCopy), c.content);
        EXPECT_EQ(posixMode(loaded.preservedCopy), 0600u);
    }
    // The path still belongs to the last case, the one with the invalid byte, and the loop saved
    // nothing over it. The second clip's source must show the replacement character where that
    // byte was.
    const QList<ClipItem> repaired = HistoryStorage(path()).load().items;
    EXPECT_TRUE(repaired[1].source.contains(QChar(QChar::ReplacementCharacter)));
}

TEST_F(HistoryStorageTest, FileOnlyQtsReaderTakesIsReadAsBefore)
{
    // A raw tab inside a string: the fast reader refuses it, gives its pages back as
    // it reads, and the file is read again for Qt's reader.
    QList<ClipItem> history;
    // Thirty images of 400,000 bytes make 12 MB, or about 16 MB as Base64, so the reader has gone
    // through a lot of data before it meets the tab in the last clip.
    for (int i = 0; i < 30; ++i) {
        ClipItem image;
        image.kind = ClipItem::Kind::image;
        image.setImage(QByteArray(400'000, char('A' + i)));
        image.source = QStringLiteral("Viewer");
        image.fingerprint = QString::number(i);
        history.append(image);
    }
    history.append(storageClip(QStringLiteral("last")));
    QByteArray content = ClipItem::encodeList(history);
    // The last occurrence of "last" is the final clip's text, which becomes "la", a raw tab and
    // "st". JSON requires a tab inside a string to be escaped.
    content.insert(content.lastIndexOf("last") + 2, '\t');
    writeFile(path(), content);
    const HistoryStorage::LoadResult loaded = storage->load();
    EXPECT_FALSE(loaded.warning.has_value());
    ASSERT_EQ(loaded.items.size(), history.size());
    EXPECT_EQ(loaded.items.last().text, QStringLiteral("la\tst"));
    EXPECT_EQ(loaded.items.first().image(), history.first().image());
}

TEST_F(HistoryStorageTest, ARepeatedIdGetsAFreshOneAtLoadWhicheverReaderReads)
{
    const QByteArray id = "\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"";
    const QByteArray other = "\"id\":\"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"";
    // Writes a clip as JSON by hand, so that ids can be repeated at will. The text also goes into
    // the fingerprint, so the clips differ in everything that matters except the id.
    const auto clip = [](const QByteArray &idField, const char *text) -> QByteArray {
        return "{" + idField + ",\"createdAt\":1,\"kind\":\"text\",\"text\":\"" + text
               + "\",\"source\":\"\",\"pinned\":false,\"fingerprint\":\"f" + text + "\"}";
    };
    struct Case {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"the fast reader", QByteArray("[") + clip(id, "a") + "," + clip(other, "b") + "," + clip(id, "c") + "," + clip(id, "d") + "]"},
        // A raw tab only Qt's reader takes.
        {"Qt's reader", QByteArray("[") + clip(id, "a") + "," + clip(other, "b") + "," + clip(id, "c\t") + "," + clip(id, "d") + "]"},
    };
    for (const Case &c : cases) {
        writeFile(path(), c.content);
        const HistoryStorage::LoadResult loaded = storage->load();
        ASSERT_EQ(loaded.items.size(), 4) << c.what;
        // The ids come in the order A, B, A, A: the first A and the B stay, the third and fourth
        // clips get new ones, hence 2 renewed.
        EXPECT_EQ(loaded.renewedIds, 2) << c.what;
        EXPECT_FALSE(loaded.warning.has_value()) << c.what;
        // The first keeps its id, as does a clip whose id was never repeated.
        EXPECT_EQ(loaded.items[0].id, QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"))) << c.what;
        EXPECT_EQ(loaded.items[1].id, QUuid::fromString(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"))) << c.what;
        QSet<QUuid> ids;
        for (const ClipItem &item : loaded.items)
            ids.insert(item.id);
        // Four distinct ids also show that the two new ones differ from each other.
        EXPECT_EQ(ids.size(), 4) << c.what;
    }
}

TEST_F(HistoryStorageTest, UnreadableFileIsLeftUntouchedForTheRun)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
        QString error;
    };
    const Case cases[] = {
        {"exactly at the read limit",
         [](const QString &p) {
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(HistoryStorage::readLimit)); // sparse: nothing is read
         },
         QStringLiteral("历史文件超出读取大小限制。")},
        {"a folder in its place", [](const QString &p) { QDir().mkpath(p); }, QStringLiteral("不是普通文件")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::resetFolders();
        storage = HistoryStorage::create();
        ASSERT_TRUE(storage);
        c.make(path());
        const QFileInfo before(path());

        const HistoryStorage::LoadResult loaded = storage->load();
        EXPECT_FALSE(loaded.canSave());
        EXPECT_EQ(loaded.error, c.error);
        // The refusal belongs to the storage object and outlasts load(): the save below is
        // accepted but must not reach the disk.
        EXPECT_FALSE(storage->writesAllowed());
        storage->save({storageClip(QStringLiteral("memory only"))});
        storage->flush();
        const QFileInfo after(path());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        // Unlike a damaged file, a refused one gets no copy beside it, so the folder holds just
        // the original entry.
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("history.json")});
    }
}

TEST_F(HistoryStorageTest, FileJustBelowTheReadLimitIsRead)
{
    // With the case of a file exactly at the limit, this fixes the boundary: readLimit bytes are
    // refused, one byte fewer is read. Spaces between the brackets are legal JSON, so the content
    // is an empty list.
    QByteArray content(HistoryStorage::readLimit - 1, ' ');
    content[0] = '[';
    content[content.size() - 1] = ']';
    writeFile(path(), content);
    // Frees this large buffer before load() needs memory for the same content.
    content.clear();
    const HistoryStorage::LoadResult loaded = storage->load();
    EXPECT_TRUE(loaded.canSave());
    EXPECT_FALSE(loaded.warning.has_value());
    EXPECT_TRUE(loaded.items.isEmpty());
}

TEST_F(HistoryStorageTest, HistoryTheReaderWouldRefuseIsNotWritten)
{
    storage->save({storageClip(QStringLiteral("small"))});
    storage->flush();
    const QByteArray previous = readAll(path());
    ASSERT_FALSE(previous.isEmpty());

    // Replacing 5 characters of text with 200 adds about 195 bytes, well past the 100 spare ones,
    // while the clip already on disk stays within the limit.
    storage->setSizeLimit(previous.size() + 100);
    storage->save({storageClip(QString(200, QLatin1Char('x')))});
    storage->flush();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{QStringLiteral("历史记录未能保存：历史文件超出读取大小限制。")});
    EXPECT_EQ(readAll(path()), previous);
}

namespace {
// Makes a folder unwritable even for root (who ignores permission bits) through the
// immutable attribute, and undoes it whatever happens.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        // Keeps read and search permission, so the folder can still be opened for the attribute
        // call and the history file in it can still be reached.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (::geteuid() == 0)
            m_immutable = setImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        // The attribute has to go first: while a folder is immutable, its permissions can't be
        // changed either.
        if (m_immutable)
            setImmutable(false);
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Ordinary users are held back by the permission bits, root only by the attribute, which some
    // file systems don't support. A test must ask this before it expects a write to fail.
    bool effective() const { return ::geteuid() != 0 || m_immutable; }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // Reads the current flags and changes one bit, so the folder's other attributes survive.
        // If reading fails, nothing is set, as the flags would then be unknown.
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    QString m_path;
    bool m_immutable = false;
};
} // namespace

TEST_F(HistoryStorageTest, WriteIntoReadOnlyFolderReportsAndKeepsPreviousFile)
{
    const QList<ClipItem> previous{storageClip(QStringLiteral("before"))};
    storage->save(previous);
    storage->flush();

    {
        // The history file itself stays writable, so the error expected here depends on a save
        // having to change the folder's entries. The inner block makes the folder writable again
        // before the checks below, and also when the test is skipped.
        ReadOnlyFolder readOnly(folder());
        if (!readOnly.effective())
            GTEST_SKIP() << "cannot make a folder read-only for root on this file system";
        storage->save({storageClip(QStringLiteral("after"))});
        ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    }
    const QString prefix = QStringLiteral("历史记录未能保存：");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(prefix)) << errors[0].toStdString();
    // The message must be longer than its fixed opening, as the reason's wording depends on the
    // system and can't be compared exactly.
    EXPECT_GT(errors[0].size(), prefix.size()) << "the system's reason follows";
    EXPECT_EQ(HistoryStorage(path()).load().items, previous);
}
