#include "PlatformTestSupport.h"
#include "CommandTestSupport.h"
#include "StoreTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The notices are compared word for word, so these must match the router's texts exactly.
const QString noText = QStringLiteral("请先复制要处理的文本内容");
const QString noExport = QStringLiteral("请先复制要导出的 Markdown 或文字。");
const QString noPreview = QStringLiteral("请先复制要预览的 Markdown 或文字。");
const QString noImage = QStringLiteral("请先复制图片，或在Vastel历史中选中一张图片。");
const QString noLink = QStringLiteral("剪贴板里没有找到链接");
const QString aiOff = QStringLiteral("请先在设置的 AI 页面启用并配置 AI。");
const QString concealed = QStringLiteral("当前内容被标记为私密，未读取或转换");
// The clipboard type under which the app tags its own writes. The tests read it to tell writes
// apart: "plain", "excel" or the id of a copied clip.
const QString marker = QStringLiteral("app.vastel.internal");
const QString stickyTextOnly = QStringLiteral("便签只支持文本内容");

// Returns the texts and checks on the way that each notice was posted as an error, so one
// comparison covers both. A notice that is no error still appears in the result.
QStringList errorMessages(const QList<QPair<QString, bool>> &notices)
{
    QStringList result;
    for (const auto &[message, isError] : notices) {
        EXPECT_TRUE(isError) << message.toStdString();
        result.append(message);
    }
    return result;
}

// Keeps the store's order, so an expected list checks the order as well as the content.
QStringList historyTexts(const ClipboardStore &store)
{
    QStringList result;
    for (const ClipItem &item : store.items())
        result.append(describe(item));
    return result;
}

// GoogleTest builds a new object for each test, so clipboard, history, preferences and logs start
// afresh every time.
class CommandRouterTest : public ::testing::Test {
protected:
    RouterFixture f;
};

TEST_F(CommandRouterTest, EveryMenuCommandReachesItsComponent)
{
    // AI is still switched off in the preferences here. run() passes the three fixed AI actions on
    // regardless; only runPrompt, which is not in this table, is refused by the router for that
    // reason, as a later test shows.
    f.connectAll();
    const QString markdown = QStringLiteral("# Plan\n\n- a\n- b");
    // The text commands close an unpinned shelf first.
    const QString hide = QStringLiteral("shelf.hide");
    // The calls are the complete log in order. For exports this means that the history window
    // opens on the clip before the exporter gets it.
    struct Case { AppCommand command; QStringList calls; bool addsToHistory; };
    const Case cases[] = {
        {AppCommand::splitClipboardWords, {hide, QStringLiteral("splitter")}, false},
        {AppCommand::aiSummarize, {hide, QStringLiteral("ai.summarize:") + markdown}, false},
        {AppCommand::aiTranslate, {hide, QStringLiteral("ai.translate:") + markdown}, false},
        {AppCommand::aiPolish, {hide, QStringLiteral("ai.polish:") + markdown}, false},
        {AppCommand::exportCurrentWord, {QStringLiteral("history:") + markdown, QStringLiteral("export.word:") + markdown}, true},
        {AppCommand::exportCurrentPDF, {QStringLiteral("history:") + markdown, QStringLiteral("export.pdf:") + markdown}, true},
        {AppCommand::exportCurrentExcel, {QStringLiteral("history:") + markdown, QStringLiteral("export.excel:") + markdown}, true},
        {AppCommand::exportCurrentHTML, {QStringLiteral("history:") + markdown, QStringLiteral("export.html:") + markdown}, true},
        {AppCommand::exportCurrentSVG, {QStringLiteral("history:") + markdown, QStringLiteral("export.svg:") + markdown}, true},
        {AppCommand::exportCurrentXMind, {QStringLiteral("history:") + markdown, QStringLiteral("export.xmind:") + markdown}, true},
        {AppCommand::exportCurrentImage, {QStringLiteral("history:") + markdown, QStringLiteral("exportImage:") + markdown}, true},
        // A preview adds nothing to the history and opens no history window.
        {AppCommand::previewCurrentHTML, {QStringLiteral("preview.html:") + markdown}, false},
        {AppCommand::previewCurrentSVG, {QStringLiteral("preview.svg:") + markdown}, false},
        {AppCommand::pinStickyFromClipboard, {QStringLiteral("sticky:") + markdown + QStringLiteral(" from Editor")}, false},
        {AppCommand::saveToObsidian, {QStringLiteral("obsidian:") + markdown}, false},
        {AppCommand::toggleShelf, {QStringLiteral("shelf.show")}, false},
        {AppCommand::history, {QStringLiteral("history:none")}, false},
        {AppCommand::settings, {QStringLiteral("settings")}, false},
    };
    for (const Case &c : cases) {
        f.targets.calls.clear();
        // Removes the clip that an export in an earlier row has added, so the history check
        // concerns the current row alone.
        f.setHistory({});
        // Starting hidden makes toggleShelf show the shelf. The text commands are still expected
        // to log a hide, so the router sends it without the shelf having to be visible.
        f.shelf.visible = false;
        f.copyText(markdown);
        f.router.run(c.command);
        // The command's number is printed because a failure inside the loop would not tell which
        // row it belongs to.
        EXPECT_EQ(f.targets.calls, c.calls) << int(c.command);
        EXPECT_EQ(historyTexts(f.store), c.addsToHistory ? QStringList{markdown} : QStringList()) << int(c.command);
        EXPECT_TRUE(f.notices.isEmpty()) << int(c.command);
    }
    // Nothing but the store wrote to the clipboard.
    EXPECT_TRUE(f.pasteboard.writes().isEmpty());

    // About and quit are plain callbacks counted by the fixture, not components, so they leave no
    // entry in the call log.
    f.router.run(AppCommand::about);
    EXPECT_EQ(f.aboutCalls, 1);
    f.router.run(AppCommand::quit);
    EXPECT_EQ(f.quitCalls, 1);
}

TEST_F(CommandRouterTest, StoreCommandsWriteTheClipboard)
{
    f.copyText(QStringLiteral("**bold** words"));
    f.router.run(AppCommand::convert);
    // The conversion finishes after run() has returned, so the test waits for the RTF before it
    // reads the text.
    ASSERT_TRUE(waitUntil([this] { return f.pasteboard.content().rtf.has_value(); }, 10000));
    // The Markdown asterisks have become formatting in the RTF and are gone from the plain text.
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("bold words"));

    f.copyText(QStringLiteral("plain please"));
    f.router.run(AppCommand::plainText);
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("plain please"));
    // The absence of HTML and the tag below show that the clipboard was rewritten as plain text;
    // the text alone equals what was copied.
    EXPECT_FALSE(f.pasteboard.content().html.has_value());
    EXPECT_EQ(f.pasteboard.content().otherTypes.value(marker), QByteArrayLiteral("plain"));

    // Cleaning keeps the source of the copied link.
    f.copyText(QStringLiteral("see https://example.org/a?utm_source=news&id=7 now"));
    f.router.run(AppCommand::cleanClipboardURL);
    // The words around the link are dropped, and of the query utm_source=news&id=7 only the
    // tracking parameter goes, leaving ?id=7.
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("https://example.org/a?id=7"));
    // Guards the first() calls below, which need a non-empty list.
    ASSERT_FALSE(f.store.items().isEmpty());
    EXPECT_EQ(describe(f.store.items().first()), QStringLiteral("https://example.org/a?id=7"));
    // The fixture's copies come from "Editor"; the cleaned link is a new text but still carries
    // that source.
    EXPECT_EQ(f.store.items().first().source, QStringLiteral("Editor"));
}

// connectAll() is left out on purpose. An absent component must be a silent no-op on both ways in,
// run() and the hot keys.
TEST_F(CommandRouterTest, MissingComponentsMakeCommandsAndHotKeysDoNothing)
{
    // With usable text on the clipboard, the silence can only come from the missing components and
    // not from a lack of input.
    f.copyText(QStringLiteral("text"));
    const AppCommand unavailable[] = {
        AppCommand::splitClipboardWords, AppCommand::aiSummarize, AppCommand::aiTranslate, AppCommand::aiPolish,
        AppCommand::runPrompt, AppCommand::exportCurrentWord, AppCommand::exportCurrentExcel,
        AppCommand::exportCurrentImage, AppCommand::previewCurrentHTML, AppCommand::recognizeImageTable,
        AppCommand::pinStickyFromClipboard, AppCommand::saveToObsidian,
        AppCommand::toggleShelf, AppCommand::history, AppCommand::settings, AppCommand::about,
    };
    for (const AppCommand command : unavailable) {
        EXPECT_FALSE(f.router.isAvailable(command)) << int(command);
        // Runs the command although it was reported as unavailable: isAvailable() is a question
        // for callers, and run() has to cope by itself. The id is there for runPrompt.
        f.router.run(command, QStringLiteral("preset.bullets"));
    }
    const GlobalShortcuts::Actions keys = f.router.hotKeyActions();
    keys.shelf();
    keys.imageTable();
    keys.ai(AIAction::summarize);
    keys.prompt(QStringLiteral("preset.bullets"));
    // Nothing may happen halfway either, such as an export adding its clip to the history before
    // it finds no exporter.
    EXPECT_TRUE(f.store.items().isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());
    EXPECT_TRUE(f.pasteboard.writes().isEmpty());
}

TEST_F(CommandRouterTest, HotKeysRunTheirCommands)
{
    f.connectAll();
    // Needed for the prompt key further down, which is refused while AI is off.
    f.preferences.setAiEnabled(true);
    f.shelf.visible = true;
    const GlobalShortcuts::Actions keys = f.router.hotKeyActions();

    // Convert and plain text from the keyboard leave a visible shelf open.
    f.copyText(QStringLiteral("plain please"));
    // The key differs from run(AppCommand::plainText), which closes an unpinned shelf first. The
    // visibility check after the conversion covers both keys.
    keys.plain();
    EXPECT_EQ(f.pasteboard.content().otherTypes.value(marker), QByteArrayLiteral("plain"));
    f.copyText(QStringLiteral("# Heading"));
    keys.convert();
    ASSERT_TRUE(waitUntil([this] { return f.pasteboard.content().rtf.has_value(); }, 10000));
    EXPECT_TRUE(f.shelf.visible);

    // The table key writes the clipboard's table back as a table.
    f.copyText(QStringLiteral("a\tb\nc\td"));
    keys.table();
    // Waits for the tag "excel" and not just for any write, because the conversion before it has
    // already left tagged content behind.
    ASSERT_TRUE(waitUntil([this] { return f.pasteboard.content().otherTypes.value(marker) == "excel"; }, 10000));
    // Tabs separate cells and line breaks separate rows, so this is a table of two by two. The
    // text form stays as it was copied and HTML is added to it.
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("a\tb\nc\td"));
    EXPECT_TRUE(f.pasteboard.content().html.has_value());

    f.copyImage();
    keys.imageTable();
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("recognizeTable:") + imageClip().title()});
    // Recognising a table leaves the shelf open too, as the log above with its single entry shows.
    EXPECT_TRUE(f.shelf.visible);

    f.copyText(QStringLiteral("words"));
    f.targets.calls.clear();
    keys.ai(AIAction::translate);
    keys.prompt(QStringLiteral("preset.bullets"));
    // The AI and prompt keys have hidden the shelf by now, so this toggle shows it, which gives
    // the last entry below.
    keys.shelf();
    // The template is passed by id but logged by its title, and each of the two text keys sends a
    // hide of its own before the AI call.
    EXPECT_EQ(f.targets.calls, (QStringList{QStringLiteral("shelf.hide"), QStringLiteral("ai.translate:words"),
                                            QStringLiteral("shelf.hide"), QStringLiteral("ai.present.提取要点:words"),
                                            QStringLiteral("shelf.show")}));
}

TEST_F(CommandRouterTest, PressedHotKeysReachTheRouterThroughTheRegistrar)
{
    f.connectAll();
    // Binds the router's actions to the registered keys. Before this call a press has nothing to
    // reach.
    f.shortcuts.start(f.router.hotKeyActions());
    // Looks the slot's shortcut up at the moment of the press, so the test does not depend on the
    // default keys. The slot must have a key, since keysym() is dereferenced unchecked.
    const auto press = [this](ShortcutSlot slot) {
        const KeyboardShortcut shortcut = f.shortcuts.shortcut(slot);
        return f.hotKeys.press(HotKeyCombination{*shortcut.keysym(), shortcut.qtModifiers()});
    };

    ASSERT_TRUE(press(ShortcutSlot::shelf));
    // The press is accepted at once, but its action may run later, hence the wait for the effect.
    EXPECT_TRUE(waitUntil([this] { return f.shelf.visible; }));

    f.copyText(QStringLiteral("plain please"));
    ASSERT_TRUE(press(ShortcutSlot::plain));
    EXPECT_TRUE(waitUntil([this] { return f.pasteboard.content().otherTypes.contains(marker); }));
    EXPECT_TRUE(f.shelf.visible);

    // A prompt template's own hot key runs that template.
    f.preferences.setAiEnabled(true);
    PromptTemplate custom{QStringLiteral("custom.k"), QStringLiteral("globe"), QStringLiteral("Mine"),
                          QStringLiteral("Do it."), true,
                          KeyboardShortcut{40, KeyboardShortcut::control | KeyboardShortcut::option, QStringLiteral("k")}};
    f.preferences.setPromptTemplates({custom});
    // The template keys are handed over explicitly here, after the preferences have been set, so
    // that the new shortcut is registered before it is pressed.
    f.shortcuts.syncTemplates(f.preferences.promptTemplates());
    f.copyText(QStringLiteral("some text"));
    f.targets.calls.clear();
    ASSERT_TRUE(f.hotKeys.press(HotKeyCombination{*custom.shortcut->keysym(), custom.shortcut->qtModifiers()}));
    // Looks for one entry and not for the whole log, because the unpinned shelf also logs a hide.
    EXPECT_TRUE(waitUntil([this] { return f.targets.calls.contains(QStringLiteral("ai.present.Mine:some text")); }));
    f.shortcuts.stop();
}

TEST_F(CommandRouterTest, ShelfClosesBeforeTextCommandsUnlessPinned)
{
    f.connectAll();
    f.preferences.setAiEnabled(true);
    // These commands work on the copied text and take the shelf out of the way; the list after it
    // holds commands that must leave it open, pinned or not.
    const AppCommand hiding[] = {AppCommand::convert, AppCommand::plainText, AppCommand::cleanClipboardURL,
                                 AppCommand::splitClipboardWords, AppCommand::aiPolish, AppCommand::runPrompt};
    const AppCommand leaving[] = {AppCommand::exportCurrentPDF, AppCommand::previewCurrentHTML,
                                  AppCommand::toggleRecording, AppCommand::pinStickyFromClipboard,
                                  AppCommand::recognizeImageTable, AppCommand::copyRecent};
    for (const bool pinned : {false, true}) {
        f.preferences.setShelfPinned(pinned);
        for (const AppCommand command : hiding) {
            f.shelf.visible = true;
            f.targets.calls.clear();
            // A link with a tracking parameter gives every command in the list something to do,
            // cleanClipboardURL included.
            f.copyText(QStringLiteral("https://example.org/?utm_source=x"));
            f.router.run(command, QStringLiteral("preset.bullets"));
            // The shelf starts visible, so it must end visible exactly when it is pinned.
            EXPECT_EQ(f.shelf.visible, pinned) << int(command);
            // The shelf goes before the work is done.
            if (!pinned) {
                // value(0) gives an empty string for an empty log, so a missing hide fails the
                // check without reading past the end.
                EXPECT_EQ(f.targets.calls.value(0), QStringLiteral("shelf.hide")) << int(command);
            }
        }
        for (const AppCommand command : leaving) {
            f.shelf.visible = true;
            // Run without an argument and with a link on the clipboard, some of these, such as
            // copyRecent and recognizeImageTable, find nothing to work on. The shelf has to stay
            // open in that case as well.
            f.router.run(command);
            EXPECT_TRUE(f.shelf.visible) << int(command);
        }
    }
}

TEST_F(CommandRouterTest, NothingToWorkOnPostsTheCommandsOwnNotice)
{
    f.connectAll();
    f.preferences.setAiEnabled(true);
    // A pinned shelf gets no hide call. Without this the text commands would log one and the call
    // log could not be expected to stay empty.
    f.preferences.setShelfPinned(true);
    // One command appears with several kinds of clipboard, because an empty one, a picture, files
    // and bare white space all have to count as no text.
    enum class Clipboard { spaces, empty, image, files, text, noLink };
    struct Case { AppCommand command; Clipboard clipboard; QString notice; };
    const Case cases[] = {
        {AppCommand::aiSummarize, Clipboard::spaces, noText},
        {AppCommand::aiTranslate, Clipboard::empty, noText},
        {AppCommand::aiPolish, Clipboard::image, noText},
        {AppCommand::pinStickyFromClipboard, Clipboard::files, stickyTextOnly},
        {AppCommand::pinStickyFromClipboard, Clipboard::empty, stickyTextOnly},
        {AppCommand::saveToObsidian, Clipboard::empty, noText},
        {AppCommand::exportCurrentWord, Clipboard::image, noExport},
        {AppCommand::exportCurrentPDF, Clipboard::empty, noExport},
        {AppCommand::exportCurrentImage, Clipboard::image, noExport},
        {AppCommand::previewCurrentSVG, Clipboard::image, noPreview},
        {AppCommand::recognizeImageTable, Clipboard::text, noImage},
        {AppCommand::cleanClipboardURL, Clipboard::noLink, noLink},
        {AppCommand::cleanClipboardURL, Clipboard::image, noLink},
    };
    for (const Case &c : cases) {
        switch (c.clipboard) {
        // Only white space, so a check for a non-empty string would not be enough to refuse it.
        case Clipboard::spaces: f.copyText(QStringLiteral(" \n\t ")); break;
        case Clipboard::empty: f.copyNothing(); break;
        case Clipboard::image: f.copyImage(); break;
        // The braces are needed: C++ does not allow a jump to a later case past the initialisation
        // of content.
        case Clipboard::files: {
            PasteboardContent content;
            content.fileURLs = QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))};
            f.pasteboard.setContent(content);
            break;
        }
        case Clipboard::text: f.copyText(QStringLiteral("text")); break;
        case Clipboard::noLink: f.copyText(QStringLiteral("no link here")); break;
        }
        f.notices.clear();
        f.targets.calls.clear();
        f.router.run(c.command);
        // Exactly one notice is allowed, so the general reason and the command's own may not both
        // be posted.
        EXPECT_EQ(errorMessages(f.notices), QStringList{c.notice}) << int(c.command);
        // Nothing else happens: no clip added, no window opened, nothing written.
        EXPECT_TRUE(f.store.items().isEmpty()) << int(c.command);
        EXPECT_TRUE(f.targets.calls.isEmpty()) << int(c.command);
        // writes() does not count the copies made by the fixture itself, so it stays empty
        // although each row has changed the clipboard.
        EXPECT_TRUE(f.pasteboard.writes().isEmpty()) << int(c.command);
    }
}

// pinSticky() and splitWords() take the clip as an argument, unlike the menu commands of the same
// kind, which read the clipboard.
TEST_F(CommandRouterTest, ClipMenusPinAndSplitTheirOwnClip)
{
    // The clipboard holds something else: the menus work on the clip they belong to.
    f.copyText(QStringLiteral("on the clipboard"));
    const ClipItem note = textClip(QStringLiteral("meeting at ten"), QStringLiteral("Mail"));
    const ClipItem blank = textClip(QStringLiteral("  \n "));
    const ClipItem picture = imageClip();
    const ClipItem files = filesClip({QStringLiteral("/tmp/a.txt")});

    // Nothing is connected yet: both entries are unavailable and do nothing.
    EXPECT_FALSE(f.router.isAvailable(AppCommand::pinStickyFromClipboard));
    EXPECT_FALSE(f.router.isAvailable(AppCommand::splitClipboardWords));
    f.router.pinSticky(note);
    f.router.splitWords(note);
    EXPECT_TRUE(f.targets.calls.isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());

    f.connectAll();
    // The clip is held by reference, which is fine because the clips are locals declared before
    // the table and outlive it.
    struct Case { const ClipItem &clip; QStringList pinCalls; QStringList pinNotices; QStringList splitCalls; };
    const Case cases[] = {
        {note, {QStringLiteral("sticky:meeting at ten from Mail")}, {}, {QStringLiteral("splitter:meeting at ten")}},
        // White space reaches the notes, which refuse it themselves.
        {blank, {QStringLiteral("sticky:  \n  from Editor")}, {}, {QStringLiteral("splitter:  \n ")}},
        // Not text: the router refuses a note; the splitter reports its own reason.
        {picture, {}, {stickyTextOnly}, {QStringLiteral("splitter:") + picture.title()}},
        {files, {}, {stickyTextOnly}, {QStringLiteral("splitter:") + files.title()}},
    };
    for (const Case &c : cases) {
        // Both logs are cleared for each clip, and the calls once more before the split, so
        // pinning and splitting are compared separately.
        f.targets.calls.clear();
        f.notices.clear();
        f.router.pinSticky(c.clip);
        EXPECT_EQ(f.targets.calls, c.pinCalls) << describe(c.clip).toStdString();
        EXPECT_EQ(errorMessages(f.notices), c.pinNotices) << describe(c.clip).toStdString();
        f.targets.calls.clear();
        f.router.splitWords(c.clip);
        // The splitter is called for pictures and files too, with the clip's title in the log;
        // only the sticky note is limited to text by the router.
        EXPECT_EQ(f.targets.calls, c.splitCalls) << describe(c.clip).toStdString();
    }
    // Neither touches the clipboard or the history.
    EXPECT_TRUE(f.pasteboard.writes().isEmpty());
    EXPECT_TRUE(f.store.items().isEmpty());
}

TEST_F(CommandRouterTest, ConcealedContentIsNamedOnlyByTheTableKey)
{
    f.connectAll();
    PasteboardContent secret;
    // The text by itself would be a usable table, so the refusal is due to the concealed type
    // added below.
    secret.text = QStringLiteral("a\tb\nc\td");
    secret.otherTypes.insert(QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray());
    f.pasteboard.setContent(secret);

    // The table key says why it did nothing. It is the one command here that tells concealed
    // content apart from an empty clipboard.
    f.router.hotKeyActions().table();
    EXPECT_EQ(errorMessages(f.notices), QStringList{concealed});
    // Other commands see nothing to work on.
    f.notices.clear();
    // For the export the concealed text does not exist, so it posts its usual notice and does not
    // reveal that something is hidden.
    f.router.run(AppCommand::exportCurrentWord);
    EXPECT_EQ(errorMessages(f.notices), QStringList{noExport});
    EXPECT_TRUE(f.pasteboard.writes().isEmpty());
    EXPECT_TRUE(f.store.items().isEmpty());
}

// An export of text that is already in the history must reuse that clip. With a new id the history
// window and the exporter would be talking about different clips.
TEST_F(CommandRouterTest, ExportOpensTheHistoryOnTheClipTheHistoryHolds)
{
    f.connectAll();
    // The same text was copied before: the history keeps that clip and its id.
    ClipItem earlier = textClip(QStringLiteral("# Report"));
    earlier.createdAt = earlier.createdAt.addSecs(-120);
    ClipItem other = textClip(QStringLiteral("other"));
    // Earlier is moved back 120 seconds and this one is 60 seconds after it, so other is the newer
    // clip and comes first in the history.
    other.createdAt = earlier.createdAt.addSecs(60);
    f.setHistory({other, earlier});
    f.copyText(QStringLiteral("# Report"));
    QUuid exported;
    // Catches the id when the exporter is called, since the call log shows only the text, which is
    // the same for both clips.
    f.exporter.onExport = [&](const ClipItem &item) { exported = item.id; };

    f.router.run(AppCommand::exportCurrentWord);
    // The old clip has moved from second place to the top and kept its id.
    EXPECT_EQ(f.store.items().first().id, earlier.id);
    EXPECT_EQ(exported, earlier.id);
    EXPECT_EQ(f.targets.calls,
              (QStringList{QStringLiteral("history:# Report"), QStringLiteral("export.word:# Report")}));

    // Excel takes a picture too: the exporter recognises its table.
    f.copyImage();
    f.targets.calls.clear();
    f.router.run(AppCommand::exportCurrentExcel);
    const QString picture = imageClip().title();
    // A picture is logged by its title, as it has no text.
    EXPECT_EQ(f.targets.calls,
              (QStringList{QStringLiteral("history:") + picture, QStringLiteral("export.excel:") + picture}));
    EXPECT_TRUE(f.notices.isEmpty());

    // Without a history window the export still runs.
    f.router.setHistory(nullptr);
    f.copyText(QStringLiteral("plain"));
    f.targets.calls.clear();
    // Only the router's link to the history window was removed. The store is still there, and the
    // export simply runs without the history entry in the log.
    f.router.run(AppCommand::exportCurrentHTML);
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("export.html:plain")});
}

// The calls that name a clip take everything from it. They neither look at the clipboard nor add
// the clip to the history.
TEST_F(CommandRouterTest, ClipCommandsWorkOnTheNamedClipOnly)
{
    // A clip being edited in the history window: not in the history, not on the clipboard.
    const ClipItem edited = textClip(QStringLiteral("# Edited"));
    // Different from the clip's text, so reading the wrong source would show in the log.
    f.copyText(QStringLiteral("clipboard text"));

    // Without the exporter nothing happens.
    f.router.exportClip(edited, ExportFormat::word);
    f.router.previewClip(edited, ExportFormat::html);
    f.router.saveClipToObsidian(edited);
    f.router.recognizeClipTable(imageClip());
    EXPECT_TRUE(f.targets.calls.isEmpty());

    f.connectAll();
    for (ExportFormat format : {ExportFormat::word, ExportFormat::pdf, ExportFormat::excel, ExportFormat::markdown,
                                ExportFormat::html, ExportFormat::svg, ExportFormat::xmind})
        f.router.exportClip(edited, format);
    f.router.previewClip(edited, ExportFormat::svg);
    f.router.saveClipToObsidian(edited);
    f.router.recognizeClipTable(imageClip());
    // Ignored without a notice, which is why the expected log ends with a single recognizeTable
    // entry.
    f.router.recognizeClipTable(edited); // not a picture
    const QString picture = imageClip().title();
    // There are no history entries and no hides here, unlike with the menu commands: the window
    // that owns the clip is already open.
    EXPECT_EQ(f.targets.calls,
              (QStringList{QStringLiteral("export.word:# Edited"), QStringLiteral("export.pdf:# Edited"),
                           QStringLiteral("export.excel:# Edited"), QStringLiteral("export.markdown:# Edited"),
                           QStringLiteral("export.html:# Edited"), QStringLiteral("export.svg:# Edited"),
                           QStringLiteral("export.xmind:# Edited"), QStringLiteral("preview.svg:# Edited"),
                           QStringLiteral("obsidian:# Edited"), QStringLiteral("recognizeTable:") + picture}));
    EXPECT_TRUE(f.store.items().isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());
}

// The exporter stays connected but cannot turn a picture into a table by itself. Without
// recognition the picture counts as nothing to export.
TEST_F(CommandRouterTest, PictureToExcelNeedsTableRecognition)
{
    f.connectAll();
    f.router.setImageTable(nullptr);
    f.copyImage();
    f.router.run(AppCommand::exportCurrentExcel);
    EXPECT_TRUE(f.targets.calls.isEmpty());
    // The refusal comes before the clip is added, so the history stays empty.
    EXPECT_TRUE(f.store.items().isEmpty());
    EXPECT_EQ(errorMessages(f.notices), QStringList{noExport});
}

TEST_F(CommandRouterTest, PageImagesAndTableRecognitionAreComponentsOfTheirOwn)
{
    f.connectAll();
    // Takes away one of the two image components to show that the other neither needs it nor
    // covers for it.
    f.router.setImageTable(nullptr);
    EXPECT_TRUE(f.router.isAvailable(AppCommand::exportCurrentImage));
    EXPECT_FALSE(f.router.isAvailable(AppCommand::recognizeImageTable));
    f.copyText(QStringLiteral("# Pages"));
    f.router.run(AppCommand::exportCurrentImage);
    EXPECT_EQ(f.targets.calls.last(), QStringLiteral("exportImage:# Pages"));
    // The image entries wait while an image export runs.
    EXPECT_FALSE(f.router.isExportingImages());
    // The router asks the component each time and keeps no copy of the state, so the change shows
    // at once.
    f.imageExport.exporting = true;
    EXPECT_TRUE(f.router.isExportingImages());

    f.router.setImageTable(&f.imageTable);
    f.router.setImageExport(nullptr);
    EXPECT_FALSE(f.router.isAvailable(AppCommand::exportCurrentImage));
    EXPECT_TRUE(f.router.isAvailable(AppCommand::recognizeImageTable));
    // The component's flag is still set, but the router no longer knows the component and must
    // answer false without it.
    EXPECT_FALSE(f.router.isExportingImages());
    f.targets.calls.clear();
    f.router.run(AppCommand::exportCurrentImage);
    EXPECT_TRUE(f.targets.calls.isEmpty());
}

// The order of choice is the clipboard's picture first, then the selected clip. A text on the
// clipboard does not block the second choice.
TEST_F(CommandRouterTest, ImageTableUsesTheClipboardImageElseTheSelectedOne)
{
    f.connectAll();
    // Blue here and green further down give different picture data, so the two cannot be taken for
    // the same clip.
    ClipItem selected = imageClip(pngBytes(Qt::blue));
    selected.createdAt = selected.createdAt.addSecs(-600);
    const ClipItem newer = textClip(QStringLiteral("newer"));
    f.setHistory({newer, selected});
    // The selected clip is the older one and not at the top, so picking the newest clip would fail
    // the test.
    f.store.setSelectedID(selected.id);
    QUuid recognized;
    f.imageTable.onRecognize = [&](const ClipItem &item) { recognized = item.id; };

    f.copyText(QStringLiteral("text on the clipboard"));
    f.router.run(AppCommand::recognizeImageTable);
    EXPECT_EQ(recognized, selected.id);
    // The selected clip moves to the top.
    EXPECT_EQ(f.store.items().first().id, selected.id);

    f.copyImage(pngBytes(Qt::green));
    f.router.run(AppCommand::recognizeImageTable);
    // A picture on the clipboard wins over the clip that was selected before.
    EXPECT_NE(recognized, selected.id);
    EXPECT_EQ(f.store.items().first().id, recognized);
    // Two clips at the start plus the copied picture make 3. Recognising the selected clip moved
    // it without making a second copy, and the copied text was not added.
    EXPECT_EQ(f.store.items().size(), 3);
    EXPECT_TRUE(f.notices.isEmpty());
}

TEST_F(CommandRouterTest, PromptTemplatesRunWithTheGuardedInstruction)
{
    f.connectAll();
    // Keeps hide calls out of the log, so it can be compared with the AI call alone or expected to
    // be empty.
    f.preferences.setShelfPinned(true);
    PromptTemplate custom{QStringLiteral("custom.x"), QStringLiteral("globe"), QStringLiteral("Shorten"),
                          QStringLiteral("Make it shorter."), true, std::nullopt};
    // The false is the enabled flag. This template exists in the preferences but must not run.
    PromptTemplate off{QStringLiteral("custom.off"), QStringLiteral("globe"), QStringLiteral("Off"),
                       QStringLiteral("-"), false, std::nullopt};
    f.preferences.setPromptTemplates({custom, off});
    // Pins the length of the guard text, so an accidental change to it does not go unnoticed.
    EXPECT_EQ(CommandRouter::promptGuard.size(), 93);

    // AI switched off: said only after the text check.
    f.copyNothing();
    // Both reasons apply now, no text and AI off, and only the first is reported.
    f.router.run(AppCommand::runPrompt, custom.id);
    EXPECT_EQ(errorMessages(f.notices), QStringList{noText});
    f.notices.clear();
    f.copyText(QStringLiteral("A long story."));
    f.router.run(AppCommand::runPrompt, custom.id);
    EXPECT_EQ(errorMessages(f.notices), QStringList{aiOff});
    EXPECT_TRUE(f.targets.calls.isEmpty());

    f.notices.clear();
    f.preferences.setAiEnabled(true);
    f.router.run(AppCommand::runPrompt, custom.id);
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("ai.present.Shorten:A long story.")});
    // The guard follows the template's own text directly, with no separator between them.
    EXPECT_EQ(f.ai.lastInstruction, QStringLiteral("Make it shorter.") + CommandRouter::promptGuard);

    // Disabled or deleted since the menu was built: nothing at all.
    f.targets.calls.clear();
    f.router.run(AppCommand::runPrompt, off.id);
    // An unknown id is handled like a disabled template. AI is on and there is text, so the id is
    // the only reason left for doing nothing.
    f.router.run(AppCommand::runPrompt, QStringLiteral("custom.deleted"));
    EXPECT_TRUE(f.targets.calls.isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());
}

TEST_F(CommandRouterTest, RecentClipIsCopiedOnlyWhileItExists)
{
    ClipItem first = textClip(QStringLiteral("first"));
    ClipItem second = textClip(QStringLiteral("second"));
    second.createdAt = second.createdAt.addSecs(-120);
    // Second lies 120 seconds back and first 60 seconds after it, so first is the newer. The tests
    // copy the older clip, which would reveal any change of order.
    first.createdAt = second.createdAt.addSecs(60);
    f.setHistory({first, second});
    // The id travels as text in the command's argument. The rows below try it as written, in lower
    // case, and in forms that match no clip.
    const QString secondID = UuidText::toString(second.id);
    struct Case { QString argument; bool copies; };
    const Case cases[] = {
        {secondID, true},
        {secondID.toLower(), true},
        {UuidText::toString(QUuid::createUuid()), false},
        {QStringLiteral("not an id"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        f.pasteboard.setContent({});
        // writes() keeps growing, so the count before the command marks where this row's writes
        // begin.
        const qsizetype before = f.pasteboard.writes().size();
        f.router.run(AppCommand::copyRecent, c.argument);
        // Rows that copy must write exactly one text, and the others none.
        EXPECT_EQ(f.writtenTexts(before), c.copies ? QStringList{QStringLiteral("second")} : QStringList())
            << c.argument.toStdString();
    }
    // The last copy was asked for with the lower case id, yet the tag has the form that toString()
    // gives: it comes from the clip and not from the argument.
    EXPECT_EQ(f.pasteboard.writes().last().otherTypes.value(marker), secondID.toUtf8());
    // The copy is reported, and the clip keeps its place and time.
    EXPECT_EQ(f.notices.size(), 2);
    // Two of the five rows copy, which gives the two notices counted above; the rows that fail are
    // silent. False means that the notice is no error.
    EXPECT_FALSE(f.notices.first().second);
    EXPECT_EQ(f.store.items().first().id, first.id);
    // Unlike copying the same text again, which brings an old clip to the top, this leaves the
    // history as it was.
    EXPECT_EQ(f.store.items().last().createdAt, second.createdAt);
}

TEST_F(CommandRouterTest, RecordingToggleFlipsThePreference)
{
    // Compares with the value found at the start, so the test does not depend on the default.
    const bool before = f.preferences.recording();
    f.router.run(AppCommand::toggleRecording);
    EXPECT_EQ(f.preferences.recording(), !before);
    f.router.run(AppCommand::toggleRecording);
    EXPECT_EQ(f.preferences.recording(), before);
}

TEST_F(CommandRouterTest, EditCommandsActOnTheFocusedTextField)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(QStringLiteral("hello"), &window);
    layout->addWidget(field);
    window.show();
    // A widget gets the keyboard focus only in an active window, and the commands look for the
    // focused field.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Without the focus every check below would fail for a reason that has nothing to do with the
    // router.
    ASSERT_EQ(QApplication::focusWidget(), field);

    f.router.run(AppCommand::selectAll);
    EXPECT_EQ(field->selectedText(), QStringLiteral("hello"));
    // Works on the selection made by selectAll, so the field ends up empty and "hello" is on the
    // clipboard for the paste at the end.
    f.router.run(AppCommand::cut);
    EXPECT_TRUE(field->text().isEmpty());
    f.router.run(AppCommand::undo);
    EXPECT_EQ(field->text(), QStringLiteral("hello"));
    // Undo can leave the restored text selected, and pasting would then replace it and give
    // "hello" again. The cursor goes to the end without selecting, so the paste appends.
    field->deselect();
    field->end(false);
    f.router.run(AppCommand::paste);
    EXPECT_EQ(field->text(), QStringLiteral("hellohello"));
}

} // namespace

// Outside the unnamed namespace but in the same source file, so the fixture class and the
// constants can still be used.
TEST_F(CommandRouterTest, TheAISettingsOpenOnTheirPageThroughTheSettingsTarget)
{
    // Without a settings window nothing opens and nothing is said.
    f.router.openAISettings();
    EXPECT_TRUE(f.notices.isEmpty());
    EXPECT_TRUE(f.targets.calls.isEmpty());

    f.connectAll();
    f.router.openAISettings();
    // A target entry of its own, different from the plain "settings" that AppCommand::settings
    // logs.
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("settings.ai")});
    EXPECT_TRUE(f.notices.isEmpty());
}

TEST_F(CommandRouterTest, AIAndImageExportOnAChosenClip)
{
    f.connectAll();
    // Must not turn up in any call below, since every call names its clip.
    f.copyText(QStringLiteral("on the clipboard"));
    const ClipItem text = storetest::storedTextClip(QStringLiteral("# chosen"));
    const QString chosen = describe(text);
    f.imageExport.styles = {{QStringLiteral("s1"), QStringLiteral("海报")}};
    int settingsOpened = 0;
    // The AI calls for a chosen clip ask for the settings through this callback of the store and
    // not through the settings target, so the call log stays empty.
    f.store.onOpenAISettings = [&] { ++settingsOpened; };

    // AI switched off opens its settings instead of running, and says nothing.
    f.router.runAIAction(text, AIAction::summarize);
    f.router.runAIPrompt(text, f.preferences.enabledPromptTemplates().first().id);
    // One for the action and one for the prompt. The menu's runPrompt would post a notice in the
    // same situation.
    EXPECT_EQ(settingsOpened, 2);
    EXPECT_TRUE(f.targets.calls.isEmpty());

    f.preferences.setAiEnabled(true);
    const PromptTemplate prompt = f.preferences.enabledPromptTemplates().first();
    f.router.runAIAction(text, AIAction::polish);
    f.router.runAIPrompt(text, prompt.id);
    // Leaves no entry, no notice and no request for the settings.
    f.router.runAIPrompt(text, QStringLiteral("no such template"));
    f.router.exportImage(text, QStringLiteral("s1"));
    // The shelf is not pinned, yet there is no hide in the list: commands for a chosen clip leave
    // it alone. The two-argument arg() fills both places in one pass, so a % in the title could
    // not be mistaken for a place.
    EXPECT_EQ(f.targets.calls, (QStringList{QStringLiteral("ai.polish:") + chosen,
                                            QStringLiteral("ai.present.%1:%2").arg(prompt.title, chosen),
                                            QStringLiteral("exportImage.s1:") + chosen}));
    // Still the instruction of the valid prompt, because the unknown template did not reach the
    // AI.
    EXPECT_EQ(f.ai.lastInstruction, prompt.prompt + CommandRouter::promptGuard);
    EXPECT_EQ(f.router.imageExportStyles().size(), 1);
    // Neither reads the clipboard nor adds to the history.
    EXPECT_TRUE(f.store.items().isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());
    EXPECT_EQ(settingsOpened, 2);

    // The running recognition is the image component's to tell and to cancel.
    const QUuid running = QUuid::createUuid();
    f.imageTable.recognizing = running;
    // The router passes the component's answer on and does not track the recognition itself.
    EXPECT_EQ(f.router.recognizingClip(), running);
    f.router.cancelTableRecognition();
    EXPECT_EQ(f.targets.calls.last(), QStringLiteral("cancelRecognition"));

    // Without the components nothing happens at all.
    RouterFixture bare;
    // AI has to be on here, otherwise the call would stop at the switch and never get as far as
    // the missing component.
    bare.preferences.setAiEnabled(true);
    bare.router.runAIAction(text, AIAction::polish);
    bare.router.exportImage(text, QStringLiteral("s1"));
    bare.router.cancelTableRecognition();
    EXPECT_TRUE(bare.targets.calls.isEmpty());
    // No component means no running recognition, given as an empty optional and not as a null id.
    EXPECT_EQ(bare.router.recognizingClip(), std::nullopt);
    EXPECT_TRUE(bare.router.imageExportStyles().isEmpty());
}
