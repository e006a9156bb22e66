// Temporary files a killed run left in the user's folders (an export's document or pages
// being written): each is recorded before it is made, and the next launch removes the
// recorded ones, and nothing else, wherever they are.
#include "support/TemporaryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A process that records and begins `count` temporary files in `folder`, writes into
// them and is killed (SIGKILL) before it moves any into place.
void killedMidWrite(const QString &folder, int count)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::unique_ptr<TemporaryFile>> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(std::make_unique<TemporaryFile>(folder));
            files.back()->append(QByteArray(64 * 1024, 'x'));
        }
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

class RecordedTemporaries : public ::testing::Test {
protected:
    void SetUp() override { TemporaryFile::setRecordFolder(records.path()); }
    void TearDown() override { TemporaryFile::setRecordFolder(QString()); }

    QTemporaryDir records;
    QTemporaryDir user;
};

} // namespace

TEST_F(RecordedTemporaries, AKilledWriteIsRemovedAtTheNextLaunchAndNothingElse)
{
    // What the user keeps beside the export: documents, a file that only looks like ours
    // (never recorded), and a link by our name rule.
    ASSERT_TRUE(writeFile(user.filePath(QStringLiteral("report.docx")), "the user's report"));
    ASSERT_TRUE(writeFile(user.filePath(QStringLiteral(".vastel-Ab3xYz.tmp")), "not ours"));
    ASSERT_TRUE(QFile::link(user.filePath(QStringLiteral("report.docx")), user.filePath(QStringLiteral(".vastel-Lnk123.tmp"))));
    const QStringList before = namesIn(user.path());

    killedMidWrite(user.path(), 3);
    EXPECT_EQ(namesIn(user.path()).size(), before.size() + 3) << "the killed run left its files";
    EXPECT_EQ(namesIn(records.path()).size(), 3);

    // Another run might still be writing: files changed a moment ago stay.
    EXPECT_EQ(TemporaryFile::removeRecorded(600), 0);
    EXPECT_EQ(namesIn(user.path()).size(), before.size() + 3);

    EXPECT_EQ(TemporaryFile::removeRecorded(std::nullopt), 3);
    EXPECT_EQ(namesIn(user.path()), before);
    EXPECT_TRUE(namesIn(records.path()).isEmpty());
    QFile report(user.filePath(QStringLiteral("report.docx")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), QByteArray("the user's report"));
}

TEST_F(RecordedTemporaries, WritesThatEndLeaveNoRecord)
{
    const QString target = user.filePath(QStringLiteral("done.txt"));
    EXPECT_EQ(TemporaryFile::replaceFile(target, QByteArray("done"), std::nullopt), 0);
    {
        TemporaryFile dropped(user.path());
        ASSERT_TRUE(dropped.isOpen());
        EXPECT_EQ(namesIn(records.path()).size(), 1) << "recorded while it is written";
        // A launch sweeping meanwhile leaves a file this run is still writing.
        EXPECT_EQ(TemporaryFile::removeRecorded(std::nullopt), 0);
        EXPECT_TRUE(QFile::exists(QFile::decodeName(dropped.path())));
    }
    EXPECT_TRUE(namesIn(records.path()).isEmpty());
    EXPECT_EQ(namesIn(user.path()), QStringList{QStringLiteral("done.txt")});
}

// A record names only the file of its own name: a record changed to name another file
// (the user's, or a path elsewhere) removes nothing but itself.
TEST_F(RecordedTemporaries, ARecordNamesOnlyItsOwnFile)
{
    const QString precious = user.filePath(QStringLiteral(".vastel-Zz9999.tmp"));
    ASSERT_TRUE(writeFile(precious, "kept"));
    ASSERT_TRUE(writeFile(user.filePath(QStringLiteral("notes.txt")), "kept"));
    for (const auto &[record, named] : {std::pair{"Aa1111", precious}, std::pair{"Bb2222", user.filePath(QStringLiteral("notes.txt"))},
                                        std::pair{"Cc3333", QStringLiteral("/etc/passwd")}})
        ASSERT_TRUE(writeFile(records.filePath(QString::fromLatin1(record)), QFile::encodeName(named)));
    EXPECT_EQ(TemporaryFile::removeRecorded(std::nullopt), 0);
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_TRUE(QFile::exists(user.filePath(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(namesIn(records.path()).isEmpty());
}
