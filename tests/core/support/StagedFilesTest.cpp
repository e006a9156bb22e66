#include "support/StagedFiles.h"
#include "support/TemporaryFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(StagedFilesTest, NothingIsTouchedUntilTheCommit)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), b = dir.filePath("a-2.png");
    write(b, "old");
    ::chmod(QFile::encodeName(b).constData(), 0640);
    {
        StagedFiles staged;
        ASSERT_TRUE(staged.stage(a, "first"));
        ASSERT_TRUE(staged.stage(b, "second"));
        EXPECT_EQ(staged.targets(), (QStringList{a, b}));
        EXPECT_EQ(staged.existingTargets(), QStringList{b});
        // Only hidden temporary files so far; the old file is as it was.
        EXPECT_EQ(readTestFile(b), "old");
        EXPECT_FALSE(QFileInfo::exists(a));
        ASSERT_TRUE(staged.commit());
    }
    EXPECT_EQ(readTestFile(a), "first");
    EXPECT_EQ(readTestFile(b), "second");
    struct stat st {};
    ::stat(QFile::encodeName(b).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // a replaced file keeps its mode
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"a-2.png", "a.png"}));
}

TEST(StagedFilesTest, DroppedOrFailedStagesLeaveTheFolderAsItWas)
{
    QTemporaryDir dir;
    write(dir.filePath("keep.png"), "keep");
    {
        StagedFiles staged;
        ASSERT_TRUE(staged.stage(dir.filePath("keep.png"), "new"));
        ASSERT_TRUE(staged.stage(dir.filePath("keep-2.png"), "new"));
    } // never committed
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"keep.png"});
    EXPECT_EQ(readTestFile(dir.filePath("keep.png")), "keep");
    {
        // Discarded while something else still holds the set (the worker that staged it).
        auto staged = std::make_shared<StagedFiles>();
        const std::shared_ptr<StagedFiles> worker = staged;
        ASSERT_TRUE(staged->stage(dir.filePath("keep.png"), "new"));
        staged->discard();
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"keep.png"});
        EXPECT_TRUE(staged->targets().isEmpty());
    }

    // A folder in place of a page's name, and a folder that does not exist.
    QDir(dir.path()).mkdir("taken.png");
    StagedFiles staged;
    QString error;
    EXPECT_FALSE(staged.stage(dir.filePath("taken.png"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(staged.stage(dir.filePath("missing/a.png"), "x", &error));
    EXPECT_TRUE(staged.targets().isEmpty());
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"keep.png", "taken.png"}));
    // A read-only folder refuses, with words of our own.
    if (::geteuid() != 0) {
        QDir(dir.path()).mkdir("ro");
        ::chmod(QFile::encodeName(dir.filePath("ro")).constData(), 0500);
        EXPECT_FALSE(staged.stage(dir.filePath("ro/a.png"), "x", &error));
        EXPECT_NE(error, QStringLiteral("Unknown error"));
    }
}

// An end that skips the destructors (the display lost under a page-image export) left
// the staged pages in the user's folder, which no launch sweeps: they are removed, and
// a page staged or committed afterwards by another thread never appears. In a child
// process, which ends as the program does.
TEST(StagedFilesTest, AnAbruptEndRemovesWhatWasStaged)
{
    QTemporaryDir dir;
    write(dir.filePath("kept.png"), "kept");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StagedFiles done;
        StagedFiles staging;
        const bool staged = done.stage(dir.filePath("done.png"), "done") && done.commit()
            && staging.stage(dir.filePath("a.png"), "a") && staging.stage(dir.filePath("a-2.png"), "b");
        const int before = int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());
        // Another thread that stages or commits once the end has begun waits for it. The
        // thread starts only then: a commit that wins the race is a commit before the end.
        std::atomic<bool> ending = false;
        std::thread late([&] {
            while (!ending.load())
                std::this_thread::yield();
            StagedFiles more;
            more.stage(dir.filePath("late.png"), "late");
            staging.commit();
        });
        late.detach();
        TemporaryFile::removeAllBeforeEnd();
        ending = true;
        ::usleep(100 * 1000);
        ::_exit(staged && before == 4 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"done.png", "kept.png"}));
}
