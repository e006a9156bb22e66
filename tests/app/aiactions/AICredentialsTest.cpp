/*
 * Checks how the AI key is saved, read and removed, first against a fake secret store and then,
 * when the environment asks for it, against the desktop's real keyring. Answers come through
 * callbacks tied to a context object, so small helpers wait for the callback and hand its outcome
 * back as an optional. The stored value is also looked up without going through the credentials,
 * so that a fault in saving cannot be hidden by reading. The keyring test ends with the key
 * stored, because another program reads it next.
 */
#include "aiactions/AICredentials.h"
#include "FakeChatServer.h"
#include "TestEnvironment.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/freedesktop/SecretServiceStore.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The store comes before the credentials that are built from it, so it also outlives them. The
// context lives as long as the rest, so answers are not dropped while a helper waits.
struct Keys {
    FakeSecretStore store;
    AICredentials credentials{store};
    QObject context;

    // Turns the callback into a return value. An empty optional means that no answer came within
    // two seconds, which is different from an answer with ok false.
    std::optional<AICredentials::ReadOutcome> read()
    {
        std::optional<AICredentials::ReadOutcome> answer;
        credentials.read(&context, [&answer](const AICredentials::ReadOutcome &outcome) { answer = outcome; });
        FakeChatServer::waitFor([&] { return answer.has_value(); }, 2000);
        return answer;
    }
    std::optional<AICredentials::SaveOutcome> save(const QString &key)
    {
        std::optional<AICredentials::SaveOutcome> answer;
        credentials.save(key, &context, [&answer](const AICredentials::SaveOutcome &outcome) { answer = outcome; });
        FakeChatServer::waitFor([&] { return answer.has_value(); }, 2000);
        return answer;
    }
    // Asks the fake directly, so it shows exactly what was written: a key trimmed only on reading
    // would be noticed here.
    std::optional<QString> stored() const { return store.stored(AICredentials::service, AICredentials::account); }
};

} // namespace

// Walks one store through its whole life: empty, first key, replaced key, removed key. Each step
// relies on the one before.
TEST(AICredentials, SavesTrimmedReplacesAndOnlyABlankKeyRemoves)
{
    Keys keys;
    // Nothing stored yet: no failure, an empty key.
    std::optional<AICredentials::ReadOutcome> read = keys.read();
    // Nothing stored is a normal state: ok is true and the key empty. A failed read also has an
    // empty key, so ok is what tells the two apart.
    ASSERT_TRUE(read && read->ok);
    EXPECT_TRUE(read->key.isEmpty());

    std::optional<AICredentials::SaveOutcome> saved = keys.save(QStringLiteral("  sk-first \n"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->saved, AICredentials::Saved::stored);
    EXPECT_EQ(saved->message, QStringLiteral("API Key 已保存到系统钥匙环。"));
    // "  sk-first \n" went in, so the blanks and the line break were removed before storing.
    EXPECT_EQ(keys.stored(), QStringLiteral("sk-first"));
    read = keys.read();
    EXPECT_EQ(read->key, QStringLiteral("sk-first"));

    saved = keys.save(QStringLiteral("sk-second"));
    EXPECT_EQ(saved->saved, AICredentials::Saved::stored);
    EXPECT_EQ(keys.stored(), QStringLiteral("sk-second"));

    // A blank key removes, and says so in its own words.
    saved = keys.save(QStringLiteral(" \n\t"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->saved, AICredentials::Saved::removed);
    EXPECT_EQ(saved->message, QStringLiteral("已删除保存的 API Key。"));
    // No entry at all, not an entry holding an empty string: the optional tells these apart.
    EXPECT_FALSE(keys.stored().has_value());
    EXPECT_TRUE(keys.read()->key.isEmpty());
}

TEST(AICredentials, AFailedSaveKeepsTheOldKeyAndSaysWhy)
{
    Keys keys;
    // The key that every failure below must leave in place.
    ASSERT_EQ(keys.save(QStringLiteral("sk-old"))->saved, AICredentials::Saved::stored);

    // The expected message is made of two parts: what did not happen, then the store's reason. An
    // empty key asks for removal, so the last case says that deleting failed, where the others say
    // that saving did.
    const struct {
        SecretStore::Failure failure;
        QString key;
        QString expected;
    } cases[] = {
        {SecretStore::Failure::denied, QStringLiteral("sk-new"),
         QStringLiteral("API Key 未能保存，原来的 Key 保持不变：密钥服务拒绝了访问：钥匙环已锁定或解锁被取消")},
        {SecretStore::Failure::noService, QStringLiteral("sk-new"),
         QStringLiteral("API Key 未能保存，原来的 Key 保持不变：未找到系统的密钥服务，密钥无法保存或读取；请安装并启动 GNOME 钥匙环（gnome-keyring）或 KWallet")},
        // In our words only: the service's own (English) text goes to the log.
        {SecretStore::Failure::other, QString(), QStringLiteral("API Key 未能删除：密钥服务没有完成请求，请确认钥匙环正在运行后重试")},
    };
    for (const auto &c : cases) {
        // Armed again for each case, right before the call that is to fail.
        keys.store.failNext(c.failure);
        const std::optional<AICredentials::SaveOutcome> saved = keys.save(c.key);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->saved, AICredentials::Saved::failed);
        EXPECT_EQ(saved->message, c.expected);
        // Holds for the failed removal too: the old key is still there after all three cases.
        EXPECT_EQ(keys.stored(), QStringLiteral("sk-old"));
    }

    // Reading fails with the store's reason.
    keys.store.failNext(SecretStore::Failure::denied);
    const std::optional<AICredentials::ReadOutcome> read = keys.read();
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->ok);
    EXPECT_EQ(read->message, QStringLiteral("无法读取 AI 密钥：密钥服务拒绝了访问：钥匙环已锁定或解锁被取消"));
    EXPECT_TRUE(read->key.isEmpty());
}

// The context guards callers that go away, such as a closed window: an answer must not reach a
// callback whose context has been destroyed.
TEST(AICredentials, AnAnswerForAContextThatIsGoneIsDropped)
{
    FakeSecretStore store;
    AICredentials credentials(store);
    bool answered = false;
    {
        // Destroyed at the end of the block, after both calls were made but before the wait below
        // gives their answers a chance to arrive.
        QObject gone;
        credentials.read(&gone, [&answered](const AICredentials::ReadOutcome &) { answered = true; });
        credentials.save(QStringLiteral("sk"), &gone, [&answered](const AICredentials::SaveOutcome &) { answered = true; });
    }
    // Lets 100 ms pass. Without it the check would succeed merely because no answer had had time
    // to come.
    FakeChatServer::waitFor([] { return false; }, 100);
    EXPECT_FALSE(answered);
}

// The key in the desktop's real keyring: run by tests/e2e/ai_actions_test.py on a session
// bus of its own with gnome-keyring unlocked; it leaves VASTEL_AI_TEST_KEY stored there
// for the program that runs next. Skipped in the plain test run.
TEST(AICredentialsKeyring, SavesIntoTheDesktopsKeyringWhereOtherProgramsFindIt)
{
    if (qEnvironmentVariable("VASTEL_SECRET_SERVICE") != QLatin1String("keyring"))
        VASTEL_LEAVE_TO("tests/e2e/ai_actions_test.py");
    const QString key = qEnvironmentVariable("VASTEL_AI_TEST_KEY");
    // Stops here without a key: an empty one would ask for removal, and the lookups below would
    // have nothing to compare.
    ASSERT_FALSE(key.isEmpty());
    // Reads the key from a separate process, by the server and user attributes that another
    // program would search with. A non-zero exit counts as not found. The output is compared
    // untrimmed, so stray blanks in the stored key would show.
    const auto lookup = [] {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"), AICredentials::service,
                                                   QStringLiteral("user"), AICredentials::account});
        tool.waitForFinished(20000);
        return tool.exitCode() == 0 ? std::optional<QString>(QString::fromUtf8(tool.readAllStandardOutput())) : std::nullopt;
    };
    SecretServiceStore store;
    AICredentials credentials(store);
    QObject context;
    // The same wait as Keys::save, but with 20 seconds, since a real service answers here.
    const auto save = [&](const QString &value) {
        std::optional<AICredentials::SaveOutcome> answer;
        credentials.save(value, &context, [&answer](const AICredentials::SaveOutcome &outcome) { answer = outcome; });
        FakeChatServer::waitFor([&] { return answer.has_value(); }, 20000);
        return answer;
    };

    ASSERT_EQ(save(QStringLiteral("sk-old"))->saved, AICredentials::Saved::stored);
    EXPECT_EQ(lookup(), QStringLiteral("sk-old"));
    // Replaced in place, trimmed.
    const std::optional<AICredentials::SaveOutcome> saved = save(QStringLiteral("  ") + key + QStringLiteral("\n"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->saved, AICredentials::Saved::stored) << saved->message.toStdString();
    EXPECT_EQ(lookup(), key);
    // Reading through the credentials as well shows that both ways find the same entry.
    std::optional<AICredentials::ReadOutcome> read;
    credentials.read(&context, [&read](const AICredentials::ReadOutcome &outcome) { read = outcome; });
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return read.has_value(); }, 20000));
    EXPECT_TRUE(read->ok);
    EXPECT_EQ(read->key, key);

    // A blank key removes it; then the key is stored again for the program.
    EXPECT_EQ(save(QStringLiteral(" "))->saved, AICredentials::Saved::removed);
    EXPECT_FALSE(lookup().has_value());
    // Has to remain the last change to the keyring: ending on the removal would leave the next
    // program without a key.
    EXPECT_EQ(save(key)->saved, AICredentials::Saved::stored);
    EXPECT_EQ(lookup(), key);
}
