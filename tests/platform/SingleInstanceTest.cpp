#include "PlatformTestSupport.h"
#include "platform/SingleInstance.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

// This test process is the running instance; the real program started a second time
// is the other launch.
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_runtime = TestEnvironment::home() + QStringLiteral("/runtime-") + QString::number(++s_counter);
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    }

    // Starts the program as a second launch and waits for it to end, keeping our
    // event loop turning so that this instance can answer.
    int launchSecond(const QStringList &arguments)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(qEnvironmentVariable("VASTEL_BIN"), arguments);
        if (!second.waitForStarted(5000))
            return -1;
        if (!waitUntil([&] { return second.state() == QProcess::NotRunning; }, 10000))
            return -2;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -3;
    }

    QString m_runtime;
    static inline int s_counter = 0;
};

} // namespace

TEST_F(SingleInstanceTest, SecondLaunchActivatesTheRunningInstanceAndEnds)
{
    ASSERT_FALSE(qEnvironmentVariable("VASTEL_BIN").isEmpty());
    SingleInstance instance;
    ASSERT_EQ(instance.start(SingleInstance::Request::activate), SingleInstance::Outcome::primary);
    int activations = 0;
    int historyRequests = 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, [&] { ++activations; });
    QObject::connect(&instance, &SingleInstance::showHistoryRequested, [&] { ++historyRequests; });

    EXPECT_EQ(launchSecond({}), 0);
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
    EXPECT_EQ(launchSecond({QStringLiteral("--show-history")}), 0);
    EXPECT_TRUE(waitUntil([&] { return historyRequests == 1; }));
    EXPECT_EQ(activations, 1);

    // A settings page goes over to the running instance: alone, after the history, and
    // a name that is not a plain short one as no page at all.
    QStringList pages;
    QObject::connect(&instance, &SingleInstance::showSettingsRequested, [&](const QString &page) { pages << page; });
    const struct {
        QStringList arguments;
        QString page;
        int history;
    } settings[] = {
        {{QStringLiteral("--show-settings=ai")}, QStringLiteral("ai"), 1},
        {{QStringLiteral("--show-settings"), QStringLiteral("sync")}, QStringLiteral("sync"), 1},
        {{QStringLiteral("--show-history"), QStringLiteral("--show-settings=about")}, QStringLiteral("about"), 2},
        {{QStringLiteral("--show-settings=../../etc/passwd")}, QString(), 2},
        {{QStringLiteral("--show-settings=") + QString(40, u'a')}, QString(), 2},
    };
    for (const auto &c : settings) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        pages.clear();
        EXPECT_EQ(launchSecond(c.arguments), 0);
        EXPECT_TRUE(waitUntil([&] { return pages.size() == 1; }));
        EXPECT_EQ(pages.value(0), c.page);
        EXPECT_EQ(historyRequests, c.history);
    }
    EXPECT_EQ(activations, 1);

    // Only the owner may reach the socket.
    EXPECT_EQ(QFileInfo(instance.socketPath().section(u'/', 0, -2)).permissions() & 0x0077, 0);
}

TEST_F(SingleInstanceTest, ForeignMessagesAreIgnored)
{
    SingleInstance instance;
    ASSERT_EQ(instance.start(SingleInstance::Request::activate), SingleInstance::Outcome::primary);
    int requests = 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, [&] { ++requests; });
    QObject::connect(&instance, &SingleInstance::showHistoryRequested, [&] { ++requests; });

    QObject::connect(&instance, &SingleInstance::showSettingsRequested, [&] { ++requests; });

    for (const QByteArray &message : {QByteArrayLiteral("hello\n"), QByteArrayLiteral("vastel:activate now\n"),
                                      QByteArrayLiteral("VASTEL:ACTIVATE\n"), QByteArray(4096, 'x'),
                                      QByteArrayLiteral("vastel:show-settings=../../etc\n"),
                                      QByteArrayLiteral("vastel:show-settings=General\n"),
                                      QByteArrayLiteral("vastel:show-settings=ai\nvastel:activate\n"),
                                      QByteArray(QByteArrayLiteral("vastel:show-settings=") + QByteArray(33, 'a') + '\n')}) {
        QLocalSocket socket;
        socket.connectToServer(instance.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        socket.flush();
        // The instance drops the connection without answering.
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 4000))
            << message.left(30).toStdString();
        EXPECT_TRUE(socket.readAll().isEmpty());
    }
    EXPECT_EQ(requests, 0);

    // Still answering its own message afterwards.
    QLocalSocket socket;
    socket.connectToServer(instance.socketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(SingleInstance::messageFor(SingleInstance::Request::activate));
    EXPECT_TRUE(waitUntil([&] { return requests == 1 && socket.bytesAvailable() > 0; }));
    EXPECT_EQ(socket.readAll(), QByteArrayLiteral("ok\n"));
}

TEST_F(SingleInstanceTest, LockOfACrashedInstanceIsTakenOver)
{
    const QString folder = SingleInstance::defaultFolder();
    QDir().mkpath(folder);
    // A lock left behind by a process that no longer exists, and its socket file.
    QFile lock(folder + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("2147483000\nvastel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile stale(folder + QStringLiteral("/instance"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance instance;
    EXPECT_EQ(instance.start(SingleInstance::Request::activate), SingleInstance::Outcome::primary);
    EXPECT_FALSE(instance.otherIsRunning());
}

TEST_F(SingleInstanceTest, ALaunchWhileTheInstanceIsEndingWaitsUntilItHasGoneThenStarts)
{
    ASSERT_FALSE(qEnvironmentVariable("VASTEL_BIN").isEmpty());
    // This process ends as the program does: it stops answering, its instance object
    // goes, and the lock is held until the very end.
    auto instance = std::make_unique<SingleInstance>();
    ASSERT_EQ(instance->start(SingleInstance::Request::activate), SingleInstance::Outcome::primary);
    const QString socket = instance->socketPath();
    std::unique_ptr<QLockFile> lock = instance->takeLock();
    ASSERT_TRUE(lock && lock->isLocked());
    instance->stopListening();
    instance.reset();
    EXPECT_FALSE(QFileInfo::exists(socket));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(qEnvironmentVariable("VASTEL_BIN"));
    ASSERT_TRUE(second.waitForStarted(5000));
    // While the lock is held the launch neither ends nor becomes the instance.
    runEventLoopFor(2000);
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(socket));

    // This process has gone: the launch takes its place and answers the next one.
    lock.reset();
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(socket) || second.state() != QProcess::Running; }, 15000));
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(launchSecond({}), 0);
    second.terminate();
    EXPECT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

TEST_F(SingleInstanceTest, ARelaunchWaitsForTheRunningInstanceToEndInsteadOfHandingItsRequestOver)
{
    ASSERT_FALSE(qEnvironmentVariable("VASTEL_BIN").isEmpty());
    // This process is the instance that is about to quit for its relaunch.
    auto instance = std::make_unique<SingleInstance>();
    ASSERT_EQ(instance->start(SingleInstance::Request::activate), SingleInstance::Outcome::primary);
    int requests = 0;
    QObject::connect(instance.get(), &SingleInstance::activationRequested, [&] { ++requests; });
    QObject::connect(instance.get(), &SingleInstance::showHistoryRequested, [&] { ++requests; });
    const QString socket = instance->socketPath();

    QProcess relaunched;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    relaunched.setProcessEnvironment(env);
    relaunched.setProcessChannelMode(QProcess::ForwardedChannels);
    relaunched.start(qEnvironmentVariable("VASTEL_BIN"), {QStringLiteral("--relaunch")});
    ASSERT_TRUE(relaunched.waitForStarted(5000));
    // While this one still answers, the relaunch neither hands over (and ends) nor starts,
    // also through an end slower than a second launch would wait for (saving a large
    // history on a loaded machine).
    runEventLoopFor(SingleInstance::waitMilliseconds + 1500);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(relaunched.state(), QProcess::Running);

    // This one quits: the relaunch takes its place.
    std::unique_ptr<QLockFile> lock = instance->takeLock();
    instance->stopListening();
    instance.reset();
    lock.reset();
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(socket) || relaunched.state() != QProcess::Running; }, 15000));
    EXPECT_EQ(relaunched.state(), QProcess::Running);
    EXPECT_EQ(launchSecond({}), 0);
    relaunched.terminate();
    EXPECT_TRUE(relaunched.waitForFinished(20000));
    EXPECT_EQ(relaunched.exitCode(), 0);
}
