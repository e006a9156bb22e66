// The leftovers of killed writes in our own folders: only files by the atomic writer's
// exact name rule go, never a file of the user's, a link, a folder or a pipe.
#include "support/AppPaths.h"
#include "support/StaleTemporaries.h"
#include "support/TemporaryFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True only if the file opened and took every byte. The file closes on return, so the whole
// content is on disk before a caller looks at it.
bool writeLeftover(const QString &path, const QByteArray &bytes = "leftover")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes the file look untouched for `seconds`.
void age(const QString &path, qint64 seconds)
{
    // Both the access and the modification time are set, whichever of the two an age is read from.
    // AT_SYMLINK_NOFOLLOW ages a link itself and leaves its target alone.
    const timespec times[2] = {{time_t(QDateTime::currentSecsSinceEpoch() - seconds), 0},
                               {time_t(QDateTime::currentSecsSinceEpoch() - seconds), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// What stands under a name in the table below, so that a name matching the rule can be tried on
// something other than a plain file.
enum class Kind { file, link, folder, pipe };

} // namespace

// Plants one entry per row and one file made by the real writer, sweeps without an age limit, then
// checks each row against `removed`. The count the sweep returns must agree with what is gone.
TEST(StaleTemporaries, OnlyTheWritersOwnNamesGoAndNothingButPlainFiles)
{
    QTemporaryDir folder;
    // The link's target lives in a second folder, outside the sweep, so only a sweep that follows
    // the link could harm it.
    QTemporaryDir user;
    const QString precious = user.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeLeftover(precious, "the user's notes"));
    const struct {
        const char *name;
        Kind kind;
        bool removed;
    } cases[] = {
        {".vastel-Ab3xYz.tmp", Kind::file, true},
        {".vastel-000000.tmp", Kind::file, true},
        // Near misses are someone else's.
        {".vastel-Ab3xY.tmp", Kind::file, false},
        {".vastel-Ab3xYz1.tmp", Kind::file, false},
        {".vastel-Ab3x-z.tmp", Kind::file, false},
        {".vastel-Ab3xYz.TMP", Kind::file, false},
        {".vastel-Ab3xYz.tmp.bak", Kind::file, false},
        {"vastel-Ab3xYz.tmp", Kind::file, false},
        {".Vastel-Ab3xYz.tmp", Kind::file, false},
        {"notes.tmp", Kind::file, false},
        {"history.json", Kind::file, false},
        // The sync folder's temporaries follow their own rule, not this one.
        {".history.json.AbCdEf123456.tmp", Kind::file, false},
        // The right name on anything but a plain file.
        {".vastel-Link01.tmp", Kind::link, false},
        {".vastel-Dir001.tmp", Kind::folder, false},
        {".vastel-Fifo01.tmp", Kind::pipe, false},
    };
    for (const auto &c : cases) {
        const QString path = QDir(folder.path()).filePath(QLatin1String(c.name));
        const QByteArray native = QFile::encodeName(path);
        switch (c.kind) {
        case Kind::file: ASSERT_TRUE(writeLeftover(path)) << c.name; break;
        case Kind::link: ASSERT_TRUE(QFile::link(precious, path)) << c.name; break;
        case Kind::folder: ASSERT_TRUE(QDir().mkdir(path)) << c.name; break;
        // Nothing in the test opens the pipe: opening one for reading waits for a writer, so a
        // sweep that opened what it finds could hang here.
        case Kind::pipe: ASSERT_EQ(::mkfifo(native.constData(), 0600), 0) << c.name; break;
        }
    }
    // The name a real write gives its file, left as a killed write leaves it.
    QString leftover;
    {
        TemporaryFile killed(folder.path());
        ASSERT_TRUE(killed.isOpen() && killed.write("half a history"));
        leftover = QFile::decodeName(killed.path());
        // Once released, the object leaves its file in place when the scope ends, as the check
        // after the block confirms. The sweep thus meets a name the writer itself chose, not one
        // spelled out by the test.
        killed.release();
    }
    ASSERT_TRUE(QFileInfo::exists(leftover));

    // Three are the two rows marked true and the released file. With std::nullopt no age is asked
    // for, so files made a moment ago go too.
    EXPECT_EQ(TemporaryFile::removeLeftovers(folder.path(), std::nullopt), 3);
    for (const auto &c : cases) {
        const QString path = QDir(folder.path()).filePath(QLatin1String(c.name));
        // exists() follows links, so a link whose target had vanished would read as missing.
        // Asking isSymLink() as well counts an entry as gone only when nothing holds the name.
        EXPECT_EQ(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), c.removed) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(leftover)) << qPrintable(leftover);
    QFile kept(precious);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the user's notes"));
}

// The limit is in seconds and the return value counts removed files, so a folder that cannot be
// swept gives 0.
TEST(StaleTemporaries, AnAgeLimitKeepsWhatWasTouchedSinceAndAMissingFolderHoldsNone)
{
    QTemporaryDir folder;
    const QString fresh = folder.filePath(QStringLiteral(".vastel-Fresh1.tmp"));
    const QString old = folder.filePath(QStringLiteral(".vastel-Old001.tmp"));
    const QString atTheLimit = folder.filePath(QStringLiteral(".vastel-Limit1.tmp"));
    ASSERT_TRUE(writeLeftover(fresh) && writeLeftover(old) && writeLeftover(atTheLimit));
    // 660 seconds, past the limit of 600.
    age(old, 11 * 60);
    // 595 seconds, just inside the limit. The 5 seconds to spare keep a slow run from carrying the
    // file over 600 before the sweep looks at it.
    age(atTheLimit, 10 * 60 - 5);
    EXPECT_EQ(TemporaryFile::removeLeftovers(folder.path(), 600), 1);
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(atTheLimit));
    EXPECT_FALSE(QFileInfo::exists(old));

    EXPECT_EQ(TemporaryFile::removeLeftovers(folder.filePath(QStringLiteral("missing")), std::nullopt), 0);
    // A folder reached through a link is not swept.
    const QString link = folder.filePath(QStringLiteral("through-a-link"));
    // The link leads back to the same folder, which still holds two matching files. Without an age
    // limit, a sweep that went through it would remove both and return 2.
    ASSERT_TRUE(QFile::link(folder.path(), link));
    EXPECT_EQ(TemporaryFile::removeLeftovers(link, std::nullopt), 0);
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

// Points both XDG variables into a temporary home and compares the list before and after the
// folders exist.
TEST(StaleTemporaries, OurFoldersAreTheDataFolderItsFoldersAndTheConfigFolder)
{
    QTemporaryDir home;
    // The environment belongs to the whole process, so the old values are kept here and put back
    // at the end for tests that run later.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME"), configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    // Nothing made: no folder yet.
    EXPECT_EQ(AppPaths::ownFolders(), QStringList());
    // Asking for the folders must not create them.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("data/Vastel"))));

    const QString data = home.filePath(QStringLiteral("data/Vastel"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/ExportTemplates")));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/ImageExportTemplates")));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Vastel"))));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("elsewhere"))));
    // A real folder behind a link inside the data folder: it must be absent from the list below.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("elsewhere")), data + QStringLiteral("/linked")));
    QStringList folders = AppPaths::ownFolders();
    // Sorted because the order of the list is not part of what is checked; "config" then comes
    // before "data".
    folders.sort();
    EXPECT_EQ(folders, (QStringList{home.filePath(QStringLiteral("config/Vastel")), data,
                                    data + QStringLiteral("/ExportTemplates"),
                                    data + QStringLiteral("/ImageExportTemplates")}));
    // A variable that was unset comes back empty, which the XDG base directory rules treat the
    // same way.
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_CONFIG_HOME", configHome);
}
