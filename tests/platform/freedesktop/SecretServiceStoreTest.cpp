// Secrets in a real Secret Service: gnome-keyring on a session bus of the test's own, read
// back with secret-tool as any other program of the desktop would. Run by
// tests/e2e/secret_service_test.sh, which starts the bus and the keyring (or a bus with
// no secret service at all, or no bus); in the plain test run the tests skip.
#include "platform/freedesktop/SecretServiceStore.h"
#include "PlatformTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

const QString service = QStringLiteral("app.vastel.clipboard.test");
const QString account = QStringLiteral("api-key");

std::optional<SecretStore::Outcome> call(const std::function<void(QObject *, SecretStore::Done)> &start)
{
    QObject context;
    std::optional<SecretStore::Outcome> answer;
    start(&context, [&answer](const SecretStore::Outcome &outcome) { answer = outcome; });
    waitUntil([&] { return answer.has_value(); }, 20000);
    return answer;
}

// What another program of the desktop finds under the attributes QtKeychain uses.
std::optional<QString> lookedUp()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), account});
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// A read (`write` none) or a write of `write` (empty: a deletion), and its answer.
std::optional<SecretStore::Outcome> readOrWrite(SecretServiceStore &store, const std::optional<QString> &write)
{
    return call([&](QObject *context, SecretStore::Done done) {
        if (write)
            store.write(service, account, *write, context, done);
        else
            store.read(service, account, context, done);
    });
}

const QString secrets = QStringLiteral("org.freedesktop.secrets");

QDBusMessage callService(const QString &method, const QList<QVariant> &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secrets, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
}

// The keyring daemon ends and starts again, unlocked with the test's password, as after a
// crash or a new login: what was stored is there, and secret-tool reads it at once.
void restartKeyring()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> pid = bus->servicePid(secrets);
    ASSERT_TRUE(pid.isValid()) << pid.error().message().toStdString();
    ASSERT_EQ(::kill(pid_t(pid.value()), SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return ::kill(pid_t(pid.value()), 0) != 0; }, 20000));
    // In the keyring's own home folder (this process has a temporary one of its own).
    const QString home = qEnvironmentVariable("VASTEL_KEYRING_HOME");
    ASSERT_FALSE(home.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    QProcess daemon;
    daemon.setProcessEnvironment(environment);
    daemon.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    ASSERT_TRUE(daemon.waitForStarted(20000));
    daemon.write(qgetenv("VASTEL_KEYRING_PASSWORD"));
    daemon.closeWriteChannel();
    ASSERT_TRUE(daemon.waitForFinished(20000));
    ASSERT_TRUE(waitUntil([&] { return bus->isServiceRegistered(secrets).value(); }, 20000));
}

// Locks the login keyring, as the screen lock or the user's "lock" does. Unlocking it
// again asks the user; here no prompt can come up (no display), so every unlock is
// dismissed.
void lockKeyring()
{
    const QDBusMessage reply = callService(QStringLiteral("Lock"),
        {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))})});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// The items of ours the service holds locked.
int lockedItems()
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QDBusMessage reply = callService(QStringLiteral("SearchItems"),
        {QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("server"), service}, {QStringLiteral("user"), account}})});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).size());
}

// Processes of the desktop's bus and keyring started for this test's home folder, that
// is by this process: none may stay.
QStringList busesStartedHere()
{
    QStringList found;
    const QByteArray home = "HOME=" + QDir::homePath().toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile name(QStringLiteral("/proc/%1/comm").arg(entry));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!name.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = name.readAll().trimmed();
        if (command != "dbus-daemon" && command != "dbus-launch" && !command.startsWith("gnome-keyring"))
            continue;
        if (environment.readAll().split('\0').contains(home)) {
            found << QStringLiteral("%1 %2").arg(pid).arg(QString::fromUtf8(command));
            ::kill(pid_t(pid), SIGTERM); // ours: started by this test through the store
        }
    }
    return found;
}

} // namespace

#define REQUIRE_SECRET_SERVICE(mode)                                                  \
    do {                                                                              \
        if (qEnvironmentVariable("VASTEL_SECRET_SERVICE") != QLatin1String(mode))     \
            VASTEL_LEAVE_TO("tests/e2e/secret_service_test.sh");                       \
    } while (false)

TEST(SecretServiceStore, StoresReplacesReadsAndDeletesInTheDesktopsKeyring)
{
    // Also on the bus of systemd's user session, found at $XDG_RUNTIME_DIR/bus without
    // DBUS_SESSION_BUS_ADDRESS.
    if (qEnvironmentVariable("VASTEL_SECRET_SERVICE") != QLatin1String("runtime-bus"))
        REQUIRE_SECRET_SERVICE("keyring");
    SecretServiceStore store;
    // Never stored: no failure, nothing read.
    std::optional<SecretStore::Outcome> outcome = call([&](QObject *c, auto done) { store.read(service, account, c, done); });
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ok()) << SecretStore::describe(*outcome).toStdString();
    EXPECT_TRUE(outcome->value.isEmpty());

    for (const QString &value : {QStringLiteral("sk-first 密钥"), QStringLiteral("sk-second")}) {
        outcome = call([&](QObject *c, auto done) { store.write(service, account, value, c, done); });
        ASSERT_TRUE(outcome && outcome->ok()) << (outcome ? SecretStore::describe(*outcome).toStdString() : "no answer");
        EXPECT_EQ(lookedUp(), value);
        outcome = call([&](QObject *c, auto done) { store.read(service, account, c, done); });
        ASSERT_TRUE(outcome && outcome->ok());
        EXPECT_EQ(outcome->value, value);
    }

    // An empty value deletes; deleting again is no failure either.
    for (int round = 0; round < 2; ++round) {
        outcome = call([&](QObject *c, auto done) { store.write(service, account, QString(), c, done); });
        ASSERT_TRUE(outcome && outcome->ok()) << round;
        EXPECT_FALSE(lookedUp().has_value());
    }
    outcome = call([&](QObject *c, auto done) { store.read(service, account, c, done); });
    ASSERT_TRUE(outcome && outcome->ok());
    EXPECT_TRUE(outcome->value.isEmpty());
}

TEST(SecretServiceStore, AnAnswerForAContextThatIsGoneIsDropped)
{
    REQUIRE_SECRET_SERVICE("keyring");
    SecretServiceStore store;
    bool answered = false;
    {
        QObject gone;
        store.read(service, account, &gone, [&answered](const SecretStore::Outcome &) { answered = true; });
    }
    runEventLoopFor(1000);
    EXPECT_FALSE(answered);
}

TEST(SecretServiceStore, ReadsAndWritesAgainOnceTheServiceHasRestarted)
{
    REQUIRE_SECRET_SERVICE("keyring");
    SecretServiceStore store;
    std::optional<SecretStore::Outcome> outcome = readOrWrite(store, QStringLiteral("sk-before"));
    ASSERT_TRUE(outcome && outcome->ok());
    outcome = readOrWrite(store, std::nullopt);
    ASSERT_TRUE(outcome && outcome->ok());

    // After each restart, the first call of each kind: the connection this process held
    // to the service (and its session there) went with the old daemon.
    const struct {
        const char *what;
        std::optional<QString> write; // none for a read
        QString expected;
    } cases[] = {
        {"a read", std::nullopt, QStringLiteral("sk-before")},
        {"a write", QStringLiteral("sk-after"), QStringLiteral("sk-after")},
        {"a deletion", QString(), QString()},
    };
    for (const auto &c : cases) {
        restartKeyring();
        if (HasFatalFailure())
            return;
        outcome = readOrWrite(store, c.write);
        ASSERT_TRUE(outcome) << c.what;
        EXPECT_EQ(outcome->failure, SecretStore::Failure::none) << c.what << ": " << SecretStore::describe(*outcome).toStdString();
        if (!c.write) {
            EXPECT_EQ(outcome->value, c.expected);
        }
        EXPECT_EQ(lookedUp().value_or(QString()), c.expected) << c.what;
    }
}

TEST(SecretServiceStore, AKeyInALockedKeyringWhoseUnlockIsDismissedIsDeniedNotMissing)
{
    REQUIRE_SECRET_SERVICE("keyring");
    SecretServiceStore store;
    std::optional<SecretStore::Outcome> outcome = readOrWrite(store, QStringLiteral("sk-locked"));
    ASSERT_TRUE(outcome && outcome->ok());
    lockKeyring();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(lockedItems(), 1);

    const struct {
        const char *what;
        std::optional<QString> write; // none for a read
    } cases[] = {
        {"a read", std::nullopt},
        {"a write", QStringLiteral("sk-other")},
        {"a deletion", QString()},
    };
    for (const auto &c : cases) {
        outcome = readOrWrite(store, c.write);
        ASSERT_TRUE(outcome) << c.what;
        EXPECT_EQ(outcome->failure, SecretStore::Failure::denied) << c.what;
        EXPECT_TRUE(outcome->value.isEmpty());
        EXPECT_EQ(SecretStore::describe(*outcome), QStringLiteral("密钥服务拒绝了访问：钥匙环已锁定或解锁被取消"));
        EXPECT_EQ(lockedItems(), 1) << c.what;
    }

    // Unlocked again, the key is what it was.
    restartKeyring();
    if (HasFatalFailure())
        return;
    outcome = readOrWrite(store, std::nullopt);
    ASSERT_TRUE(outcome && outcome->ok());
    EXPECT_EQ(outcome->value, QStringLiteral("sk-locked"));
    outcome = readOrWrite(store, QString());
    EXPECT_TRUE(outcome && outcome->ok());
}

TEST(SecretServiceStore, WithoutASessionBusNoneIsStartedAndTheFailureSaysSo)
{
    REQUIRE_SECRET_SERVICE("nobus");
    // An X display is there, through which the D-Bus libraries would start a bus.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    SecretServiceStore store;
    for (const std::optional<QString> &write : {std::optional<QString>(), std::optional<QString>(QStringLiteral("sk-secret")),
                                                std::optional<QString>(QString())}) {
        const std::optional<SecretStore::Outcome> outcome = readOrWrite(store, write);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->failure, SecretStore::Failure::noService);
        EXPECT_EQ(SecretStore::describe(*outcome), QStringLiteral("未找到系统的密钥服务，密钥无法保存或读取；请安装并启动 GNOME 钥匙环（gnome-keyring）或 KWallet"));
    }
    runEventLoopFor(500);
    EXPECT_EQ(busesStartedHere(), QStringList());
}

TEST(SecretServiceStore, WithoutASecretServiceNothingIsWrittenAndTheFailureSaysSo)
{
    REQUIRE_SECRET_SERVICE("none");
    SecretServiceStore store;
    for (const QString &value : {QStringLiteral("sk-secret"), QString()}) {
        const std::optional<SecretStore::Outcome> outcome
            = call([&](QObject *c, auto done) { store.write(service, account, value, c, done); });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->failure, SecretStore::Failure::noService);
        EXPECT_FALSE(SecretStore::describe(*outcome).isEmpty());
    }
    const std::optional<SecretStore::Outcome> outcome = call([&](QObject *c, auto done) { store.read(service, account, c, done); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure, SecretStore::Failure::noService);
    // No plain-text fallback anywhere under the home folder.
    QProcess find;
    find.start(QStringLiteral("grep"), {QStringLiteral("-rl"), QStringLiteral("sk-secret"), QDir::homePath()});
    find.waitForFinished(20000);
    EXPECT_TRUE(find.readAllStandardOutput().isEmpty());
}
