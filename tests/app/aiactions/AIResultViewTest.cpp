#include "ai/AIInstruction.h"
#include "AITestSupport.h"
#include "PlatformTestSupport.h"
#include "aiactions/AIResultView.h"
#include "appearance/SystemColor.h"
#include "desktop/UnsavedEdits.h"
#include "views/LongLineTextEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace aitest;

namespace {

struct Window : Fixture {
    FakeChatServer server;
    AIResultModel model;
    AIResultView view;

    explicit Window(const QJsonArray &script, const QString &title = AIInstruction::windowTitle(AIAction::summarize))
        : server(script)
        , model(storedTextClip(QStringLiteral("会议纪要：第一季度收入增长 12%")), title,
                AIConfiguration{server.baseURL(), QStringLiteral("m"), QStringLiteral("k")}, QStringLiteral("i"))
        , view(model, clipboard)
    {
        view.show();
    }
    bool settled() { return FakeChatServer::waitFor([&] { return !model.busy(); }); }
    QString run() const { return view.runButton()->text(); }
    bool canSave() const { return view.saveButton()->isEnabled(); }
    bool canCopy() const { return view.copyButton()->isEnabled(); }
};

} // namespace

TEST(AIResultView, ButtonsFollowTheRun)
{
    Window w({hang(), status(500), chat(QStringLiteral("  \n\n  ")), chat(QStringLiteral("要点：收入增长。"))});
    ASSERT_TRUE(w.server.isRunning());
    EXPECT_EQ(w.view.header()->text(), QStringLiteral("会议纪要：第一季度收入增长 12%"));

    // While the request is under way: progress, Cancel, no Save or Copy.
    w.model.run();
    EXPECT_EQ(w.view.body(), AIResultView::Body::progress);
    EXPECT_EQ(w.view.progressLabel()->text(), QStringLiteral("AI 正在处理…"));
    EXPECT_EQ(w.run(), QStringLiteral("取消"));
    EXPECT_FALSE(w.canSave());
    EXPECT_FALSE(w.canCopy());

    // Cancel: the body says so in orange, and the first button retries.
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return w.server.requests().size() == 1; }));
    QTest::mouseClick(w.view.runButton(), Qt::LeftButton);
    EXPECT_EQ(w.view.body(), AIResultView::Body::error);
    EXPECT_EQ(w.view.errorLabel()->text(), QStringLiteral("已取消"));
    EXPECT_EQ(w.view.errorLabel()->palette().color(QPalette::WindowText),
              SystemColor::warningText(w.view.palette()));
    EXPECT_EQ(w.run(), QStringLiteral("重试"));
    EXPECT_FALSE(w.canSave());

    // Retry reaches the service again: an error this time.
    QTest::mouseClick(w.view.runButton(), Qt::LeftButton);
    EXPECT_EQ(w.view.body(), AIResultView::Body::progress);
    ASSERT_TRUE(w.settled());
    EXPECT_EQ(w.view.errorLabel()->text(), QStringLiteral("AI 请求失败（HTTP 500），请检查服务地址和模型。"));
    EXPECT_FALSE(w.canCopy());

    // A reply of blank lines is "no text" to the client, so Save and Copy stay off.
    QTest::mouseClick(w.view.runButton(), Qt::LeftButton);
    ASSERT_TRUE(w.settled());
    EXPECT_EQ(w.view.errorLabel()->text(), QStringLiteral("AI 未返回文本，请检查模型或重试。"));
    EXPECT_FALSE(w.canSave());

    QTest::mouseClick(w.view.runButton(), Qt::LeftButton);
    ASSERT_TRUE(w.settled());
    EXPECT_EQ(w.view.body(), AIResultView::Body::editor);
    EXPECT_EQ(w.view.editor()->text(), QStringLiteral("要点：收入增长。"));
    EXPECT_EQ(w.view.saveButton()->text(), QStringLiteral("保存为新记录"));
    EXPECT_TRUE(w.canSave());
    EXPECT_TRUE(w.canCopy());

    // Edited down to blank lines: nothing to save or copy.
    w.view.editor()->selectAll();
    w.view.editor()->insertPlainText(QStringLiteral("\n \n"));
    EXPECT_FALSE(w.canSave());
    EXPECT_FALSE(w.canCopy());
}

TEST(AIResultView, SaveAddsTheEditedReplyOnceAndCopyWritesItMarked)
{
    Window w({chat(QStringLiteral("提取的要点"))}, QStringLiteral("提取要点"));
    w.model.run();
    ASSERT_TRUE(w.settled());

    QTest::mouseClick(w.view.saveButton(), Qt::LeftButton);
    ASSERT_EQ(w.store.items().size(), 1);
    const ClipItem saved = w.store.items().first();
    EXPECT_EQ(saved.text, QStringLiteral("提取的要点"));
    EXPECT_EQ(saved.source, QStringLiteral("AI · 提取要点"));
    EXPECT_EQ(saved.fingerprint, ClipItem::digest(QStringLiteral("提取的要点").toUtf8()));
    EXPECT_EQ(w.view.saveButton()->text(), QStringLiteral("已保存"));
    EXPECT_FALSE(w.canSave());
    EXPECT_TRUE(w.view.saved());

    // One character more makes it savable again: a second clip.
    w.view.editor()->setFocus();
    w.view.editor()->moveCursor(QTextCursor::End);
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("！"));
    QApplication::sendEvent(w.view.editor(), &typed);
    EXPECT_EQ(w.model.result(), QStringLiteral("提取的要点！"));
    EXPECT_EQ(w.view.saveButton()->text(), QStringLiteral("保存为新记录"));
    QTest::mouseClick(w.view.saveButton(), Qt::LeftButton);
    EXPECT_EQ(w.store.items().size(), 2);

    // Back to the first text: saving it again moves the first clip to the top.
    QTest::keyClick(w.view.editor(), Qt::Key_Backspace);
    QTest::mouseClick(w.view.saveButton(), Qt::LeftButton);
    ASSERT_EQ(w.store.items().size(), 2);
    EXPECT_EQ(w.store.items().first().id, saved.id);

    // Copy: the reply as plain text with the program's marker; the history is unchanged.
    w.notices.clear();
    QTest::mouseClick(w.view.copyButton(), Qt::LeftButton);
    ASSERT_EQ(w.pasteboard.writes().size(), 1);
    EXPECT_EQ(w.pasteboard.writes().last().text, QStringLiteral("提取的要点"));
    EXPECT_TRUE(w.pasteboard.writes().last().otherTypes.contains(PasteboardCapture::ownType));
    EXPECT_EQ(w.store.items().size(), 2);
    ASSERT_EQ(w.notices.size(), 1);
    EXPECT_FALSE(w.notices.first().second);

    // Ctrl+Shift+C while the window has the keyboard does the same.
    w.view.activateWindow();
    QTest::keyClick(w.view.editor(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.pasteboard.writes().size(), 2);
}

// The window from the keyboard: while the request runs the keyboard is on "取消"; a reply
// takes it over (left on the button, now "重试", Enter would throw the reply away), a
// failure leaves it on "重试"; Tab goes down the window, the reply before the buttons.
TEST(AIResultView, TheKeyboardFollowsTheRunAndGoesDownTheWindow)
{
    Window w({hang(), status(500), chat(QStringLiteral("要点：收入增长。"))});
    QApplication::setActiveWindow(&w.view);
    w.model.run();
    runEventLoopFor(30);
    ASSERT_EQ(QApplication::focusWidget(), w.view.runButton());
    EXPECT_EQ(w.run(), QStringLiteral("取消"));
    ASSERT_TRUE(FakeChatServer::waitFor([&] { return w.server.requests().size() == 1; }));
    QTest::keyClick(w.view.runButton(), Qt::Key_Space);
    ASSERT_TRUE(w.settled());
    // Cancelled, then failed: "重试" is what the keyboard is for.
    EXPECT_EQ(QApplication::focusWidget(), w.view.runButton());
    QTest::keyClick(w.view.runButton(), Qt::Key_Space);
    ASSERT_TRUE(w.settled());
    ASSERT_EQ(w.view.body(), AIResultView::Body::error);
    EXPECT_EQ(QApplication::focusWidget(), w.view.runButton());

    QTest::keyClick(w.view.runButton(), Qt::Key_Space);
    ASSERT_TRUE(w.settled());
    ASSERT_EQ(w.view.body(), AIResultView::Body::editor);
    EXPECT_EQ(QApplication::focusWidget(), w.view.editor());
    QWidget *const order[] = {w.view.runButton(), w.view.saveButton(), w.view.copyButton(), w.view.editor()};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // Enter in the reply breaks its line; it starts no run.
    QTest::keyClick(w.view.editor(), Qt::Key_Return);
    EXPECT_EQ(w.model.result().count(u'\n'), 1);
    EXPECT_FALSE(w.model.busy());
    EXPECT_EQ(w.server.requests().size(), 3);
}

TEST(AIResultView, EveryReplyIsHeldInShortParagraphsAndReadBackWhole)
{
    // Laid out whole, a long paragraph or an unbroken run (an encoded blob, a hash) takes
    // time that grows faster than its length: a 1 MB one froze the window for a minute.
    const struct {
        const char *what;
        QString reply;
    } cases[] = {
        {"prose", QStringLiteral("word ").repeated(5000)},
        {"Chinese without spaces", QStringLiteral("收入增长").repeated(5000)},
        {"a long link among words", QStringLiteral("see https://example.com/") + QString(1500, u'a') + QStringLiteral(" ok")},
        {"an encoded blob of a megabyte", QStringLiteral("data: ") + QString(1'000'000, u'Q')},
    };
    for (const auto &c : cases) {
        Window w({chat(c.reply)});
        w.model.run();
        ASSERT_TRUE(w.settled()) << c.what;
        EXPECT_TRUE(w.model.result() == c.reply.trimmed()) << c.what;
        EXPECT_TRUE(w.view.editor()->text() == c.reply.trimmed()) << c.what;
        for (QTextBlock block = w.view.editor()->document()->begin(); block.isValid(); block = block.next())
            ASSERT_LE(block.length(), LongLineTextEdit::pieceLength + 1) << c.what;
    }
}

TEST(AIResultView, ALongParagraphIsShownInPiecesAndReadBackWhole)
{
    // Laid out whole, a paragraph of a million characters stopped the window for half a
    // second; shown in pieces it is laid out as it scrolls into view.
    QString paragraph;
    for (int i = 0; paragraph.size() < 40'000; ++i)
        paragraph += QStringLiteral("句子%1 sentence %1. ").arg(i);
    const QString reply = QStringLiteral("开头 first line\n") + paragraph.trimmed() + QStringLiteral("\n\n结尾 end");
    Window w({chat(reply)});
    w.model.run();
    ASSERT_TRUE(w.settled());
    QTextDocument *document = w.view.editor()->document();
    EXPECT_GT(document->blockCount(), 4) << "the long paragraph in pieces";
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length(), LongLineTextEdit::pieceLength + 1);
    EXPECT_EQ(w.model.result().size(), reply.size());
    EXPECT_TRUE(w.model.result() == reply);

    // Typing at the end: the reply with the character, no line break where pieces meet.
    w.view.editor()->setFocus();
    w.view.editor()->moveCursor(QTextCursor::End);
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("!"));
    QApplication::sendEvent(w.view.editor(), &typed);
    EXPECT_EQ(w.model.result(), reply + QStringLiteral("!"));

    // A line break typed inside a later piece is one line break in the reply.
    const QTextBlock third = document->findBlockByNumber(2);
    QTextCursor cursor(third);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 10);
    w.view.editor()->setTextCursor(cursor);
    const qsizetype at = QStringLiteral("开头 first line\n").size() + (third.position() - document->findBlockByNumber(1).position() - 1) + 10;
    QTest::keyClick(w.view.editor(), Qt::Key_Return);
    QString expected = reply + QStringLiteral("!");
    expected.insert(at, u'\n');
    EXPECT_EQ(w.model.result(), expected);

    // Saved and copied as the reply it stands for.
    QTest::mouseClick(w.view.saveButton(), Qt::LeftButton);
    ASSERT_FALSE(w.store.items().isEmpty());
    EXPECT_EQ(w.store.items().first().text, expected);
}

TEST(AIResultView, TheHeaderSaysWhenTheClipGoesOnPastWhatItShows)
{
    // A clip's title is the first 70 characters of its first line: a longer line cut there
    // used to end the header mid-word, with nothing to say that it went on.
    const QString longLine = QStringLiteral("Quarterly revenue grew by twelve percent while operating costs fell sharply across regions");
    const struct {
        const char *what;
        QString text;
        int width;
        bool continues;
    } cases[] = {
        {"a short line", QStringLiteral("Meeting notes: Q1 revenue up 12%"), 640, false},
        {"a line of exactly 70 characters", QString(70, u'x'), 640, false},
        {"a long English line", longLine + QStringLiteral("\nsecond line"), 640, true},
        {"a long Chinese line", QStringLiteral("第一季度收入增长百分之十二，").repeated(8), 640, true},
        {"a short line over more lines", QStringLiteral("Short title\nthe rest of the text"), 640, false},
        {"a long line in a narrow window", longLine, 480, true},
    };
    for (const auto &c : cases) {
        Fixture f;
        FakeChatServer server({});
        AIResultModel model(storedTextClip(c.text), AIInstruction::windowTitle(AIAction::summarize),
                            AIConfiguration{server.baseURL(), QStringLiteral("m"), QStringLiteral("k")}, QStringLiteral("i"));
        AIResultView view(model, f.clipboard);
        view.resize(c.width, 480);
        view.show();
        QCoreApplication::processEvents();
        const QString shown = view.header()->text();
        EXPECT_EQ(shown.endsWith(QStringLiteral("…")), c.continues) << c.what << ": " << shown.toStdString();
        EXPECT_FALSE(shown.endsWith(QStringLiteral("……"))) << c.what;
    }
}

// A reply the user edited and has not saved is asked about at the program's quit (and
// kept as text at a signal); a reply as the service sent it, or one saved, is not.
TEST(AIResultView, AnEditedUnsavedReplyIsAskedAboutAtTheProgramsEnd)
{
    Window w({chat(QStringLiteral("提取的要点")), chat(QStringLiteral("新的要点"))});
    w.model.run();
    ASSERT_TRUE(w.settled());
    EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
    w.view.editor()->moveCursor(QTextCursor::End);
    w.view.editor()->insertPlainText(QStringLiteral("，补充"));
    ASSERT_EQ(UnsavedEdits::changed().size(), 1);
    const std::shared_ptr<UnsavedEdits::Editor> asked = UnsavedEdits::changed().first();
    EXPECT_EQ(asked->title(), w.view.windowTitle());
    EXPECT_EQ(asked->draft()->bytes, QStringLiteral("提取的要点，补充\n").toUtf8());
    EXPECT_TRUE(asked->save());
    ASSERT_EQ(w.store.items().size(), 1);
    EXPECT_EQ(w.store.items().first().text, QStringLiteral("提取的要点，补充"));
    EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
    // Retried: a fresh reply is not the user's work.
    QTest::mouseClick(w.view.runButton(), Qt::LeftButton);
    ASSERT_TRUE(w.settled());
    EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
}
