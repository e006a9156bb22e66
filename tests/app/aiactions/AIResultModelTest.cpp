/*
 * Tests the model behind one AI result: its busy, error and result state while requests run, fail,
 * time out, are cancelled or are replaced. A scripted local server plays the service, with late or
 * missing answers where the timing matters, and its records tell whether the client closed a
 * connection. Most of the checks are about what must not happen afterwards, so they wait past the
 * moment when an outdated answer would arrive. The last test needs no request and looks at the
 * clip made from the result.
 */
#include "ai/AIInstruction.h"
#include "AITestSupport.h"
#include "aiactions/AIResultModel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace aitest;

namespace {

// The server is declared first, so its address is ready when the model is built, and the model
// goes away before the server does.
struct ModelRun {
    FakeChatServer server;
    // Held by pointer so that a test can destroy the model while its request is still out.
    std::unique_ptr<AIResultModel> model;
    QList<QPair<bool, QString>> states; // busy, error, as each change left them

    explicit ModelRun(const QJsonArray &script, const QString &title = AIInstruction::windowTitle(AIAction::summarize))
        : server(script)
    {
        model = std::make_unique<AIResultModel>(storedTextClip(QStringLiteral("原文 source text")), title,
                                                AIConfiguration{server.baseURL(), QStringLiteral("m"), QStringLiteral("k")},
                                                AIInstruction::instruction(AIAction::summarize, QString()));
        // Reads the model at the moment of the signal, so an entry shows whether busy and error
        // already fitted together when listeners were told. A missing error is noted as an empty
        // string.
        QObject::connect(model.get(), &AIResultModel::stateChanged, [this] {
            states.append({model->busy(), model->error().value_or(QString())});
        });
    }
    // True at once if no run was started, so call it after run().
    bool settled() { return FakeChatServer::waitFor([this] { return !model->busy(); }, 15000); }
    // Whether the service saw the client go away from its n-th request.
    bool closedByClient(int index)
    {
        return FakeChatServer::waitFor([&] {
            for (const QJsonObject &record : server.records())
                if (record.value(QLatin1String("closed")).toInt(-1) == index)
                    return true;
            return false;
        });
    }
};

} // namespace

// One model goes through a success and then a failure, which also shows that a second run starts
// clean.
TEST(AIResultModel, ARunGoesFromRunningToDoneOrFailed)
{
    ModelRun run({chat(QStringLiteral("  一句总结。\n")), status(500)});
    ASSERT_TRUE(run.server.isRunning());
    EXPECT_FALSE(run.model->busy());
    EXPECT_FALSE(run.model->error());

    run.model->run();
    // Checked with no wait in between: run() must be busy by the time it returns.
    EXPECT_TRUE(run.model->busy());
    EXPECT_TRUE(run.model->result().isEmpty());
    ASSERT_TRUE(run.settled());
    // The service sent blanks and a line break around the sentence; the model keeps the trimmed
    // reply.
    EXPECT_EQ(run.model->result(), QStringLiteral("一句总结。"));
    EXPECT_FALSE(run.model->error());

    // Retry: running again clears the reply, then fails with the status in the words.
    run.model->run();
    EXPECT_TRUE(run.model->result().isEmpty());
    ASSERT_TRUE(run.settled());
    EXPECT_EQ(run.model->error(), QStringLiteral("AI 请求失败（HTTP 500），请检查服务地址和模型。"));
    EXPECT_TRUE(run.model->result().isEmpty());
    // Two changes for each run, one into busy and one out of it. A repeated signal, or an error
    // left over when the second run starts, would break the comparison.
    EXPECT_EQ(run.states, (QList<QPair<bool, QString>>{{true, {}},
                                                       {false, {}},
                                                       {true, {}},
                                                       {false, QStringLiteral("AI 请求失败（HTTP 500），请检查服务地址和模型。")}}));
    // The clip's text went out as the user message, the instruction as the system's.
    ASSERT_EQ(run.server.requests().size(), 2);
    EXPECT_EQ(message(run.server.requests().first(), QStringLiteral("user")), QStringLiteral("原文 source text"));
}

TEST(AIResultModel, ACancelledOrReplacedRunNeverWritesLater)
{
    // The first answer comes late; the second at once.
    ModelRun run({chat(QStringLiteral("late"), 0.8), chat(QStringLiteral("fresh"))});
    ASSERT_TRUE(run.server.isRunning());

    // A text to lose: run() clears it, and the cancel below must not bring it back, as the empty
    // result at the end shows.
    run.model->setResult(QStringLiteral("kept"));
    run.model->run();
    // Cancelling before the request is out would leave the server no connection to see closed.
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return run.server.requests().size() == 1; }));
    run.model->cancel();
    EXPECT_FALSE(run.model->busy());
    EXPECT_EQ(run.model->error(), QStringLiteral("已取消"));
    // The request was aborted, and its answer, had it come, changes nothing.
    EXPECT_TRUE(run.closedByClient(0));
    // The late answer is due 0.8 seconds after the request, so 1.2 seconds go past it before the
    // state is checked again.
    FakeChatServer::waitFor([] { return false; }, 1200);
    EXPECT_EQ(run.model->error(), QStringLiteral("已取消"));
    EXPECT_TRUE(run.model->result().isEmpty());

    // Retry while a slow run is under way: only the newer run's reply is shown.
    ModelRun retry({chat(QStringLiteral("late"), 0.8), chat(QStringLiteral("fresh"))});
    retry.model->run();
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return retry.server.requests().size() == 1; }));
    // Started without a cancel: run() itself has to replace the run under way.
    retry.model->run();
    ASSERT_TRUE(retry.settled());
    EXPECT_EQ(retry.model->result(), QStringLiteral("fresh"));
    // "fresh" arrives first and "late" would be due after it. Waiting out the 0.8 seconds shows
    // that it does not overwrite the newer reply.
    FakeChatServer::waitFor([] { return false; }, 1200);
    EXPECT_EQ(retry.model->result(), QStringLiteral("fresh"));
    EXPECT_FALSE(retry.model->error());

    // A model dropped while its request is out leaves nothing running.
    ModelRun dropped({hang()});
    dropped.model->run();
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return dropped.server.requests().size() == 1; }));
    // Destroys the model in mid-request; the server must see the connection close although nobody
    // called cancel().
    dropped.model.reset();
    EXPECT_TRUE(dropped.closedByClient(0));
}

TEST(AIResultModel, ASilentServiceTimesOutOnAShortenedClock)
{
    ModelRun run({hang()});
    AIClient::Options options;
    // 200 ms replaces the normal limit so that the test is quick. The message still speaks of 90
    // seconds, since its wording does not follow this option.
    options.timeoutMilliseconds = 200;
    run.model->setCallOptions(options);
    run.model->run();
    ASSERT_TRUE(run.settled());
    EXPECT_EQ(run.model->error(), QStringLiteral("AI 服务超过 90 秒没有回应，请稍后重试或检查服务地址。"));
}

TEST(AIResultModel, TheResultClipCarriesTheRunAndTheEditedText)
{
    // Both kinds of title must give a source with a single "AI · " in front: the built-in
    // action's, and a custom one that comes without it.
    const struct {
        QString title;
        QString source;
    } cases[] = {
        {AIInstruction::windowTitle(AIAction::summarize), QStringLiteral("AI · 总结")},
        {QStringLiteral("提取要点"), QStringLiteral("AI · 提取要点")},
    };
    for (const auto &c : cases) {
        // An empty configuration is enough, as nothing is run: the text is set by hand, the way an
        // edit would change it.
        AIResultModel model(storedTextClip(QStringLiteral("t")), c.title, AIConfiguration{}, QString());
        model.setResult(QStringLiteral("\n edited reply \n"));
        const ClipItem clip = model.resultItem();
        EXPECT_EQ(clip.kind, ClipItem::Kind::text);
        // Edited text is kept exactly, blanks and line breaks included, unlike a reply from the
        // service, which is trimmed.
        EXPECT_EQ(clip.text, QStringLiteral("\n edited reply \n"));
        EXPECT_EQ(clip.source, c.source);
        EXPECT_EQ(clip.fingerprint, ClipItem::digest(QByteArrayLiteral("\n edited reply \n")));
        EXPECT_EQ(clip.fingerprint.toString().size(), 64);
        EXPECT_FALSE(clip.pinned);
        EXPECT_FALSE(clip.groupID() || clip.favorite() || clip.image() || clip.originalHTML);
        // Each call makes a clip with a new id, even when the text is the same.
        EXPECT_NE(model.resultItem().id, clip.id);
    }
}
