/*
 * Checks the preferences store: typed reads, registered fallbacks, writes to a JSON file and what
 * happens when that file or its folder is unusable. Many tests write through one UserDefaults and
 * read through a second one on the same path, since only a fresh instance shows what has reached
 * the disk. Old content that could not be understood is put aside under a "corrupt-" name at the
 * first write, never by reading. A failed write leaves the value readable in memory and is either
 * retried or, for a read-only store, given up.
 */
#include "settings/UserDefaults.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Works out the paths but creates no preferences file, so each test starts without one and decides
// what is found there.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnvironment::resetFolders();
        folder = QDir(TestEnvironment::configHome()).filePath(QStringLiteral("Vastel"));
        path = QDir(folder).filePath(QStringLiteral("preferences.json"));
    }

    // Puts bytes on disk without going through UserDefaults, so they need not be valid JSON. The
    // file is flushed and closed when the helper returns, before a test opens it.
    void writeRaw(const QByteArray &bytes)
    {
        QDir().mkpath(folder);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList filesAside(const QString &pattern) const
    {
        // QDir::System is needed for the FIFO test: a FIFO that was moved aside is no regular file
        // and would not be listed with QDir::Files alone.
        return QDir(folder).entryList({pattern}, QDir::Files | QDir::System);
    }

    QString folder;
    QString path;
};

TEST_F(UserDefaultsTest, TypedReadsAnswerOnlyForTheirOwnType)
{
    UserDefaults d;
    d.set(QStringLiteral("bool"), true);
    d.set(QStringLiteral("int"), 39817);
    d.set(QStringLiteral("big"), qint64(1) << 60);
    d.set(QStringLiteral("double"), 2.5);
    d.set(QStringLiteral("string"), QStringLiteral("文本"));
    d.set(QStringLiteral("list"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")});
    d.set(QStringLiteral("mixed"), QJsonArray{QStringLiteral("a"), 1});
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    d.setData(QStringLiteral("data"), QByteArray("\x00\xff{}", 4));

    EXPECT_EQ(d.boolean(QStringLiteral("bool")), true);
    // Types are not converted into each other: a number is no bool, a bool no integer, and 2.5 is
    // not cut down to 2.
    EXPECT_EQ(d.boolean(QStringLiteral("int")), std::nullopt);
    EXPECT_EQ(d.integer(QStringLiteral("int")), 39817);
    EXPECT_EQ(d.integer(QStringLiteral("big")), qint64(1) << 60);
    EXPECT_EQ(d.integer(QStringLiteral("double")), std::nullopt);
    EXPECT_EQ(d.integer(QStringLiteral("string")), std::nullopt);
    EXPECT_EQ(d.integer(QStringLiteral("bool")), std::nullopt);
    EXPECT_EQ(d.number(QStringLiteral("double")), 2.5);
    EXPECT_EQ(d.string(QStringLiteral("string")), QStringLiteral("文本"));
    EXPECT_EQ(d.string(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(d.stringList(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // One element of another type makes the whole list unreadable as strings; it is not dropped
    // from the result.
    EXPECT_EQ(d.stringList(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(d.data(QStringLiteral("data")), QByteArray("\x00\xff{}", 4));
    EXPECT_EQ(d.data(QStringLiteral("string")), std::nullopt);
    EXPECT_EQ(d.value(QStringLiteral("absent")), std::nullopt);
}

TEST_F(UserDefaultsTest, DataIsStrictBase64Text)
{
    // "e30=" is the two bytes 7B 7D, which is "{}". The rejected texts are near misses that a
    // lenient decoder would let through.
    struct Case { QString stored; std::optional<QByteArray> expected; };
    const Case cases[] = {
        {QStringLiteral("e30="), QByteArray("{}")},
        {QString(), QByteArray()},
        {QStringLiteral("e30"), std::nullopt},      // padding missing
        {QStringLiteral("e3 0="), std::nullopt},    // stray space
        {QStringLiteral("e30-"), std::nullopt},     // URL alphabet
        {QStringLiteral("ë30="), std::nullopt},     // not ASCII
    };
    for (const Case &c : cases) {
        UserDefaults d;
        // Stored as plain text, because setData would encode the value itself and could not
        // produce the malformed ones.
        d.setString(QStringLiteral("k"), c.stored);
        EXPECT_EQ(d.data(QStringLiteral("k")), c.expected) << c.stored.toStdString();
    }
}

TEST_F(UserDefaultsTest, RegisteredValuesApplyOnlyWhenNothingIsStored)
{
    UserDefaults d;
    d.registerDefaults({{QStringLiteral("port"), 39817}, {QStringLiteral("on"), true}});
    EXPECT_EQ(d.integer(QStringLiteral("port")), 39817);
    // A registered value answers reads but does not count as stored.
    EXPECT_FALSE(d.isStored(QStringLiteral("port")));

    // A stored value of another type hides the registered one: the read says "none".
    d.set(QStringLiteral("port"), QStringLiteral("80"));
    EXPECT_EQ(d.integer(QStringLiteral("port")), std::nullopt);
    d.setInteger(QStringLiteral("port"), 40000);
    EXPECT_EQ(d.integer(QStringLiteral("port")), 40000);
    d.remove(QStringLiteral("port"));
    // Removing the stored 40000 uncovers the registered 39817 again.
    EXPECT_EQ(d.integer(QStringLiteral("port")), 39817);

    d.setBool(QStringLiteral("stored"), false);
    // Only "stored" is left: "port" was removed and "on" was merely registered. A stored false
    // counts as a value.
    EXPECT_EQ(d.persistentDomain(), (QJsonObject{{QStringLiteral("stored"), false}}));
}

TEST_F(UserDefaultsTest, EveryWriteIsOnDiskPrivateAndReadBack)
{
    {
        UserDefaults d(path);
        d.setStringList(QStringLiteral("list"), {QStringLiteral("x")});
        d.setDouble(QStringLiteral("ratio"), 0.25);
        d.setData(QStringLiteral("blob"), QByteArray("bytes"));
        EXPECT_TRUE(d.saveError().isEmpty());
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner
    // only, and below for the folder also the right to enter it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Opened after the writer is gone, so these values can only come from the file.
    UserDefaults again(path);
    EXPECT_EQ(again.stringList(QStringLiteral("list")), QStringList{QStringLiteral("x")});
    EXPECT_EQ(again.number(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(again.data(QStringLiteral("blob")), QByteArray("bytes"));
    EXPECT_FALSE(again.startedFromUnreadableFile());
}

TEST_F(UserDefaultsTest, ABatchWritesTheFileOnceWhenTheOutermostBatchEnds)
{
    UserDefaults d(path);
    d.setInteger(QStringLiteral("before"), 1);
    {
        // The batch lasts as long as this object, so it needs a name; an unnamed temporary would
        // end at once and hold nothing back.
        const UserDefaults::Batch outer(d);
        d.setString(QStringLiteral("a"), QStringLiteral("x"));
        {
            // Ends before the outer one. The check for "a" further down runs after that, so it
            // shows that the end of an inner batch does not write.
            const UserDefaults::Batch inner(d);
            d.setBool(QStringLiteral("b"), true);
        }
        EXPECT_EQ(d.string(QStringLiteral("a")), QStringLiteral("x")) << "reads see the value at once";
        // A second instance reads the file as it is now, whereas d already answers from memory.
        EXPECT_FALSE(UserDefaults(path).isStored(QStringLiteral("a"))) << "the disk write waits for the outer batch";
    }
    UserDefaults again(path);
    EXPECT_EQ(again.string(QStringLiteral("a")), QStringLiteral("x"));
    EXPECT_EQ(again.boolean(QStringLiteral("b")), true);
    EXPECT_EQ(again.integer(QStringLiteral("before")), 1);
}

TEST_F(UserDefaultsTest, UnreadableFileIsKeptAsideBeforeTheFirstWrite)
{
    struct Case { const char *name; QByteArray content; };
    // The array is valid JSON and still unreadable here, because the preferences must be an object
    // at the top level.
    const Case cases[] = {
        {"truncated", "{\"a\": 1,"},
        {"array", "[1, 2]"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture resets only once per test, so copies and files of the case before have to go
        // here.
        TestEnvironment::resetFolders();
        writeRaw(c.content);
        UserDefaults d(path);
        EXPECT_TRUE(d.startedFromUnreadableFile());
        EXPECT_TRUE(d.persistentDomain().isEmpty());
        // Reading alone leaves the file as it was.
        EXPECT_TRUE(filesAside(QStringLiteral("*.corrupt-*")).isEmpty());

        // The first write triggers the copy. It must be made before the file is replaced, as the
        // old bytes exist nowhere else.
        d.setBool(QStringLiteral("k"), true);
        const QStringList aside = filesAside(QStringLiteral("preferences.json.corrupt-*"));
        ASSERT_EQ(aside.size(), 1);
        QFile copy(QDir(folder).filePath(aside.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Compared byte for byte, since content that could not be parsed must not be altered on
        // the way.
        EXPECT_EQ(copy.readAll(), c.content);
        EXPECT_EQ(UserDefaults(path).boolean(QStringLiteral("k")), true);

        // Only the first write copies.
        d.setBool(QStringLiteral("k"), false);
        EXPECT_EQ(filesAside(QStringLiteral("preferences.json.corrupt-*")).size(), 1);
    }
}

TEST_F(UserDefaultsTest, SomethingOtherThanAFileIsMovedAsideWithoutBeingOpened)
{
    QDir().mkpath(folder);
    // Opening a FIFO for reading normally waits for a writer, so a constructor that simply opened
    // the path would hang this test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    UserDefaults d(path);
    EXPECT_TRUE(d.startedFromUnreadableFile());
    d.setBool(QStringLiteral("k"), true);
    EXPECT_EQ(filesAside(QStringLiteral("preferences.json.corrupt-*")).size(), 1);
    // Reading the value back through the path shows that an ordinary file has taken the place of
    // the FIFO.
    EXPECT_EQ(UserDefaults(path).boolean(QStringLiteral("k")), true);
}

TEST_F(UserDefaultsTest, MarkedValueIsCopiedAsideOnceBeforeItIsReplaced)
{
    {
        UserDefaults d(path);
        d.setString(QStringLiteral("list"), QStringLiteral("old"));
    }
    UserDefaults d(path);
    // Only marks the key; the copy is made when its value is about to be replaced. Marking a key
    // that has no value, as on the next line, makes no copy.
    d.preserveBeforeOverwrite(QStringLiteral("list"));
    d.preserveBeforeOverwrite(QStringLiteral("never stored"));
    // Writing another key must leave the mark alone, although the file as a whole is written
    // again.
    d.setString(QStringLiteral("other"), QStringLiteral("x"));
    EXPECT_TRUE(d.preservedValues().isEmpty());

    d.setString(QStringLiteral("list"), QStringLiteral("new"));
    // The mark is used up by the first replacement, so "new" is overwritten without a copy and the
    // count stays at one.
    d.setString(QStringLiteral("list"), QStringLiteral("newer"));
    ASSERT_EQ(d.preservedValues().size(), 1);
    EXPECT_EQ(d.preservedValues().first().second, QJsonValue(QStringLiteral("old")));

    const QStringList aside = filesAside(QStringLiteral("preferences.json.list.corrupt-*"));
    ASSERT_EQ(aside.size(), 1);
    QFile copy(QDir(folder).filePath(aside.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy holds just the marked key with its old value, not the other preferences.
    EXPECT_EQ(QJsonDocument::fromJson(copy.readAll()).object(),
              (QJsonObject{{QStringLiteral("list"), QStringLiteral("old")}}));
}

TEST_F(UserDefaultsTest, KeysNeverLeaveTheFolderInCopyNames)
{
    UserDefaults d(path);
    d.setString(QStringLiteral("../../escape"), QStringLiteral("old"));
    d.preserveBeforeOverwrite(QStringLiteral("../../escape"));
    // Removing a marked value loses it just as overwriting does, so it needs a copy too.
    d.remove(QStringLiteral("../../escape"));
    // The middle of the name is left open, as the key cannot appear in it unchanged: with its
    // slashes and dots the copy would land outside this folder and the count would be 0.
    EXPECT_EQ(filesAside(QStringLiteral("preferences.json.*corrupt-*")).size(), 1);
}

TEST_F(UserDefaultsTest, AFailedWriteIsSaidInOurWordsAndTriedAgainUntilItWorks)
{
    // The folder's place is taken by a file, so nothing can be written there.
    QDir().mkpath(TestEnvironment::configHome());
    // An ordinary file under the folder's name makes any path below it fail, which does not depend
    // on the permissions of the user running the test.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults d(path);
    // Short enough for the retry to fall well within the two seconds waited for below.
    d.setRetryDelay(50);
    int changes = 0;
    QObject::connect(&d, &UserDefaults::saveStateChanged, [&changes] { ++changes; });
    d.setInteger(QStringLiteral("k"), 5);
    // The value is kept in memory although it could not be saved, and the retry later writes it
    // from there.
    EXPECT_EQ(d.integer(QStringLiteral("k")), 5);
    // The full message is a fixed beginning followed by the reason, which can also be had alone.
    EXPECT_EQ(d.saveError(), QStringLiteral("设置未能保存：路径中有一项不是文件夹"));
    EXPECT_EQ(d.saveFailureReason(), QStringLiteral("路径中有一项不是文件夹"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(d.retryPending());
    // Failing again for the same reason says nothing new.
    d.setString(QStringLiteral("s"), QStringLiteral("later"));
    EXPECT_EQ(changes, 1);

    // Once the place is free the retry writes every value without another change.
    ASSERT_TRUE(QFile::remove(folder));
    QElapsedTimer clock;
    clock.start();
    // The retry needs the event loop, which a test does not run by itself, so events are processed
    // by hand. The time limit turns a missing retry into a failed check instead of an endless
    // wait.
    while (changes < 2 && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // The second change is the step from failing to saved; the repeated failure in between was not
    // signalled.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(d.saveError().isEmpty());
    EXPECT_FALSE(d.retryPending());
    UserDefaults reread(path);
    EXPECT_EQ(reread.integer(QStringLiteral("k")), 5);
    EXPECT_EQ(reread.string(QStringLiteral("s")), QStringLiteral("later"));
}

TEST_F(UserDefaultsTest, AFolderThatCannotBeMadePrivateIsReadButNeverWritten)
{
    writeRaw(R"({"theme": "dark", "historyLimit": 50})");
    // Taken before the store is opened, so that the comparison at the end also covers what opening
    // might do to the file.
    const QByteArray before = [this] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The second argument is the error number met while preparing the folder. Passing EROFS plays
    // a read-only disk without having to mount one.
    UserDefaults d(path, EROFS);
    EXPECT_TRUE(d.isReadOnly());
    EXPECT_EQ(d.string(QStringLiteral("theme")), QStringLiteral("dark"));
    EXPECT_EQ(d.integer(QStringLiteral("historyLimit")), 50);
    // The error is there from the start, before anything is set, unlike a failed write, which is
    // noticed only when it is tried.
    EXPECT_EQ(d.saveError(), QStringLiteral("设置无法保存：磁盘是只读的"));
    d.setString(QStringLiteral("theme"), QStringLiteral("light"));
    EXPECT_EQ(d.string(QStringLiteral("theme")), QStringLiteral("light"));
    // No retry is planned, in contrast to a write that failed on an otherwise writable store.
    EXPECT_FALSE(d.retryPending());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Hidden files are counted too, so a temporary file left by an attempted write would show up.
    // Only the preferences file may be there.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
