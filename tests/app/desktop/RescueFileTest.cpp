#include "desktop/RescueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// Where text that could not be saved goes when the program ends unasked: the first of
// the data folder, the runtime folder, the temporary folder and home that takes it. A
// folder is made unusable by naming a path below a plain file (which refuses even root,
// unlike a read-only mode): as a full disk does, it refuses the write.
namespace {

class RescueFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "HOME"})
            m_saved.append({name, qgetenv(name)});
        QFile blocker(root.filePath(QStringLiteral("plain-file")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        for (const char *folder : {"data", "runtime", "tmp", "home"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
    }
    void TearDown() override
    {
        for (const auto &[name, value] : m_saved)
            qputenv(name, value);
    }

    QString usable(const char *folder) const { return root.filePath(QString::fromLatin1(folder)); }
    QString unusable() const { return root.filePath(QStringLiteral("plain-file/below")); }
    QString privateIn(const QString &shared) const { return QDir(shared).filePath(QStringLiteral("vastel-%1").arg(::getuid())); }

    void place(const QString &data, const QString &runtime, const QString &tmp, const QString &home)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qputenv("HOME", QFile::encodeName(home));
    }

    QTemporaryDir root;

private:
    QList<std::pair<const char *, QByteArray>> m_saved;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(RescueFileTest, GoesToTheFirstFolderThatTakesIt)
{
    struct Case {
        const char *what;
        bool data, runtime, tmp, home;
        QString expectedFolder;
    };
    const QString inRuntime = privateIn(usable("runtime"));
    const QString inTmp = privateIn(usable("tmp"));
    const Case cases[] = {
        {"the data folder takes it", true, true, true, true, QDir(usable("data")).filePath(QStringLiteral("Vastel"))},
        {"config, data and home on one full disk", false, true, true, false, inRuntime},
        {"no runtime folder either", false, false, true, false, inTmp},
        {"only home is left", false, false, false, true, usable("home")},
    };
    for (const Case &c : cases) {
        place(c.data ? usable("data") : unusable(), c.runtime ? usable("runtime") : unusable(),
              c.tmp ? usable("tmp") : unusable(), c.home ? usable("home") : unusable());
        const std::optional<QString> path = RescueFile::write(QStringLiteral("notes-rescued.txt"), "便签 text");
        ASSERT_TRUE(path.has_value()) << c.what;
        EXPECT_EQ(QFileInfo(*path).absolutePath(), c.expectedFolder) << c.what;
        EXPECT_EQ(contentOf(*path), QByteArray("便签 text")) << c.what;
        EXPECT_EQ((QFileInfo(*path).permissions() & (QFile::ReadGroup | QFile::ReadOther)).toInt(), 0) << c.what;
        QFile::remove(*path);
    }
    // The shared folders' private folders are ours alone.
    for (const QString &folder : {inRuntime, inTmp}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }

    place(unusable(), unusable(), unusable(), unusable());
    EXPECT_FALSE(RescueFile::write(QStringLiteral("notes-rescued.txt"), "lost").has_value());
}

// In a folder others share, a name prepared by someone else is passed over: a link
// would have the text written wherever it points.
TEST_F(RescueFileTest, ASharedFolderNamePreparedByAnotherIsPassedOver)
{
    const QString victim = root.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkpath(victim));
    ASSERT_TRUE(QFile::link(victim, privateIn(usable("tmp"))));
    ASSERT_TRUE(QDir().mkpath(privateIn(usable("runtime"))));
    ASSERT_EQ(::chmod(QFile::encodeName(privateIn(usable("runtime"))).constData(), 0777), 0);
    place(unusable(), usable("runtime"), usable("tmp"), usable("home"));
    const std::optional<QString> path = RescueFile::write(QStringLiteral("notes-rescued.txt"), "text");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).absolutePath(), usable("home"));
    EXPECT_TRUE(QDir(victim).isEmpty());
}

// A draft's name carries the time of the end that wrote it; the clock set back, a time
// zone or summer time ending, or two ends in one second repeat it. The earlier draft stays.
TEST_F(RescueFileTest, ANameWrittenAgainKeepsTheEarlierFile)
{
    place(usable("data"), usable("runtime"), usable("tmp"), usable("home"));
    const QString name = QStringLiteral("unsaved-clip-edits-20261218-010101.txt");
    QStringList paths;
    for (const QByteArray &text : {QByteArray("first end"), QByteArray("second end"), QByteArray("third end")}) {
        const std::optional<QString> path = RescueFile::write(name, text);
        ASSERT_TRUE(path.has_value());
        paths << *path;
    }
    const QString folder = QDir(usable("data")).filePath(QStringLiteral("Vastel"));
    EXPECT_EQ(paths, (QStringList{QDir(folder).filePath(name),
                                  QDir(folder).filePath(QStringLiteral("unsaved-clip-edits-20261218-010101-2.txt")),
                                  QDir(folder).filePath(QStringLiteral("unsaved-clip-edits-20261218-010101-3.txt"))}));
    EXPECT_EQ(contentOf(paths[0]), QByteArray("first end"));
    EXPECT_EQ(contentOf(paths[1]), QByteArray("second end"));
    EXPECT_EQ(contentOf(paths[2]), QByteArray("third end"));

    // Ends that write one name at once (the notes' and an editor's drafts of one second
    // from two threads) each keep theirs: a name found free and then written over by a
    // rename let the last of them replace the others.
    const QString again = QStringLiteral("unsaved-sticky-notes-20261218-010101.txt");
    QList<QThread *> threads;
    QList<std::optional<QString>> written(16);
    for (int i = 0; i < 16; ++i) {
        threads.append(QThread::create([&, i] { written[i] = RescueFile::write(again, QByteArray::number(i)); }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    QSet<QString> distinct;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(written[i].has_value());
        EXPECT_EQ(contentOf(*written[i]), QByteArray::number(i));
        distinct.insert(*written[i]);
    }
    EXPECT_EQ(distinct.size(), 16);
}
