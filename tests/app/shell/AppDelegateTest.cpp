/*
 * Drives a whole AppDelegate through launch, commands and termination, with fakes standing in for
 * the clipboard, the desktop and the hot keys. A test first sets preferences, defaults or
 * clipboard content and then calls launch(), because much of what it checks is decided in
 * applicationDidFinishLaunching(). After that it acts through the fakes, the router or the
 * delegate's accessors and reads the outcome from the pasteboard, the store, the toast panel or
 * the windows. Results that arrive later are awaited with waitUntil. Preferences and defaults
 * outlive a delegate, so a second launch() within one test acts as a later run of the program.
 */
#include "LoopbackTestClient.h"
#include "StoreTestSupport.h"
#include "TestEnvironment.h"
#include "aiactions/AIActionController.h"
#include "appearance/AppAppearance.h"
#include "clips/HistoryStorage.h"
#include "commands/AppCommand.h"
#include "commands/CommandRouter.h"
#include "desktop/ToastController.h"
#include "desktop/ToastPanel.h"
#include "desktop/WindowPresenter.h"
#include "export/DocumentExporter.h"
#include "mcpserver/MCPConnector.h"
#include "mcpserver/MCPServer.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/StickyNote.h"
#include "settings/UserDefaults.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsWindowController.h"
#include "shelf/ShelfController.h"
#include "shell/AppDelegate.h"
#include "shell/StatusItem.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutSlot.h"
#include "splitter/BangSplitController.h"
#include "splitter/BangSplitView.h"
#include "sticky/StickyNoteController.h"
#include "sticky/StickyNoteModel.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"

using storetest::textContent;

namespace {

// The delegate on the fake clipboard, desktop and hot keys, with its history in the
// test's data folder.
class AppDelegateTest : public ::testing::Test {
protected:
    // No delegate is built here, so a test can still change preferences, defaults and the
    // clipboard before it calls launch().
    void SetUp() override { TestEnvironment::resetFolders(); }

    // The first argument stands for the program's own name, as on a real command line. The
    // returned reference is valid only until the next launch() or delegate.reset().
    AppDelegate &launch(const QStringList &arguments = {QStringLiteral("vastel")})
    {
        // The old delegate has to be gone before the new one is built. Assigning alone would
        // construct the second while the first still lived, with both on the same preferences,
        // pasteboard and hot keys.
        delegate.reset();
        delegate = std::make_unique<AppDelegate>(preferences, pasteboard, workspace, hotKeys, arguments);
        // Connected before the launch finishes, so a request made during
        // applicationDidFinishLaunching() is counted too.
        QObject::connect(delegate.get(), &AppDelegate::historyRequested, [this] { ++historyRequests; });
        // The tray question is answered before launch, so the results do not depend on whether the
        // machine running the tests has a tray.
        delegate->statusItem().setTrayAvailable([] { return true; });
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    // Presses a slot's hot key as the desktop would deliver it.
    void press(ShortcutSlot slot)
    {
        // Goes from the slot to its hot key ID and from there to the combination currently
        // grabbed, so no key combination is written into the tests. A failed ASSERT here leaves
        // press() only; the calling test goes on.
        ASSERT_TRUE(hotKeys.press(hotKeys.grabs().value(ShortcutSlots::hotKeyID(slot))));
    }

    QStringList toastLines() const
    {
        // A null panel counts as no lines, so a test can ask before a toast has appeared.
        ToastPanel *panel = delegate->toast().panel();
        return panel ? panel->lines() : QStringList();
    }

    // The order of these members matters. Preferences are built on defaults, and the delegate is
    // declared after everything passed to its constructor, so it is destroyed before the objects
    // it works on.
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeGlobalHotKeys hotKeys;
    std::unique_ptr<AppDelegate> delegate;
    // Counts up across launches. launch() does not set it back, so a test that launches more than
    // once has to do so itself.
    int historyRequests = 0;
};

} // namespace

TEST_F(AppDelegateTest, LaunchWatchesTheClipboardFromNowOnAndShowsNoticesAsToasts)
{
    // Set before the launch, so this is the state that watching starts from. The first poll() must
    // see it as nothing new and leave the history empty.
    pasteboard.setContent(textContent(QStringLiteral("copied before the launch")));
    AppDelegate &app = launch();
    ClipboardStore &store = app.store();
    ClipboardWriter &clipboard = app.clipboard();
    EXPECT_TRUE(clipboard.isMonitoring());
    clipboard.poll();
    EXPECT_TRUE(store.items().isEmpty());

    // Changed after the launch, so the next poll() must add exactly one item. Polling by hand
    // spares the test from waiting for the timer.
    pasteboard.setContent(textContent(QStringLiteral("copied after")));
    clipboard.poll();
    ASSERT_EQ(store.items().size(), 1);

    // The toast is read without waiting, so copy() has to have raised it by the time it returns,
    // and as an ordinary notice instead of an error.
    clipboard.copy(store.items().first());
    EXPECT_EQ(toastLines(), QStringList{QStringLiteral("已复制为纯文本，可按 Ctrl+V 粘贴")});
    EXPECT_FALSE(app.toast().panel()->isError());
}

TEST_F(AppDelegateTest, RecordingOffAtLaunchLeavesTheClipboardAlone)
{
    // Switched off before launch(), so this covers the decision made at start-up and not a later
    // change of the preference.
    preferences.setRecording(false);
    AppDelegate &app = launch();
    EXPECT_FALSE(app.clipboard().isMonitoring());
}

TEST_F(AppDelegateTest, TheHistoryWindowOpensOnTheFirstLaunchAndWhenAskedFor)
{
    struct Case { QStringList arguments; int requests; };
    // The order of the cases matters, because they share the same defaults. The first launch sets
    // hasOpened, which is why the same arguments give 1 request and then 0. The third case gets
    // its request from the argument although hasOpened is already set, and the fourth shows that
    // an argument merely beginning with --show-history does not count.
    const Case cases[] = {
        {{QStringLiteral("vastel")}, 1}, // first launch
        {{QStringLiteral("vastel")}, 0},
        {{QStringLiteral("vastel"), QStringLiteral("--show-history")}, 1},
        {{QStringLiteral("vastel"), QStringLiteral("--show-history-now")}, 0},
    };
    for (const Case &c : cases) {
        // Set back for each case, since the expected number is that of a single launch.
        historyRequests = 0;
        launch(c.arguments);
        EXPECT_EQ(historyRequests, c.requests) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(defaults.boolean(QStringLiteral("hasOpened")), true);
    }
    // A second launch of the program reopens it.
    historyRequests = 0;
    delegate->applicationShouldHandleReopen();
    EXPECT_EQ(historyRequests, 1);
}

TEST_F(AppDelegateTest, HotKeysConvertTheClipboardAndWriteTables)
{
    AppDelegate &app = launch();
    pasteboard.setContent(textContent(QStringLiteral("# Report\n\nSome *text*.")));
    press(ShortcutSlot::convert);
    // The conversion finishes after press() has returned, so the test waits for the RTF to appear
    // on the clipboard.
    ASSERT_TRUE(waitUntil([&] { return pasteboard.content().rtf.has_value(); }, 10000));
    // The marker labels this write as the program's own. The single history item checked next
    // shows that the converted result was not taken in as a second clip.
    EXPECT_EQ(pasteboard.content().otherTypes.value(QStringLiteral("app.vastel.internal")), QByteArrayLiteral("word"));
    EXPECT_EQ(app.store().items().size(), 1); // the Markdown itself

    // Tabs part the cells and the line break parts the rows, so this is a table of two rows and
    // two columns. The HTML is added beside the text, which must stay as it was for programs that
    // paste plain text.
    pasteboard.setContent(textContent(QStringLiteral("a\tb\n1\t2")));
    press(ShortcutSlot::table);
    ASSERT_TRUE(waitUntil([&] { return pasteboard.content().html.has_value(); }, 10000));
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("a\tb\n1\t2"));
    EXPECT_EQ(toastLines(), QStringList{QStringLiteral("表格已复制，可粘贴到 Word 或 Excel（Ctrl+V）")});

    // Starts with both text and HTML on the clipboard, so the check can show that the plain slot
    // drops the HTML and keeps the text. There is no wait, so the change must be done when press()
    // returns.
    PasteboardContent rich = textContent(QStringLiteral("bold"));
    rich.html = QByteArrayLiteral("<b>bold</b>");
    pasteboard.setContent(rich);
    press(ShortcutSlot::plain);
    EXPECT_FALSE(pasteboard.content().html.has_value());
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("bold"));
}

TEST_F(AppDelegateTest, TheTableHotKeyRefusesWhatIsTooLargeOrChangedMeanwhile)
{
    launch();
    struct Case { const char *name; PasteboardContent content; QString message; };
    PasteboardContent hugeHtml = textContent(QStringLiteral("x"));
    // One byte over the limit: 2 × 1024 × 1024 is 2,097,152. The text beside it is a single
    // character, so only the HTML can cause the refusal.
    hugeHtml.html = QByteArray(2'097'153, 'a');
    // The same text as the valid table in the hot key test above, so the concealed type is what
    // must lead to the refusal.
    PasteboardContent secret = textContent(QStringLiteral("a\tb\n1\t2"));
    secret.otherTypes.insert(QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray());
    const Case cases[] = {
        {"text over 2 MiB", textContent(QString(2'097'153, u'a')), QStringLiteral("文本超过 2 MB，请分段转换")},
        {"HTML over 2 MiB", hugeHtml, QStringLiteral("文本超过 2 MB，请分段转换")},
        {"concealed", secret, QStringLiteral("当前内容被标记为私密，未读取或转换")},
        {"no table", textContent(QStringLiteral("just words")), QStringLiteral("没有识别到表格内容")},
    };
    for (const Case &c : cases) {
        pasteboard.setContent(c.content);
        // Counted after the test's own setContent() and before the key press, so a write made by
        // the command would show up as a difference. A refusal must leave the clipboard as it is.
        const int writes = pasteboard.writes().size();
        press(ShortcutSlot::table);
        EXPECT_TRUE(waitUntil([&] { return toastLines() == QStringList{c.message}; }, 5000)) << c.name;
        EXPECT_TRUE(delegate->toast().panel()->isError()) << c.name;
        EXPECT_EQ(pasteboard.writes().size(), writes) << c.name;
    }

    // Something else copied while the table was being read: it stays.
    pasteboard.setContent(textContent(QStringLiteral("a\tb\n1\t2")));
    press(ShortcutSlot::table);
    // The replacement follows the key press before the test waits for anything, so the table that
    // was being read belongs to content no longer on the clipboard. The result has to be dropped
    // and a message shown in its place.
    pasteboard.setContent(textContent(QStringLiteral("newer copy")));
    EXPECT_TRUE(waitUntil([&] { return toastLines() == QStringList{QStringLiteral("剪贴板已更新，未覆盖你刚复制的内容；请再次转换")}; }, 5000));
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("newer copy"));
}

TEST_F(AppDelegateTest, AHotKeyHeldElsewhereIsReportedOnceAtLaunch)
{
    // Another program holds the default convert combination.
    {
        // A throwaway GlobalShortcuts with its own defaults and its own fake keys grabs the
        // default combinations, and the one for convert is read from there. The test therefore
        // keeps working if the default changes.
        UserDefaults probeDefaults;
        FakeGlobalHotKeys probeKeys;
        GlobalShortcuts probe(probeDefaults, probeKeys);
        probe.start({});
        // Marked as taken before launch(), so it is the delegate's own grab at start-up that
        // fails.
        hotKeys.setTakenElsewhere(probeKeys.grabs().value(ShortcutSlots::hotKeyID(ShortcutSlot::convert)));
    }
    AppDelegate &app = launch();
    ASSERT_TRUE(app.shortcuts().error().has_value());
    // The toast must hold exactly one line, the same text that the shortcuts keep as their error.
    // A second report would make the list longer.
    EXPECT_EQ(toastLines(), QStringList{*app.shortcuts().error()});
    EXPECT_TRUE(app.toast().panel()->isError());
}

TEST_F(AppDelegateTest, TerminationWritesTheHistoryAndReleasesTheHotKeys)
{
    AppDelegate &app = launch();
    pasteboard.setContent(textContent(QStringLiteral("just before quitting")));
    app.clipboard().poll();
    // Makes sure the clip is still waiting to be written. Otherwise the file read below could have
    // been saved earlier, and the test would say nothing about termination.
    ASSERT_TRUE(app.store().history()->hasPending());
    app.applicationWillTerminate();
    EXPECT_TRUE(hotKeys.grabs().isEmpty());
    EXPECT_FALSE(app.clipboard().isMonitoring());
    QFile file(app.store().history()->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decodes the file itself instead of asking the store, which would still hold the clip in
    // memory even if nothing had been written.
    const QList<ClipItem> onDisk = ClipItem::decodeList(file.readAll()).items;
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk.first().text, QStringLiteral("just before quitting"));
    app.applicationWillTerminate(); // once only; a second call is harmless
}

TEST_F(AppDelegateTest, TheLaunchStartsTheMCPEndpointAndAgentSetupTextIsNotCaptured)
{
    const QString token = QStringLiteral("delegate-test-token");
    // Asks for a free port at run time, so a service already using a fixed one cannot keep the
    // endpoint from starting.
    const int port = LoopbackTest::freePort();
    // The client, the port and the switch are all set before launch(), so the launch alone has to
    // bring the server up.
    preferences.setMcpClients({MCPClient::make(QStringLiteral("other"), QStringLiteral("Agent"), token)});
    preferences.setMcpPort(port);
    preferences.setMcpEnabled(true);
    AppDelegate &app = launch();
    ASSERT_TRUE(LoopbackTest::waitUntil([&] { return app.mcp().running(); })) << app.mcp().error().value_or(QString()).toStdString();

    const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    // Sends one raw HTTP request on a connection of its own and returns the status. The argument
    // is either a complete header line with its line break or empty, so the header can be left out
    // altogether. The connection check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    const auto post = [&](const QByteArray &authorization) {
        LoopbackTest::Client client(port);
        EXPECT_TRUE(client.connected());
        client.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" + authorization
                    + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        client.waitClosed();
        return client.status();
    };
    // Both requests have the same body, so the authorization header alone decides between 401 and
    // 200.
    EXPECT_EQ(post({}), 401);
    EXPECT_EQ(post("Authorization: Bearer " + token.toUtf8() + "\r\n"), 200);

    // The text for another agent tool holds the token: on the clipboard it carries our
    // marker and the hint for other managers, and the history does not take it in.
    const MCPConnectResult result = MCPConnector::connect(MCPTool::other, app.mcp().url(), token);
    EXPECT_TRUE(result.succeeded) << result.message.toStdString();
    // connect() was given no clipboard, so finding its text on this fake shows that the launch
    // arranged where such text is written.
    const PasteboardContent &written = pasteboard.content();
    ASSERT_TRUE(written.text.has_value());
    EXPECT_TRUE(written.text->contains(token));
    EXPECT_EQ(written.otherTypes.value(QStringLiteral("app.vastel.internal")), QByteArray("mcp"));
    EXPECT_TRUE(written.hiddenFromOtherManagers);
    // Gives the watcher a chance to take the text in; without this poll an empty history would
    // prove little.
    app.clipboard().poll();
    EXPECT_TRUE(app.store().items().isEmpty());
}

TEST_F(AppDelegateTest, TheStatusItemFollowsItsPreferenceFromLaunchOn)
{
    // Hidden before launch, so no tray icon may be made at all. The activation policy must then be
    // regular, not the accessory one used while the icon is there.
    preferences.setShowStatusItem(false);
    AppDelegate &app = launch();
    EXPECT_EQ(app.statusItem().trayIcon(), nullptr);
    EXPECT_EQ(app.presenter().activationPolicy(), WindowPresenter::ActivationPolicy::regular);

    preferences.setShowStatusItem(true);
    // Only the icon is awaited. The policy and statusItemShown() are read right after it, so they
    // must have changed by the time the icon exists.
    ASSERT_TRUE(waitUntil([&] { return app.statusItem().trayIcon() != nullptr; }));
    EXPECT_EQ(app.presenter().activationPolicy(), WindowPresenter::ActivationPolicy::accessory);
    EXPECT_TRUE(app.presenter().statusItemShown());
}

TEST_F(AppDelegateTest, TheAboutCommandPresentsOneAboutWindow)
{
    // Not the first launch, which would open the history window beside it.
    defaults.setBool(AppDelegate::hasOpenedKey, true);
    AppDelegate &app = launch();
    // The window is made on demand: the pointer stays null until the command has run for the first
    // time.
    EXPECT_EQ(app.aboutWindow(), nullptr);
    ASSERT_TRUE(app.router().isAvailable(AppCommand::about));

    app.router().run(AppCommand::about);
    QWidget *about = app.aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // An open window turns the policy to regular even though the tray icon is shown; closing the
    // window turns it back to accessory.
    EXPECT_EQ(app.presenter().activationPolicy(), WindowPresenter::ActivationPolicy::regular);

    // Closing it keeps the program running in the tray; asking again shows the same window.
    about->close();
    EXPECT_TRUE(waitUntil([&] { return app.presenter().activationPolicy() == WindowPresenter::ActivationPolicy::accessory; }));
    app.router().run(AppCommand::about);
    // The same pointer means that close() only hid the window. If closing deleted it, this pointer
    // would be left dangling.
    EXPECT_EQ(app.aboutWindow(), about);
    EXPECT_TRUE(about->isVisible());
}

TEST_F(AppDelegateTest, TheThemePreferenceDrawsEveryWindowFromTheLaunchOn)
{
    // Judges by the palette's window colour. Lightness runs from 0 for black to 255 for white, so
    // anything below 128 counts as dark.
    const auto isDark = [](const QWidget *window) { return window->palette().color(QPalette::Window).lightness() < 128; };
    preferences.setTheme(AppTheme::dark);
    AppDelegate &app = launch();
    EXPECT_TRUE(app.appearance().isDark());
    app.router().run(AppCommand::about);
    QWidget *about = app.aboutWindow();
    ASSERT_NE(about, nullptr);
    // The event loop gets a short run, so that a palette change still on its way can reach the
    // window before its colour is read.
    runEventLoopFor(50);
    EXPECT_TRUE(isDark(about));

    // A change in the settings reaches the open window.
    preferences.setTheme(AppTheme::light);
    runEventLoopFor(50);
    EXPECT_FALSE(isDark(about));
    // What the system theme looks like depends on the desktop, so no colour is expected here.
    preferences.setTheme(AppTheme::system);
    runEventLoopFor(50);
    about->close();
}

TEST_F(AppDelegateTest, ExportEntriesWorkAfterLaunch)
{
    AppDelegate &app = launch();
    CommandRouter &router = app.router();
    // Nothing has been copied yet, so these commands must be available from the launch itself and
    // not only once there is something to export.
    for (AppCommand command : {AppCommand::exportCurrentWord, AppCommand::exportCurrentPDF, AppCommand::exportCurrentExcel,
                               AppCommand::exportCurrentHTML, AppCommand::exportCurrentSVG, AppCommand::exportCurrentXMind,
                               AppCommand::previewCurrentHTML, AppCommand::previewCurrentSVG, AppCommand::saveToObsidian})
        EXPECT_TRUE(router.isAvailable(command)) << int(command);

    ASSERT_TRUE(app.documentExporter());
    FakeFileChooser chooser;
    // Swapped in before the command runs, so the path comes from the test and no dialog waits for
    // a user.
    app.documentExporter()->setFileChooser(chooser);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    chooser.answerSaves(path);
    pasteboard.setContent(textContent(QStringLiteral("# Exported from the menu")));
    router.run(AppCommand::exportCurrentHTML);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
    // The suggested name is the heading without its # mark, plus the extension. The file itself
    // takes the name the chooser answered with, which is why the notice speaks of page.html.
    EXPECT_EQ(chooser.saveRequests().first().suggestedName, QStringLiteral("Exported from the menu.html"));
    // The notice, which every toast shows: on a loaded machine the toast's own seconds
    // can pass before the test looks at it.
    ASSERT_TRUE(waitUntil([&] { return app.store().notice() == QStringLiteral("已导出：page.html"); }));
    // The exported clip is in the history.
    EXPECT_EQ(app.store().items().first().text, QStringLiteral("# Exported from the menu"));
}

TEST_F(AppDelegateTest, NotesComeBackAtLaunchAndTheMenusReachTheNotesAndTheSplitter)
{
    StickyNote left;
    left.text = QStringLiteral("left open last time");
    left.bold = true;
    // Stores the note in the encoded form that the launch reads, as an earlier run would have left
    // it. It must be there before launch(), which opens the saved notes.
    defaults.setData(StickyNote::defaultsKey, StickyNote::encodeList({left}));

    AppDelegate &app = launch();
    EXPECT_EQ(app.stickyNotes().openNotes(), QList<QUuid>{left.id});
    EXPECT_TRUE(app.router().isAvailable(AppCommand::pinStickyFromClipboard));
    EXPECT_TRUE(app.router().isAvailable(AppCommand::splitClipboardWords));

    pasteboard.setContent(textContent(QStringLiteral("pin me, split me")));
    app.router().run(AppCommand::pinStickyFromClipboard);
    // Two notes: the restored one and the one just pinned. The first must not be replaced by the
    // second.
    EXPECT_EQ(app.stickyNotes().openNotes().size(), 2);
    app.router().run(AppCommand::splitClipboardWords);
    ASSERT_TRUE(app.wordSplitter().window());
    // The spaces and the comma are dropped and the order is kept. "me" occurs twice in the text
    // and must appear twice here, so the pieces are not reduced to distinct words.
    EXPECT_EQ(app.wordSplitter().window()->pieces(),
              (QStringList{QStringLiteral("pin"), QStringLiteral("me"), QStringLiteral("split"), QStringLiteral("me")}));

    // Quitting keeps every note; the next launch opens them again.
    app.applicationWillTerminate();
    // From here on app refers to a destroyed delegate and must not be used; next takes its place.
    delegate.reset();
    AppDelegate &next = launch();
    ASSERT_EQ(next.stickyNotes().openNotes().size(), 2);
    // Looks the note up by its original id, so both the identity and the formatting have to
    // survive the second round of saving and loading.
    EXPECT_TRUE(next.stickyNotes().model(left.id)->bold());
}

TEST_F(AppDelegateTest, SettingsFromTheTrayOpenOneWindowAndTheAIRequestOpensItsPage)
{
    // Without this the launch would count as the first one and ask for the history window as well.
    defaults.setBool(AppDelegate::hasOpenedKey, true);
    preferences.setShelfPinned(true);
    AppDelegate &app = launch();
    ASSERT_TRUE(app.router().isAvailable(AppCommand::settings));
    app.shelf()->show();
    ASSERT_TRUE(waitUntil([&] { return app.shelf()->isVisible(); }));

    // The tray's entry, as the menu shows it when it opens.
    Q_EMIT app.statusItem().menu()->aboutToShow();
    QAction *entry = nullptr;
    for (QAction *action : app.statusItem().menu()->actions()) {
        // iconText() falls back to the entry's text without the & that marks its access key, so
        // the comparison holds whichever letter is underlined.
        if (action->iconText() == QStringLiteral("设置…"))
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    // Triggering a disabled action does nothing, so this check makes the test fail at the cause
    // and not later at the window.
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    QMainWindow *window = app.settingsWindow().window();
    EXPECT_TRUE(window->isVisible());
    // The title is that of the current page, so it also tells which page the tray's entry opens
    // at.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("概览"));
    EXPECT_EQ(app.presenter().activationPolicy(), WindowPresenter::ActivationPolicy::regular);
    // The shelf goes, even pinned.
    EXPECT_FALSE(app.shelf()->isVisible());

    // Closed, the program goes back to the tray; the store's request for the AI settings
    // brings the same window back at that page.
    window->close();
    EXPECT_TRUE(waitUntil([&] { return app.presenter().activationPolicy() == WindowPresenter::ActivationPolicy::accessory; }));
    // The launch has to set this callback on the store; it is checked before it is called.
    ASSERT_TRUE(app.store().onOpenAISettings);
    app.store().onOpenAISettings();
    EXPECT_EQ(app.settingsWindow().window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.settingsWindow().navigation().page(), SettingsPage::ai);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("智能"));
}

TEST_F(AppDelegateTest, ALaunchCanAskForTheSettingsAtAPage)
{
    defaults.setBool(AppDelegate::hasOpenedKey, true);
    AppDelegate &app = launch({QStringLiteral("vastel"), QStringLiteral("--relaunch"),
                               QStringLiteral("--show-settings=general")});
    // The page is taken from the last argument although --relaunch stands before it, and asking
    // for the settings must not bring a history request along.
    EXPECT_TRUE(app.settingsWindow().window()->isVisible());
    EXPECT_EQ(app.settingsWindow().navigation().page(), SettingsPage::general);
    EXPECT_EQ(historyRequests, 0);
}

TEST_F(AppDelegateTest, TheAIEntriesAreLiveAfterLaunch)
{
    AppDelegate &app = launch();
    ASSERT_TRUE(app.ai());
    for (AppCommand command : {AppCommand::aiSummarize, AppCommand::aiTranslate, AppCommand::aiPolish, AppCommand::runPrompt})
        EXPECT_TRUE(app.router().isAvailable(command)) << int(command);

    // AI switched off: a clip menu's entry opens the settings window at its AI page and
    // says nothing; the tray's entry says where AI is switched on.
    app.router().runAIAction(storetest::storedTextClip(QStringLiteral("chosen")), AIAction::polish);
    // With AI off the action has to stop before an AI window is made, so the pointer is still
    // null.
    EXPECT_EQ(app.ai()->window(), nullptr);
    QMainWindow *settings = app.settingsWindow().window();
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(app.settingsWindow().navigation().page(), SettingsPage::ai);
    EXPECT_EQ(app.store().notice(), std::nullopt);
    EXPECT_TRUE(toastLines().isEmpty());

    const QString aiOff = QStringLiteral("请先在设置的 AI 页面启用并配置 AI。");
    // The command from the router works on the clipboard, unlike runAIAction() above, which is
    // handed its clip.
    pasteboard.setContent(textContent(QStringLiteral("summarise me")));
    app.router().run(AppCommand::aiSummarize);
    // Uses contains(), so the message may stand among other lines of the toast.
    ASSERT_TRUE(waitUntil([&] { return toastLines().contains(aiOff); }));
    EXPECT_EQ(app.ai()->window(), nullptr);
}
