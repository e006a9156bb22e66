/*
 * Checks the file access behind the program's private data: atomic writes only the owner can read,
 * reads bounded by a limit, copies of corrupt files and the choice of unused names. Each test that
 * makes files works in a temporary folder of its own. Writing is tested first, and the later tests
 * use it to make their files. Failures are expected to come back as a false or empty result, with
 * a message where the call takes one.
 */
#include "support/SecureFile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
} // namespace

TEST(SecureFile, AtomicWriteIsOwnerOnlyAndReplacesContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    QString error;
    ASSERT_TRUE(SecureFile::writeAtomically(path, "first", &error)) << error.toStdString();
    // The second write meets an existing file, so it tests replacing as well as creating.
    ASSERT_TRUE(SecureFile::writeAtomically(path, "second", &error)) << error.toStdString();
    EXPECT_EQ(readTestFile(path), QByteArray("second"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST(SecureFile, WriteIntoMissingFolderFailsWithMessage)
{
    QString error;
    // The folder is not created on the way: a missing one is an error for the caller to report.
    EXPECT_FALSE(SecureFile::writeAtomically(QStringLiteral("/nonexistent-folder/x/y.json"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SecureFile, BoundedReadOfRegularFilesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(SecureFile::writeAtomically(file, QByteArray(100, 'x')));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct Case { QString path; qint64 limit; bool ok; };
    // The limit is inclusive: the file's 100 bytes pass with a limit of 100 and fail with 99. The
    // other refusals are for what the path names, a FIFO, a folder, a device without end or
    // nothing at all, and each must give a message.
    const Case cases[] = {
        {file, 100, true},
        {file, 1LL << 40, true}, // a huge limit must not allocate up front
        {file, 99, false},
        {fifo, 100, false},      // would block forever if opened
        {dir.path(), 100, false},
        {dir.filePath(QStringLiteral("missing")), 100, false},
        {QStringLiteral("/dev/zero"), 100, false},
    };
    for (const Case &c : cases) {
        QByteArray out;
        QString error;
        EXPECT_EQ(SecureFile::readRegularFile(c.path, c.limit, &out, &error), c.ok) << c.path.toStdString();
        if (c.ok)
            EXPECT_EQ(out.size(), 100);
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SecureFile, CorruptFileIsCopiedAsidePrivately)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    ASSERT_TRUE(SecureFile::writeAtomically(path, "{broken"));
    const QString copy = SecureFile::preserveCorrupt(path);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(path + QStringLiteral(".corrupt-")));
    EXPECT_EQ(readTestFile(copy), QByteArray("{broken"));
    EXPECT_EQ(readTestFile(path), QByteArray("{broken")) << "the original stays until it is overwritten";
    // With nothing to copy the result is empty, the same sign as for a failed copy.
    EXPECT_TRUE(SecureFile::preserveCorrupt(dir.filePath(QStringLiteral("missing"))).isEmpty());

    // Copies made in one tick of the clock (or after it was set back) share a stamp: each
    // keeps a name of its own, and none replaces another.
    QStringList copies{copy};
    // Thirty copies in quick succession make shared stamps likely. The list starts with the first
    // copy, so each new name is compared with all those before it.
    for (int i = 0; i < 30; ++i) {
        const QString next = SecureFile::preserveCorrupt(path);
        ASSERT_FALSE(next.isEmpty()) << "copy " << i;
        EXPECT_FALSE(copies.contains(next)) << next.toStdString();
        EXPECT_EQ(readTestFile(next), QByteArray("{broken"));
        copies << next;
    }
}

// A name in use, even by a link to nowhere, is passed over for the first free one after it.
TEST(SecureFile, AnUnusedPathNeverNamesAnExistingFile)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("unsaved-clip-edits-20261218-010101"));
    EXPECT_EQ(SecureFile::unusedPath(stem, QStringLiteral(".txt")), stem + QStringLiteral(".txt"));
    ASSERT_TRUE(SecureFile::writeAtomically(stem + QStringLiteral(".txt"), "first"));
    // The link's target does not exist, so a check that follows links would report this name as
    // free.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), stem + QStringLiteral("-2.txt")));
    // The plain name and -2 are taken, which makes -3 the first free one.
    EXPECT_EQ(SecureFile::unusedPath(stem, QStringLiteral(".txt")), stem + QStringLiteral("-3.txt"));
    // The suffix is part of the name that is checked: only names ending in .txt are in use, so the
    // bare stem is free.
    EXPECT_EQ(SecureFile::unusedPath(stem), stem);
}
