/*
 * Checks that revealing a file asks a file manager over D-Bus and falls back to opening the
 * containing folder. The fixture starts a private bus daemon, connects to it and creates one file;
 * a test then registers the recording FileManager on that connection or leaves it out. What
 * happened is read from two records: the items the manager was asked to show and the folders
 * handed to the opener. Requests travel through the event loop, so the tests wait before they look
 * at either record.
 */
#include "platform/freedesktop/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"

namespace {

// A file manager on the bus, as Nautilus or Dolphin offers it: it records the items it
// was asked to show.
class FileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // The slot's name and argument types form the D-Bus method that callers address, so changing
    // them breaks the call.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// A session bus of the test's own, so that no real file manager answers.
class FileManagerRevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // With "--nofork" the daemon stays the process started here, so TearDown can kill it;
        // "--print-address" puts the address on its standard output.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("reveal-test")));
        ASSERT_TRUE(bus->isConnected());
        ASSERT_TRUE(folder.isValid());
        // Non-ASCII letters, a space and brackets make the name one that a URL has to escape.
        file = folder.filePath(QStringLiteral("报告 (final).txt"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no connection yet.
        if (bus)
            QDBusConnection::disconnectFromBus(QStringLiteral("reveal-test"));
        daemon.kill();
        daemon.waitForFinished();
    }

    QProcess daemon;
    // A pointer, because the connection can only be made once the daemon has told its address.
    std::unique_ptr<QDBusConnection> bus;
    QTemporaryDir folder;
    QString file;
    QList<QUrl> openedFolders;
    // Stands in for the desktop's folder opener: it notes the URL and reports success.
    std::function<bool(const QUrl &)> openFolder = [this](const QUrl &url) {
        openedFolders.append(url);
        return true;
    };
};

} // namespace

TEST_F(FileManagerRevealTest, AFileManagerOnTheBusIsAskedToShowTheFile)
{
    FileManager manager;
    // The object is registered before the service name, so whoever sees the name also finds the
    // object.
    ASSERT_TRUE(bus->registerObject(FileManagerReveal::path, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus->registerService(FileManagerReveal::service));

    FileManagerReveal reveal(openFolder, *bus);
    ASSERT_TRUE(reveal.reveal(file));
    ASSERT_TRUE(waitUntil([&] { return manager.shown.size() == 1; }));
    // A file URL with its special characters escaped, never a bare path.
    EXPECT_EQ(QUrl(manager.shown.first()).toLocalFile(), file);
    EXPECT_TRUE(manager.shown.first().startsWith(QStringLiteral("file:///")));
    EXPECT_FALSE(manager.shown.first().contains(QLatin1Char(' ')));
    // Leaves time for a late fallback; checked at once, the list could be empty merely because
    // nothing had run yet.
    runEventLoopFor(50);
    EXPECT_TRUE(openedFolders.isEmpty());
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerTheFolderOpens)
{
    // This test's own bus has no file manager service, so the folder is the only way left.
    FileManagerReveal reveal(openFolder, *bus);
    ASSERT_TRUE(reveal.reveal(file));
    ASSERT_TRUE(waitUntil([&] { return openedFolders.size() == 1; }));
    EXPECT_EQ(openedFolders.first(), QUrl::fromLocalFile(folder.path()));

    // No session bus at all: the folder at once.
    openedFolders.clear();
    // A connection name that was never set up gives a disconnected QDBusConnection. The count is
    // checked below without waiting, so the folder must open within the call.
    FileManagerReveal offline(openFolder, QDBusConnection(QStringLiteral("no such connection")));
    ASSERT_TRUE(offline.reveal(file));
    EXPECT_EQ(openedFolders.size(), 1);
}

TEST_F(FileManagerRevealTest, AMissingFileIsNeitherShownNorItsFolderOpened)
{
    FileManager manager;
    ASSERT_TRUE(bus->registerObject(FileManagerReveal::path, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus->registerService(FileManagerReveal::service));
    FileManagerReveal reveal(openFolder, *bus);
    // The file manager is present here, so only the missing file, or the empty path after it, can
    // be the reason for refusing.
    EXPECT_FALSE(reveal.reveal(folder.filePath(QStringLiteral("gone.txt"))));
    EXPECT_FALSE(reveal.reveal(QString()));
    runEventLoopFor(100);
    EXPECT_TRUE(manager.shown.isEmpty());
    EXPECT_TRUE(openedFolders.isEmpty());
}

#include "FileManagerRevealTest.moc"
