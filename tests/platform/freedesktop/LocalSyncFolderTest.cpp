/*
 * Checks reading, writing and locating the shared history file inside a folder that some other
 * tool synchronises. A read or a write returns a stamp of the file's state, and the next write
 * hands a stamp back, so that a file changed in between is refused instead of replaced. The
 * fixture makes only the chosen folder; the folder "Vastel" in it appears through a write that may
 * create it, or is made by the test itself. Other programs are played by plain file calls between
 * the steps. The last test needs disks that refuse writes and skips the cases it cannot set up.
 */
#include "platform/freedesktop/LocalSyncFolder.h"

#include "TestEnvironment.h"
#include "UnwritableDisks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Uses lstat, so for a link the mode is that of the link itself. The mask keeps the permission
// bits and drops the file type. A failed call gives 0, which matches neither of the modes the
// tests expect.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The marker text keeps a file that cannot be opened apart from an empty one; the "Removed" case
// below expects exactly this marker.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Truncating rewrites the file in place, so an existing file stays the same inode, unlike in
// replaceByRename.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What a sync tool does when it brings another computer's version: a new file renamed
// over the old one.
void replaceByRename(const QString &path, const QByteArray &bytes)
{
    // The new file is put beside the old one because rename works only within one file system; it
    // then takes the old one's place in a single step.
    const QString incoming = path + QStringLiteral(".incoming");
    put(incoming, bytes);
    ASSERT_EQ(::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()), 0);
}

// Hidden names are included because the temporary files start with a dot, and system ones so that
// special files count too. An expected list therefore covers everything in the folder.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class LocalSyncFolderTest : public ::testing::Test {
protected:
    // "Vastel" and the shared file are only named here, not made, so each test starts with an
    // empty chosen folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_chosen = m_root.filePath(QStringLiteral("Nextcloud"));
        ASSERT_TRUE(QDir().mkpath(m_chosen));
        m_vastel = QDir(m_chosen).filePath(QStringLiteral("Vastel"));
        m_shared = QDir(m_vastel).filePath(QStringLiteral("history.json"));
    }

    // Each step asks for the shared file afresh, and the tests carry the stamps from one step to
    // the next themselves.
    std::shared_ptr<SyncFolder::SharedFile> file() { return LocalSyncFolder::sharedFile(m_chosen); }

    QTemporaryDir m_root;
    QString m_chosen;
    QString m_vastel;
    QString m_shared;
};

TEST_F(LocalSyncFolderTest, TheChosenFolderMustBeAnExistingAbsoluteFolder)
{
    // The lambda reads this variable whenever it is asked, so the loop can change the choice
    // without building another LocalSyncFolder.
    QString choice;
    LocalSyncFolder folder([&choice] { return choice; });
    using Problem = SyncFolder::Location::Problem;
    struct Case {
        QString chosen;
        Problem problem;
    };
    // Makes the target of the "~/Sync" case; without it that choice would be reported as not
    // found.
    QDir().mkpath(TestEnvironment::home() + QStringLiteral("/Sync"));
    const QList<Case> cases{
        {QString(), Problem::notChosen},
        {QStringLiteral("   "), Problem::notChosen},
        {QStringLiteral("Nextcloud"), Problem::notFound},   // relative: no folder
        {m_root.filePath(QStringLiteral("unmounted")), Problem::notFound},
        {m_root.filePath(QStringLiteral("Nextcloud/../Nextcloud/")), Problem::none},
        {QStringLiteral("~/Sync"), Problem::none},
    };
    for (const Case &c : cases) {
        choice = c.chosen;
        const SyncFolder::Location location = folder.locate();
        EXPECT_EQ(location.problem, c.problem) << c.chosen.toStdString();
        // The folder is given back exactly as it was typed, with the "~" or the stray blanks, even
        // where it does not lead anywhere.
        EXPECT_EQ(location.folder, c.chosen);
        // A file is handed out exactly when there is no problem, so a caller can rely on either
        // sign.
        EXPECT_EQ(location.file != nullptr, c.problem == Problem::none);
    }
    choice = m_chosen;
    EXPECT_EQ(folder.locate().file->displayName(), m_shared);
    EXPECT_EQ(LocalSyncFolder::resolve(QStringLiteral("~/Sync")), QDir::homePath() + QStringLiteral("/Sync"));
}

TEST_F(LocalSyncFolderTest, WritesAtomicallyAsPrivateFilesAndReadsBack)
{
    // Only a missing file is missing; the folder need not exist yet.
    const SyncFolder::ReadResult none = file()->read(1 << 20);
    EXPECT_EQ(none.outcome, SyncFolder::ReadResult::Outcome::missing);
    EXPECT_FALSE(none.stamp.exists);

    // With no umask the modes checked below must come from the write itself. Under a umask of 077
    // even a file asked for with 0666 would end up as 0600 and hide a mistake.
    const mode_t old = ::umask(0);
    // The stamp of a missing file means that none is expected there, and the last argument allows
    // the folder "Vastel" to be made.
    const SyncFolder::WriteResult written = file()->write("{\"first\":1}", none.stamp, true);
    ::umask(old);
    ASSERT_EQ(written.outcome, SyncFolder::WriteResult::Outcome::written) << written.error.toStdString();
    EXPECT_EQ(modeOf(m_vastel), 0700u);
    EXPECT_EQ(modeOf(m_shared), 0600u);
    EXPECT_EQ(entries(m_vastel), QStringList{QStringLiteral("history.json")}); // no temporary left

    const SyncFolder::ReadResult read = file()->read(1 << 20);
    ASSERT_EQ(read.outcome, SyncFolder::ReadResult::Outcome::read);
    EXPECT_EQ(read.bytes, QByteArray("{\"first\":1}"));
    // The stamp from the write equals the one a later read gives, so the writer can go on from its
    // own result without reading the file again.
    EXPECT_EQ(read.stamp, written.stamp);
    EXPECT_EQ(file()->stamp(), written.stamp);

    // Creating the folder is not needed now, since the first write has made it.
    const SyncFolder::WriteResult second = file()->write("{\"second\":2}", read.stamp, false);
    ASSERT_EQ(second.outcome, SyncFolder::WriteResult::Outcome::written);
    EXPECT_NE(second.stamp, read.stamp);
    EXPECT_EQ(contentOf(m_shared), QByteArray("{\"second\":2}"));
}

TEST_F(LocalSyncFolderTest, AFileChangedSinceItWasReadIsNotReplaced)
{
    // An empty stamp stands for no file, which is true at this point, so the first write goes
    // through.
    ASSERT_EQ(file()->write("ours", {}, true).outcome, SyncFolder::WriteResult::Outcome::written);
    // The last field is what the shared file must still hold after the refused write: the other
    // program's version, or the marker for an unreadable file.
    struct Change {
        const char *name;
        std::function<void()> change;
        QByteArray left;
    };
    // Three ways a file can change: another inode under the same name, the same file with other
    // content and length, and no file at all.
    const QList<Change> changes{
        {"ReplacedByRename", [this] { replaceByRename(m_shared, "theirs"); }, "theirs"},
        {"RewrittenInPlace", [this] { put(m_shared, "theirs, longer"); }, "theirs, longer"},
        {"Removed", [this] { QFile::remove(m_shared); }, "<unreadable>"},
    };
    for (const Change &c : changes) {
        // Starts every round from the same content and brings the file back after a round that
        // removed or replaced it.
        put(m_shared, "ours");
        const SyncFolder::ReadResult read = file()->read(1 << 20);
        ASSERT_EQ(read.outcome, SyncFolder::ReadResult::Outcome::read);
        // The change falls between the read and the write, the gap the stamp has to cover.
        c.change();
        const SyncFolder::WriteResult written = file()->write("merged", read.stamp, false);
        EXPECT_EQ(written.outcome, SyncFolder::WriteResult::Outcome::changedMeanwhile) << c.name;
        EXPECT_EQ(contentOf(m_shared), c.left) << c.name;
        // A refused write must clean up its temporary file as well.
        EXPECT_EQ(entries(m_vastel).filter(QStringLiteral(".tmp")), QStringList()) << c.name;
    }
    // A file that appeared where there was none.
    QFile::remove(m_shared);
    // Here the stamp says that no file existed, so a file that has appeared since counts as a
    // change just as much as a replaced one.
    const SyncFolder::ReadResult missing = file()->read(1 << 20);
    ASSERT_EQ(missing.outcome, SyncFolder::ReadResult::Outcome::missing);
    put(m_shared, "theirs");
    EXPECT_EQ(file()->write("merged", missing.stamp, false).outcome, SyncFolder::WriteResult::Outcome::changedMeanwhile);
    EXPECT_EQ(contentOf(m_shared), QByteArray("theirs"));
}

TEST_F(LocalSyncFolderTest, WhatIsNotAPlainFileIsNotReadAndNotFollowed)
{
    // Made by hand, because put does not create folders.
    ASSERT_TRUE(QDir().mkpath(m_vastel));
    const QString secret = m_root.filePath(QStringLiteral("secret"));
    // The target is readable and has content, so following the link would give a successful read;
    // a failure shows that the link itself was refused.
    put(secret, "{\"version\":1}");
    using Outcome = SyncFolder::ReadResult::Outcome;

    // A link brought by a sync tool is never followed.
    ASSERT_TRUE(QFile::link(secret, m_shared));
    EXPECT_EQ(file()->read(1 << 20).outcome, Outcome::failed);
    QFile::remove(m_shared);

    // A FIFO does not hold the pass up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_shared).constData(), 0600), 0);
    // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody
    // does here. The read has to come back by itself, within two seconds.
    QElapsedTimer clock;
    clock.start();
    const SyncFolder::ReadResult fifo = file()->read(1 << 20);
    EXPECT_EQ(fifo.outcome, Outcome::failed);
    EXPECT_FALSE(fifo.error.isEmpty());
    EXPECT_LT(clock.elapsed(), 2000);
    QFile::remove(m_shared);

    // At the limit or beyond: too large, not read.
    put(m_shared, QByteArray(100, 'x'));
    // The limit is exclusive: 100 bytes fail against a limit of 100 and are read with a limit of
    // 101. The extra flag tells this failure from the others.
    const SyncFolder::ReadResult large = file()->read(100);
    EXPECT_EQ(large.outcome, Outcome::failed);
    EXPECT_TRUE(large.tooLarge);
    EXPECT_EQ(file()->read(101).outcome, Outcome::read);
}

TEST_F(LocalSyncFolderTest, WritesNeverLeaveTheChosenFolderOrFollowALink)
{
    // "Vastel" made a link to another place: nothing is read or written there, and the
    // refusal says why, as it does for a linked file.
    const QString elsewhere = m_root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // A file lies ready at the other end, so a read that followed the link would return its bytes,
    // and a write would change them.
    put(QDir(elsewhere).filePath(QStringLiteral("history.json")), "{\"version\":1}");
    ASSERT_TRUE(QFile::link(elsewhere, m_vastel));
    const QString isALink = QStringLiteral("「Vastel」文件夹是一个符号链接");
    const SyncFolder::ReadResult read = file()->read(1 << 20);
    EXPECT_EQ(read.outcome, SyncFolder::ReadResult::Outcome::failed);
    EXPECT_EQ(read.error, isALink);
    EXPECT_TRUE(read.bytes.isEmpty());
    // Permission to make the folder must not change the answer: a link in its place is refused
    // either way.
    for (bool createFolder : {false, true}) {
        const SyncFolder::WriteResult linked = file()->write("merged", {}, createFolder);
        EXPECT_EQ(linked.outcome, SyncFolder::WriteResult::Outcome::failed);
        EXPECT_EQ(linked.error, isALink);
    }
    // The other place must have gained no file, not even a temporary one, and the next line checks
    // that the old content is intact.
    EXPECT_EQ(entries(elsewhere), QStringList{QStringLiteral("history.json")});
    EXPECT_EQ(contentOf(QDir(elsewhere).filePath(QStringLiteral("history.json"))), QByteArray("{\"version\":1}"));

    // The chosen folder vanished (a share unmounted mid-pass): it is not made again.
    QTemporaryDir gone;
    const QString folder = gone.filePath(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The shared file is taken while the folder still exists, and the folder is removed only
    // afterwards, as when a share goes away during a pass.
    const std::shared_ptr<SyncFolder::SharedFile> shared = LocalSyncFolder::sharedFile(folder);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Being allowed to create covers "Vastel" alone. Making the chosen folder too would put the
    // file on the local disk below an absent mount.
    const SyncFolder::WriteResult vanished = shared->write("merged", {}, true);
    EXPECT_EQ(vanished.outcome, SyncFolder::WriteResult::Outcome::failed);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The chosen folder stands for a mount point: with the share mounted it holds "Vastel";
// unmounted, it is an empty folder on the local disk, which must stay empty.
TEST_F(LocalSyncFolderTest, TheFolderVastelIsMadeOnlyWhenAsked)
{
    using Outcome = SyncFolder::WriteResult::Outcome;
    EXPECT_EQ(file()->read(1 << 20).outcome, SyncFolder::ReadResult::Outcome::missing);
    // Without permission the answer is folderMissing, an outcome apart from failed, so the caller
    // can tell this case from a real error.
    EXPECT_EQ(file()->write("merged", {}, false).outcome, Outcome::folderMissing);
    EXPECT_TRUE(entries(m_chosen).isEmpty());

    ASSERT_EQ(file()->write("merged", {}, true).outcome, Outcome::written);
    EXPECT_EQ(contentOf(m_shared), QByteArray("merged"));

    // Unmounted: the mount point is empty again.
    ASSERT_TRUE(QDir(m_vastel).removeRecursively());
    // A read gives the same answer for an unmounted share as for a folder never used before, so it
    // cannot warn the caller. Only the write without permission to create keeps the mount point
    // empty.
    const SyncFolder::ReadResult read = file()->read(1 << 20);
    EXPECT_EQ(read.outcome, SyncFolder::ReadResult::Outcome::missing);
    EXPECT_EQ(file()->write("merged again", read.stamp, false).outcome, Outcome::folderMissing);
    EXPECT_TRUE(entries(m_chosen).isEmpty());

    // Something else by that name is named in our words.
    put(m_vastel, "a file");
    // A plain file in the folder's place is a failure even when creating is allowed, and it must
    // be neither replaced nor removed.
    const SyncFolder::WriteResult notAFolder = file()->write("merged", {}, true);
    EXPECT_EQ(notAFolder.outcome, Outcome::failed);
    EXPECT_FALSE(notAFolder.error.isEmpty());
    EXPECT_EQ(contentOf(m_vastel), QByteArray("a file"));
}

TEST_F(LocalSyncFolderTest, TemporaryFilesOfAKilledWriteGoOnceStale)
{
    ASSERT_TRUE(QDir().mkpath(m_vastel));
    const QString stale = QDir(m_vastel).filePath(QStringLiteral(".history.json.AbCdEf123456.tmp"));
    const QString fresh = QDir(m_vastel).filePath(QStringLiteral(".history.json.ZyXwVu987654.tmp"));
    const QString notOurs = QDir(m_vastel).filePath(QStringLiteral("notes.tmp"));
    for (const QString &path : {stale, fresh, notOurs})
        put(path, "half a file");
    // One minute past the limit, so the files are clearly stale whatever the clock does during the
    // test.
    const qint64 old = QDateTime::currentSecsSinceEpoch() - LocalSyncFolder::staleTemporarySeconds - 60;
    // The unrelated file is made just as old, so it can survive only because of its name; the
    // fresh one has a fitting name and survives only because of its age.
    for (const QString &path : {stale, notOurs}) {
        const struct timeval times[2] = {{time_t(old), 0}, {time_t(old), 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }
    // The clearing up happens as part of an ordinary write; there is no separate call for it.
    ASSERT_EQ(file()->write("merged", {}, false).outcome, SyncFolder::WriteResult::Outcome::written);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh)); // perhaps another process's write in progress
    EXPECT_TRUE(QFileInfo::exists(notOurs));
}

} // namespace

// The shared file onto a full or a read-only disk: the pass is told why in our words, the
// last good file stays as it was and no temporary file is left. Each case in a child
// process of its own, which mounts a tmpfs of 64 KiB on the chosen folder.
TEST_F(LocalSyncFolderTest, AFullOrReadOnlyDiskKeepsTheLastGoodFileAndSaysWhy)
{
    using namespace unwritabledisks;
    // A spoil function returns an empty string when the disk is now unwritable, and otherwise the
    // reason it could not be done, which turns the case into a skipped one.
    const struct {
        const char *name;
        std::function<QString(const QString &)> spoil;
        const char *words;
    } cases[] = {
        {"full disk", fill, "磁盘空间不足"},
        {"read-only disk",
         [](const QString &folder) {
             // Remounting changes the flags of the tmpfs already there, so the good file written
             // before stays on it.
             return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0
                 ? QString()
                 : QStringLiteral("cannot remount read-only");
         },
         "磁盘是只读的"},
    };
    QStringList notMade;
    for (const auto &c : cases) {
        // The first function prepares the disk, and a text it returns is why the case cannot be
        // run. The second does the write under test and returns its findings as one string.
        const Outcome outcome = inChild(
            m_chosen,
            [&](const QString &folder) {
                if (const QString why = mountTmpfs(folder, 0); !why.isEmpty())
                    return why;
                // The good file has to be written before the disk is spoiled, as afterwards there
                // would be no way to put it there.
                const std::shared_ptr<SyncFolder::SharedFile> shared = LocalSyncFolder::sharedFile(folder);
                if (shared->write("{\"last\":\"good\"}", SyncFolder::Stamp(), true).outcome
                    != SyncFolder::WriteResult::Outcome::written)
                    return QStringLiteral("no first file");
                return c.spoil(folder);
            },
            [&]() -> QString {
                const std::shared_ptr<SyncFolder::SharedFile> shared = LocalSyncFolder::sharedFile(m_chosen);
                // 256 KiB is four times what the small disk holds. The stamp is taken just before,
                // so the write cannot be turned down as changed meanwhile and has to meet the
                // disk's own error.
                const SyncFolder::WriteResult result = shared->write(QByteArray(256 * 1024, 'v'), shared->stamp(), false);
                // If the write did not fail, this prefix spoils the comparison below and shows up
                // in its message.
                const QString state = result.outcome == SyncFolder::WriteResult::Outcome::failed ? QString() : QStringLiteral("not failed; ");
                // What the folder keeps: the last good file's content and our folder's names.
                return state + result.error + u'|' + QString::fromUtf8(contentOf(m_shared)) + u'|'
                    + entries(m_vastel).join(u',');
            });
        // A case that cannot be set up is noted, and the loop goes on to the others.
        if (!outcome.skipped.isEmpty()) {
            notMade << QLatin1String(c.name) + QStringLiteral(": ") + outcome.skipped;
            continue;
        }
        // The whole string is compared at once. For the full disk it is the message, the old
        // content and the single name "history.json", parted by bars, so a leftover temporary file
        // would show as a second name.
        EXPECT_EQ(outcome.error, QString::fromUtf8(c.words) + QStringLiteral("|{\"last\":\"good\"}|history.json")) << c.name;
    }
    // The skip comes after the loop, so the cases that could run have been checked by then.
    if (!notMade.isEmpty())
        GTEST_SKIP() << "cases not made here: " << notMade.join(QStringLiteral("; ")).toStdString();
}
