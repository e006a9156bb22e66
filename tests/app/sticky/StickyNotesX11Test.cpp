// Sticky notes and the word splitter in the real program's delegate on a real X server
// with a window manager: run by tests/e2e/notes_x11_test.sh under Xvfb with openbox.
// Keys are typed with xdotool, the clipboard is read and written with xclip. Under the
// offscreen platform every test skips.
#include "PlatformTestSupport.h"
#include "TestEnvironment.h"
#include "commands/AppCommand.h"
#include "commands/CommandRouter.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Workspace.h"
#include "settings/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "splitter/BangChipArea.h"
#include "splitter/BangSplitController.h"
#include "splitter/BangSplitView.h"
#include "sticky/StickyNoteController.h"
#include "sticky/StickyNoteModel.h"
#include "sticky/StickyNotePanel.h"
#include "sticky/StickyNoteTextView.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QApplication>
#include <QMessageBox>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QPushButton>
#include <QToolButton>

namespace {

QString xdotool(const QStringList &arguments)
{
    return QString::fromUtf8(runToEnd(QStringLiteral("xdotool"), arguments)).trimmed();
}

// The window manager's state atoms of a window, as xprop shows them.
QString netWmState(const QWidget *window)
{
    return QString::fromUtf8(runToEnd(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                                                 QStringLiteral("_NET_WM_STATE")}));
}

void key(const QString &combination)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination});
}

void clickAt(const QPoint &global, const QString &modifier = {})
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y())});
    if (!modifier.isEmpty())
        xdotool({QStringLiteral("keydown"), modifier});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    if (!modifier.isEmpty())
        xdotool({QStringLiteral("keyup"), modifier});
}

// Where the shots of the windows go when the caller asks for them (never the repository).
void shoot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("VASTEL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral("-screen.png"));
    window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

class StickyNotesX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
        TestEnvironment::resetFolders();
        pasteboard = std::make_unique<X11Pasteboard>();
        workspace = std::make_unique<X11Workspace>(QStringList{});
        launch();
    }
    void TearDown() override
    {
        if (delegate)
            delegate->applicationWillTerminate();
    }
    void launch()
    {
        delegate = std::make_unique<AppDelegate>(preferences, *pasteboard, *workspace, hotKeys,
                                                 QStringList{QStringLiteral("vastel")});
        delegate->applicationDidFinishLaunching();
    }
    // The text another program copied, once the pasteboard has read it; what it saw
    // otherwise, to tell a copy never noticed from one noticed but not read.
    ::testing::AssertionResult textArrived()
    {
        if (waitUntil([&] { return pasteboard->string(Pasteboard::Type::plainText).has_value(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "no text on the clipboard; types " << pasteboard->types().join(u' ').toStdString() << ", settled "
            << pasteboard->isSettled() << ", reads " << pasteboard->clipboardReads();
    }
    void quit()
    {
        delegate->applicationWillTerminate();
        delegate.reset();
    }

    UserDefaults defaults{TestEnvironment::configHome() + QStringLiteral("/Vastel/preferences.json")};
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    std::unique_ptr<X11Pasteboard> pasteboard;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(StickyNotesX11Test, APinnedClipFloatsTakesItsKeysAndComesBackWhereItWas)
{
    // Another program copies a text; the status menu's pin command makes it a note.
    {
        XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("Buy milk\n买牛奶"));
        ASSERT_TRUE(textArrived());
        delegate->router().run(AppCommand::pinStickyFromClipboard);
    }
    StickyNoteController &notes = delegate->stickyNotes();
    ASSERT_EQ(notes.openNotes().size(), 1);
    const QUuid id = notes.openNotes().first();
    StickyNotePanel *panel = notes.panel(id);
    StickyNoteModel *model = notes.model(id);
    auto *text = panel->findChild<StickyNoteTextView *>();
    ASSERT_TRUE(waitUntil([&] { return panel->isActiveWindow() && text->hasFocus(); }));
    // Above ordinary windows and on every desktop.
    ASSERT_TRUE(waitUntil([&] { return netWmState(panel).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }))
        << netWmState(panel).toStdString();
    const QString desktop = QString::fromUtf8(runToEnd(
        QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panel->winId()), QStringLiteral("_NET_WM_DESKTOP")}));
    EXPECT_TRUE(desktop.contains(QStringLiteral("4294967295"))) << desktop.toStdString();

    // The keys of the note, typed as the user types them.
    key(QStringLiteral("ctrl+b"));
    ASSERT_TRUE(waitUntil([&] { return model->bold(); }));
    key(QStringLiteral("ctrl+i"));
    key(QStringLiteral("ctrl+u"));
    key(QStringLiteral("ctrl+equal"));
    key(QStringLiteral("ctrl+equal"));
    key(QStringLiteral("ctrl+minus"));
    key(QStringLiteral("ctrl+4"));
    ASSERT_TRUE(waitUntil([&] { return model->colorIndex() == 3; }));
    EXPECT_TRUE(model->italic());
    EXPECT_TRUE(model->underline());
    EXPECT_EQ(model->fontSize(), 14);
    EXPECT_EQ(text->font().weight(), QFont::Bold);
    EXPECT_TRUE(text->font().italic());
    EXPECT_TRUE(text->font().underline());
    EXPECT_EQ(text->font().pixelSize(), 14);
    EXPECT_EQ(panel->background(), StickyNoteController::palette()[3].color);
    // Shift makes Ctrl+B an ordinary key again: the note stays bold.
    key(QStringLiteral("ctrl+shift+b"));
    // Typing goes into the note; the keys never did.
    text->moveCursor(QTextCursor::End);
    xdotool({QStringLiteral("type"), QStringLiteral("!")});
    ASSERT_TRUE(waitUntil([&] { return model->text() == QStringLiteral("Buy milk\n买牛奶!"); }))
        << model->text().toStdString();
    EXPECT_TRUE(model->bold());

    shoot(panel, QStringLiteral("note"));

    // A right click shows the note's commands ahead of the text's own.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
             QString::number(text->mapToGlobal(QPoint(60, 80)).x()), QString::number(text->mapToGlobal(QPoint(60, 80)).y())});
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    }));
    ASSERT_GT(menu->actions().size(), 6);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("颜色"));
    EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("浮动在最前面"));
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    // Opened on the first entry's submenu: the colours with their swatches.
    menu->setActiveAction(menu->actions()[0]);
    runEventLoopFor(400);
    shoot(panel, QStringLiteral("note-menu"));
    key(QStringLiteral("Escape"));
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
    ASSERT_TRUE(waitUntil([&] { return panel->isActiveWindow(); }));

    // Ctrl+Alt+F takes it off the top and back.
    key(QStringLiteral("ctrl+alt+f"));
    ASSERT_TRUE(waitUntil([&] { return !netWmState(panel).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }));
    EXPECT_TRUE(panel->isVisible());
    key(QStringLiteral("ctrl+alt+f"));
    ASSERT_TRUE(waitUntil([&] { return netWmState(panel).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }));

    // The user moves it; the place is kept.
    xdotool({QStringLiteral("windowmove"), QString::number(panel->winId()), QStringLiteral("333"), QStringLiteral("222")});
    ASSERT_TRUE(waitUntil([&] { return panel->geometry().topLeft() == QPoint(333, 222); }))
        << panel->geometry().x() << "," << panel->geometry().y();
    const QRect place = panel->geometry();

    // Quit and start again: the note is back with its text, style and place.
    quit();
    launch();
    StickyNoteController &again = delegate->stickyNotes();
    ASSERT_EQ(again.openNotes(), QList<QUuid>{id});
    StickyNotePanel *back = again.panel(id);
    StickyNoteModel *restored = again.model(id);
    EXPECT_EQ(restored->text(), QStringLiteral("Buy milk\n买牛奶!"));
    EXPECT_TRUE(restored->bold());
    EXPECT_TRUE(restored->italic());
    EXPECT_TRUE(restored->underline());
    EXPECT_EQ(restored->fontSize(), 14);
    EXPECT_EQ(restored->colorIndex(), 3);
    ASSERT_TRUE(waitUntil([&] { return back->isVisible() && back->geometry() == place; }))
        << back->geometry().x() << "," << back->geometry().y() << " " << back->geometry().width() << "x"
        << back->geometry().height();
    EXPECT_TRUE(waitUntil([&] { return netWmState(back).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }));

    // The user's close asks first; confirmed with the pointer, it deletes the note for good.
    back->closeButton()->click();
    QMessageBox *question = again.closeQuestion(id);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(waitUntil([&] { return question->isVisible(); }));
    EXPECT_EQ(again.openNotes(), QList<QUuid>{id});
    auto *remove = question->findChild<QPushButton *>(QStringLiteral("deleteNoteButton"));
    ASSERT_NE(remove, nullptr);
    runEventLoopFor(100); // placed by the window manager
    clickAt(remove->mapToGlobal(remove->rect().center()));
    EXPECT_TRUE(waitUntil([&] { return again.openNotes().isEmpty(); }));
    quit();
    launch();
    EXPECT_TRUE(delegate->stickyNotes().openNotes().isEmpty());
}

TEST_F(StickyNotesX11Test, ChipsCopyWithTheMarkerAndComposeWithSpacing)
{
    {
        XclipCopy copy(QStringLiteral("UTF8_STRING"), QStringLiteral("Hello, world! 我们今天去北京。").toUtf8());
        ASSERT_TRUE(textArrived());
        delegate->router().run(AppCommand::splitClipboardWords);
    }
    BangSplitView *view = delegate->wordSplitter().window();
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->isActiveWindow(); }));
    EXPECT_EQ(view->pieces(), (QStringList{QStringLiteral("Hello"), QStringLiteral("world"), QStringLiteral("我们"),
                                           QStringLiteral("今天"), QStringLiteral("去"), QStringLiteral("北京")}));
    BangChipArea *chips = view->chipArea();
    const auto chipCentre = [&](int index) { return chips->mapToGlobal(chips->chipRect(index).center()); };

    // A click copies the chip, marked as the splitter's.
    clickAt(chipCentre(3));
    ASSERT_TRUE(waitUntil([&] { return view->status() == QStringLiteral("已复制「今天」"); }));
    const QStringList targets = offeredTargets();
    EXPECT_TRUE(targets.contains(QStringLiteral("app.vastel.internal"))) << targets.join(u' ').toStdString();
    EXPECT_EQ(pasted(QStringLiteral("app.vastel.internal")), QByteArrayLiteral("bang"));
    EXPECT_EQ(QString::fromUtf8(pasted(QStringLiteral("UTF8_STRING"))), QStringLiteral("今天"));
    // The history does not take it in.
    runEventLoopFor(2 * ClipboardWriter::pollInterval);
    for (const ClipItem &item : delegate->store().items())
        EXPECT_NE(item.text, QStringLiteral("今天"));

    // Ctrl-clicks compose, in text order whatever the order of picking.
    clickAt(chipCentre(5), QStringLiteral("ctrl"));
    clickAt(chipCentre(1), QStringLiteral("ctrl"));
    clickAt(chipCentre(0), QStringLiteral("ctrl"));
    clickAt(chipCentre(2), QStringLiteral("ctrl"));
    ASSERT_TRUE(waitUntil([&] { return view->selection().size() == 4; }));
    EXPECT_EQ(view->composed(), QStringLiteral("Hello world我们北京"));
    shoot(view, QStringLiteral("splitter"));
    QPushButton *copyButton = view->copyButton();
    clickAt(copyButton->mapToGlobal(copyButton->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return QString::fromUtf8(pasted(QStringLiteral("UTF8_STRING"))) == view->composed(); }));
    EXPECT_EQ(pasted(QStringLiteral("app.vastel.internal")), QByteArrayLiteral("bang"));

    // With punctuation kept, "Hello" "," "world" join as written.
    view->setKeepPunctuation(true);
    for (const int index : {0, 1, 2})
        clickAt(chipCentre(index), QStringLiteral("ctrl"));
    ASSERT_TRUE(waitUntil([&] { return view->selection().size() == 3; }));
    EXPECT_EQ(view->composed(), QStringLiteral("Hello, world"));

    // A second window beside the first; closing the first leaves the second.
    delegate->router().splitWords(delegate->store().items().value(0, ClipItem{}));
    view->close();
    ASSERT_TRUE(waitUntil([&] { return delegate->wordSplitter().windows().size() <= 1; }));
}
