// Secrets in a real Secret Service: gnome-keyring on a session bus of the test's own, read
// back with secret-tool as any other program of the desktop would. Run by
// tests/e2e/secret_service_test.sh, which starts the bus and the keyring (or a bus with
// no secret service at all); in the plain test run the tests skip.
#include "platform/x11/SecretServiceStore.h"
#include "PlatformTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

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

} // namespace

#define REQUIRE_SECRET_SERVICE(mode)                                                  \
    do {                                                                              \
        if (qEnvironmentVariable("VASTEL_SECRET_SERVICE") != QLatin1String(mode))     \
            GTEST_SKIP() << "run by tests/e2e/secret_service_test.sh";                 \
    } while (false)

namespace {

} // namespace

TEST(SecretServiceStore, StoresReplacesReadsAndDeletesInTheDesktopsKeyring)
{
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
