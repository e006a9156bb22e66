/*
 * Checks that a new file takes the first free name of a numbered series, and that whatever already
 * holds a name is left as it was. Two series are covered: `write` numbers as "Note 2.md" and
 * follows the umask, while `writeStamped` numbers as "stem-2.txt" and keeps the file private. Both
 * return the path they settled on, or an empty one with an error text. Threads writing under one
 * name show that picking a name and claiming it cannot be split between writers.
 */
#include "support/UniqueFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(UniqueFileTest, NewFilesTakeTheNextFreeNameAndNeverReplaceOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first of a series carries no number; the returned path is the full one, folder included.
    const QString first = UniqueFile::write(dir.path(), QStringLiteral("Note"), QStringLiteral("md"), "one");
    EXPECT_EQ(first, dir.filePath(QStringLiteral("Note.md")));
    // Another program took "Note 2.md" meanwhile: it is kept, ours becomes "Note 3.md".
    QFile other(dir.filePath(QStringLiteral("Note 2.md")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("theirs");
    other.close();
    // "Note.md" and "Note 2.md" are both taken by now, so the third candidate is the first free
    // one.
    EXPECT_EQ(UniqueFile::write(dir.path(), QStringLiteral("Note"), QStringLiteral("md"), "three"),
              dir.filePath(QStringLiteral("Note 3.md")));
    EXPECT_EQ(readTestFile(dir.filePath(QStringLiteral("Note.md"))), "one");
    EXPECT_EQ(readTestFile(dir.filePath(QStringLiteral("Note 2.md"))), "theirs");
    EXPECT_EQ(readTestFile(dir.filePath(QStringLiteral("Note 3.md"))), "three");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A new document may be read by others as the umask allows.
    const mode_t mask = ::umask(022);
    // With a umask of 022, the usual 0666 for a new file becomes 0644. The umask is shared by the
    // whole process, so it is put back right after the write.
    const QString shared = UniqueFile::write(dir.path(), QStringLiteral("Shared"), QStringLiteral("md"), "x");
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Eight threads ask for the same name with different contents.
TEST(UniqueFileTest, ManyWritersAtOnceEachGetTheirOwnFile)
{
    QTemporaryDir dir;
    QList<QThread *> threads;
    QStringList paths(8);
    for (int i = 0; i < 8; ++i) {
        // `i` is captured by value because the loop goes on changing it. `paths` has its eight
        // slots before any thread starts, so each thread only fills its own.
        threads.append(QThread::create([&, i] {
            paths[i] = UniqueFile::write(dir.path(), QStringLiteral("Same"), QStringLiteral("md"), QByteArray::number(i));
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        // Waiting comes first: a QThread must not be deleted while it runs, and the paths are read
        // only after all threads have ended.
        thread->wait();
        delete thread;
    }
    for (int i = 0; i < 8; ++i) {
        ASSERT_FALSE(paths[i].isEmpty());
        // Had two writers shared a file, one of them would find the other's number here.
        EXPECT_EQ(readTestFile(paths[i]), QByteArray::number(i));
    }
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 8);
}

TEST(UniqueFileTest, FailureLeavesNothingAndSaysWhy)
{
    // A "folder" that is a file fails for every user, root included.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("vault")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString &folder : {blocker.fileName(), dir.filePath(QStringLiteral("missing"))}) {
        // Declared anew for each folder, so the text found must come from this call.
        QString error;
        EXPECT_TRUE(UniqueFile::write(folder, QStringLiteral("Note"), QStringLiteral("md"), "x", &error).isEmpty());
        EXPECT_FALSE(error.isEmpty()) << folder.toStdString();
    }
    // Only the blocking file is left: no temporary file, and the missing folder was not created to
    // make room.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vault")});
}

TEST(UniqueFileTest, SeriesNames)
{
    // The counter starts at 1, which adds no number. `candidateName` puts in the space and the dot
    // itself; `stampedName` joins with a hyphen and takes a suffix that brings its own dot.
    EXPECT_EQ(UniqueFile::candidateName(QStringLiteral("a b"), QStringLiteral("md"), 1), QStringLiteral("a b.md"));
    EXPECT_EQ(UniqueFile::candidateName(QStringLiteral("a b"), QStringLiteral("md"), 2), QStringLiteral("a b 2.md"));
    EXPECT_EQ(UniqueFile::stampedName(QStringLiteral("a-1"), QStringLiteral(".txt"), 1), QStringLiteral("a-1.txt"));
    EXPECT_EQ(UniqueFile::stampedName(QStringLiteral("a-1"), QStringLiteral(".txt"), 3), QStringLiteral("a-1-3.txt"));
    EXPECT_EQ(UniqueFile::stampedName(QStringLiteral("a"), QString(), 2), QStringLiteral("a-2"));
}

// A file named by its time: private whatever the umask, and what holds its name or the
// next ones already (a file, a link to nowhere, a folder) stays as it was.
TEST(UniqueFileTest, StampedFilesArePrivateAndNeverReplaceOne)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("unsaved-sticky-notes-20261218-010101"));
    const QString suffix = QStringLiteral(".txt");
    // A umask of 0 takes no permission away, so the 0600 checked below can only come from the
    // writer.
    const mode_t mask = ::umask(0);
    const QString first = UniqueFile::writeStamped(stem, suffix, "first");
    ::umask(mask);
    EXPECT_EQ(first, stem + suffix);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The target does not exist, so a check that follows links would call this name free. It
    // counts as taken, and the next file becomes "-3".
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), stem + QStringLiteral("-2.txt")));
    EXPECT_EQ(UniqueFile::writeStamped(stem, suffix, "third"), stem + QStringLiteral("-3.txt"));
    ASSERT_TRUE(QDir().mkdir(stem + QStringLiteral("-4.txt")));
    EXPECT_EQ(UniqueFile::writeStamped(stem, suffix, "fifth"), stem + QStringLiteral("-5.txt"));
    EXPECT_EQ(readTestFile(first), "first");
    EXPECT_TRUE(QFileInfo(stem + QStringLiteral("-2.txt")).isSymLink());
    EXPECT_EQ(readTestFile(stem + QStringLiteral("-3.txt")), "third");
    EXPECT_EQ(readTestFile(stem + QStringLiteral("-5.txt")), "fifth");
    // Five entries: the first file, the link, "-3", the folder "-4" and "-5". QDir::System is
    // needed because a link to nowhere is listed only with it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 5);

    // Writers of one stamp at once each keep their own file.
    QList<QThread *> threads;
    QStringList paths(8);
    const QString same = dir.filePath(QStringLiteral("same"));
    for (int i = 0; i < 8; ++i) {
        threads.append(QThread::create([&, i] { paths[i] = UniqueFile::writeStamped(same, suffix, QByteArray::number(i)); }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(readTestFile(paths[i]), QByteArray::number(i));

    // A folder that is not there: nothing written, and why.
    QString error;
    // The folder is part of the stem here, so a missing one shows up only when the file is to be
    // made.
    EXPECT_TRUE(UniqueFile::writeStamped(dir.filePath(QStringLiteral("missing/stem")), suffix, "x", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
