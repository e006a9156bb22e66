#include "support/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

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
        EXPECT_EQ(read(b), "old");
        EXPECT_FALSE(QFileInfo::exists(a));
        ASSERT_TRUE(staged.commit());
    }
    EXPECT_EQ(read(a), "first");
    EXPECT_EQ(read(b), "second");
    struct stat st {};
    ::stat(QFile::encodeName(b).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // a replaced file keeps its mode
    EXPECT_EQ(entries(dir.path()), (QStringList{"a-2.png", "a.png"}));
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
    EXPECT_EQ(entries(dir.path()), QStringList{"keep.png"});
    EXPECT_EQ(read(dir.filePath("keep.png")), "keep");

    // A folder in place of a page's name, and a folder that does not exist.
    QDir(dir.path()).mkdir("taken.png");
    StagedFiles staged;
    QString error;
    EXPECT_FALSE(staged.stage(dir.filePath("taken.png"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(staged.stage(dir.filePath("missing/a.png"), "x", &error));
    EXPECT_TRUE(staged.targets().isEmpty());
    EXPECT_EQ(entries(dir.path()), (QStringList{"keep.png", "taken.png"}));
    // A read-only folder refuses, with words of our own.
    if (::geteuid() != 0) {
        QDir(dir.path()).mkdir("ro");
        ::chmod(QFile::encodeName(dir.filePath("ro")).constData(), 0500);
        EXPECT_FALSE(staged.stage(dir.filePath("ro/a.png"), "x", &error));
        EXPECT_NE(error, QStringLiteral("Unknown error"));
    }
}
