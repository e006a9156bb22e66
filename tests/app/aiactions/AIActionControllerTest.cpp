/*
 * Drives the AI action controller from a clip to a result window against a scripted local chat
 * server. A request either ends in a notice, with no window and nothing sent, or opens a window
 * whose model runs the request. The key is read asynchronously before the window appears, so the
 * tests wait for a window or notice first and for an idle model after that. The server takes its
 * script entries in request order, and its records show which connections the client dropped.
 */
#include "aiactions/AIActionController.h"
#include "AITestSupport.h"
#include "ai/AIInstruction.h"
#include "aiactions/AIResultView.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace aitest;

namespace {

// The Fixture base supplies the clipboard, secrets, preferences and notices. As a base it is built
// before the controller that uses them and destroyed after it.
struct Controller : Fixture {
    FakeChatServer server;
    AIActionController controller{clipboard, secrets, nullptr};

    explicit Controller(const QJsonArray &script) : server(script) {}

    // Waits until the controller has either opened a window or said why not.
    bool answered(qsizetype notices = 1)
    {
        // The parameter hides the member of the same name, hence this->. Old notices count too, so
        // clear them before waiting for a new one.
        return FakeChatServer::waitFor([&] { return controller.window() || this->notices.size() >= notices; });
    }
    // The model is missing until the key has been read and the window opened, so it is tested
    // before busy(). After an earlier run this is true at once, until the new window replaces the
    // old one.
    bool done() { return FakeChatServer::waitFor([&] { return controller.model() && !controller.model()->busy(); }); }
};

} // namespace

// Every precondition that fails must give its own notice, open no window and leave the server
// without a request.
TEST(AIActionController, PreconditionsGiveANoticeAndOpenNothing)
{
    Controller c({chat(QStringLiteral("never"))});
    ASSERT_TRUE(c.server.isRunning());
    const ClipItem clip = storedTextClip(QStringLiteral("一段文字"));
    const QString aiOff = QStringLiteral("请先在设置的 AI 页面启用并配置 AI。");

    // AI switched off.
    c.controller.show(clip, AIAction::summarize);
    ASSERT_TRUE(c.answered());
    EXPECT_EQ(c.noticeTexts(), QStringList{aiOff});

    c.configure(c.server);
    // Each arrange spoils one thing in a setup that otherwise works, so the notice can be put down
    // to that. The long text is its own clip: 200,000 one-byte characters, well over the 128 KB
    // limit.
    const struct {
        const char *what;
        std::function<void()> arrange;
        AIAction action;
        ClipItem clip;
        QString notice;
    } cases[] = {
        {"no target language", [&] { c.preferences.setAiTranslationLanguage(QStringLiteral("  ")); },
         AIAction::translate, clip, QStringLiteral("请先填写翻译目标语言。")},
        {"plain http to another computer", [&] { c.preferences.setAiBaseURL(QStringLiteral("http://example.com/v1")); },
         AIAction::summarize, clip, QStringLiteral("请输入 HTTPS 服务地址；本地服务可使用 http://localhost 或 http://127.0.0.1。")},
        {"no model", [&] { c.preferences.setAiModel(QStringLiteral(" ")); }, AIAction::polish, clip,
         QStringLiteral("请填写模型名称。")},
        {"200,000 bytes of text", [] {}, AIAction::summarize, storedTextClip(QString(200'000, u'a')),
         QStringLiteral("文本超过 128 KB，请分段处理。")},
        {"a locked keyring", [&] { c.secrets.failNext(SecretStore::Failure::denied); }, AIAction::summarize, clip,
         QStringLiteral("无法读取 AI 密钥：密钥服务拒绝了访问：钥匙环已锁定或解锁被取消")},
    };
    for (const auto &testCase : cases) {
        // The order matters: configure and the language restore a working setup, then arrange
        // breaks it. The other way round, the defect could be repaired before show() runs.
        c.configure(c.server);
        c.preferences.setAiTranslationLanguage(QStringLiteral("自动"));
        testCase.arrange();
        // A notice left from the previous case would make answered() return before this one has
        // been decided.
        c.notices.clear();
        c.controller.show(testCase.clip, testCase.action);
        ASSERT_TRUE(c.answered()) << testCase.what;
        EXPECT_EQ(c.noticeTexts(), QStringList{testCase.notice}) << testCase.what;
        EXPECT_TRUE(c.notices.first().second) << testCase.what;
        EXPECT_EQ(c.controller.window(), nullptr) << testCase.what;
    }
    // Checked once after all the cases: the scripted reply was not used by any of them.
    EXPECT_TRUE(c.server.requests().isEmpty());
}

TEST(AIActionController, ARunOpensTheWindowWithTheServicesReply)
{
    Controller c({chat(QStringLiteral("日本語の訳文")), status(401)});
    // Stored with blanks and a line break around it; the Authorization header below must carry the
    // trimmed key.
    c.configure(c.server, QStringLiteral("  sk-from-keyring \n"));
    c.preferences.setAiTranslationLanguage(QStringLiteral("日本語"));
    const ClipItem clip = storedTextClip(QStringLiteral("需要翻译的文字"));
    c.controller.show(clip, AIAction::translate);
    ASSERT_TRUE(c.answered());
    ASSERT_NE(c.controller.window(), nullptr);
    EXPECT_TRUE(c.controller.window()->isVisible());
    EXPECT_EQ(c.controller.window()->windowTitle(), QStringLiteral("AI · 翻译"));
    EXPECT_EQ(c.controller.window()->header()->text(), clip.title());
    ASSERT_TRUE(c.done());
    EXPECT_EQ(c.controller.model()->result(), QStringLiteral("日本語の訳文"));
    EXPECT_TRUE(c.notices.isEmpty());

    const QJsonObject request = c.server.requests().first();
    EXPECT_EQ(FakeChatServer::header(request, QStringLiteral("Authorization")), QStringLiteral("Bearer sk-from-keyring"));
    // The expected text comes from the same AIInstruction call, so this checks that the action and
    // target language are passed on, not the wording.
    EXPECT_EQ(message(request, QStringLiteral("system")), AIInstruction::instruction(AIAction::translate, QStringLiteral("日本語")));
    EXPECT_EQ(message(request, QStringLiteral("user")), QStringLiteral("需要翻译的文字"));

    // An empty key is not refused beforehand: no Authorization header, and the
    // service's refusal shows in the window.
    c.storeKey(QString());
    c.controller.present(clip, QStringLiteral("提取要点"), AIInstruction::templateInstruction(QStringLiteral("提取要点。")));
    // done() alone would pass at once on the first run's idle model. The second request shows that
    // the new run has really started.
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return c.server.requests().size() == 2 && c.done(); }));
    EXPECT_TRUE(FakeChatServer::header(c.server.requests()[1], QStringLiteral("Authorization")).isEmpty());
    EXPECT_EQ(c.controller.window()->windowTitle(), QStringLiteral("提取要点"));
    EXPECT_EQ(c.controller.model()->error(), QStringLiteral("认证失败，请检查 API Key 和访问权限（401）。"));
}

// Covers the ways a run is superseded: by another run in progress, by closing its window, and by a
// second call made before the first has opened anything.
TEST(AIActionController, ANewRunOrClosingTheWindowEndsTheOldRun)
{
    Controller c({hang(), chat(QStringLiteral("second")), hang()});
    c.configure(c.server);
    c.controller.show(storedTextClip(QStringLiteral("first text")), AIAction::summarize);
    // The request must have reached the server before it is replaced, or there would be no
    // connection for the server to see closed.
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return c.server.requests().size() == 1; }));
    // A QPointer turns null when the window is deleted, so it can be checked afterwards without
    // touching a dead object.
    const QPointer<AIResultView> first = c.controller.window();
    ASSERT_TRUE(first);

    // A second run closes the first window; its request is aborted.
    c.controller.show(storedTextClip(QStringLiteral("second text")), AIAction::polish);
    // The first run hangs and stays busy, so an idle model here can only be the second run's.
    ASSERT_TRUE(c.done());
    EXPECT_NE(c.controller.window(), first.data());
    EXPECT_TRUE(FakeChatServer::waitFor([&] { return first.isNull(); })) << "the first window is gone";
    EXPECT_EQ(c.controller.model()->result(), QStringLiteral("second"));
    // The -1 is needed because toInt() gives 0 for a missing value: records without "closed" would
    // otherwise match request 0.
    auto closed = [&](int index) {
        return FakeChatServer::waitFor([&] {
            for (const QJsonObject &record : c.server.records())
                if (record.value(QLatin1String("closed")).toInt(-1) == index)
                    return true;
            return false;
        });
    };
    EXPECT_TRUE(closed(0));

    // Closing the window while busy leaves nothing running.
    c.controller.show(storedTextClip(QStringLiteral("third text")), AIAction::summarize);
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return c.server.requests().size() == 3; }));
    c.controller.window()->close();
    EXPECT_EQ(c.controller.window(), nullptr);
    // Requests are counted from 0, so 2 is the third one, the second hang() in the script.
    EXPECT_TRUE(closed(2));

    // Two runs asked for at once (the key is read for each): only the later opens.
    Controller twice({chat(QStringLiteral("{user}"))});
    // The scripted {user} comes back as the user's text, so the result tells which of the two
    // clips was sent.
    twice.configure(twice.server);
    twice.controller.show(storedTextClip(QStringLiteral("older")), AIAction::summarize);
    twice.controller.show(storedTextClip(QStringLiteral("newer")), AIAction::summarize);
    ASSERT_TRUE(twice.done());
    // The condition is never true, so this just lets 300 ms pass, time for the older run to show
    // up if it were still alive.
    FakeChatServer::waitFor([] { return false; }, 300);
    ASSERT_EQ(twice.server.requests().size(), 1);
    EXPECT_EQ(twice.controller.model()->result(), QStringLiteral("newer"));
}
