#include "CommandTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The tests compare these notices character for character, so a change to the router's wording has
// to be made here as well.
const QString noText = QStringLiteral("请先复制要处理的文本内容");
const QString noExport = QStringLiteral("请先复制要导出的 Markdown 或文字。");
const QString noPreview = QStringLiteral("请先复制要预览的 Markdown 或文字。");
const QString noImage = QStringLiteral("请先复制图片，或在Vastel历史中选中一张图片。");
const QString aiOff = QStringLiteral("请先在设置的 AI 页面启用并配置 AI。");

QString id(const ClipItem &item)
{
    return UuidText::toString(item.id);
}

// Returns the messages in the order posted and fails the calling test, without stopping it, if one
// was not flagged as an error. Comparing the result with a one-item list therefore also proves
// that exactly one notice was posted.
QStringList errorMessages(const FakeCommandStore &store)
{
    QStringList result;
    for (const auto &[message, isError] : store.notices) {
        EXPECT_TRUE(isError) << message.toStdString();
        result.append(message);
    }
    return result;
}

class CommandRouterTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so no clip, preference or connection
    // carries over from one test to the next.
    RouterFixture f;
};

// Runs one clip through a table of commands and compares the full, ordered list of calls for each.
// AI is never switched on here, yet the three aiXxx rows expect to reach the AI component: the
// router's own check of that setting applies to runPrompt.
TEST_F(CommandRouterTest, EveryMenuCommandReachesItsComponent)
{
    f.connectAll();
    // Without this the exportToNotes row would log nothing, because the command counts as
    // unavailable while notesAvailable() is false.
    f.exporter.notes = true;
    const ClipItem markdown = textClip(QStringLiteral("# Plan\n\n- a\n- b"));
    const QString clip = id(markdown);
    // The text commands close an unpinned shelf first.
    const QString hide = QStringLiteral("shelf.hide");
    // targetCalls is compared with f.targets in order, so a shelf.hide listed first must also
    // happen first. storeCalls is compared with writes(), which leaves out the clipboard reads.
    struct Case { AppCommand command; QStringList targetCalls; QStringList storeCalls; };
    const Case cases[] = {
        {AppCommand::convert, {hide}, {QStringLiteral("convertCurrent")}},
        {AppCommand::plainText, {hide}, {QStringLiteral("convertToPlainText")}},
        {AppCommand::splitClipboardWords, {hide, QStringLiteral("splitter")}, {}},
        {AppCommand::aiSummarize, {hide, QStringLiteral("ai.summarize:") + clip}, {}},
        {AppCommand::aiTranslate, {hide, QStringLiteral("ai.translate:") + clip}, {}},
        {AppCommand::aiPolish, {hide, QStringLiteral("ai.polish:") + clip}, {}},
        {AppCommand::exportCurrentWord, {QStringLiteral("history:") + clip, QStringLiteral("export.word:") + clip},
         {QStringLiteral("add:") + clip}},
        {AppCommand::exportCurrentPDF, {QStringLiteral("history:") + clip, QStringLiteral("export.pdf:") + clip},
         {QStringLiteral("add:") + clip}},
        {AppCommand::exportCurrentExcel, {QStringLiteral("history:") + clip, QStringLiteral("export.excel:") + clip},
         {QStringLiteral("add:") + clip}},
        {AppCommand::exportCurrentHTML, {QStringLiteral("history:") + clip, QStringLiteral("export.html:") + clip},
         {QStringLiteral("add:") + clip}},
        {AppCommand::exportCurrentSVG, {QStringLiteral("history:") + clip, QStringLiteral("export.svg:") + clip},
         {QStringLiteral("add:") + clip}},
        {AppCommand::exportCurrentXMind, {QStringLiteral("history:") + clip, QStringLiteral("export.xmind:") + clip},
         {QStringLiteral("add:") + clip}},
        {AppCommand::exportCurrentImage, {QStringLiteral("history:") + clip, QStringLiteral("exportImage:") + clip},
         {QStringLiteral("add:") + clip}},
        // A preview adds nothing to the history and opens no history window.
        {AppCommand::previewCurrentHTML, {QStringLiteral("preview.html:") + clip}, {}},
        {AppCommand::previewCurrentSVG, {QStringLiteral("preview.svg:") + clip}, {}},
        {AppCommand::pinStickyFromClipboard, {QStringLiteral("sticky:# Plan\n\n- a\n- b from Editor")}, {}},
        {AppCommand::saveToObsidian, {QStringLiteral("obsidian:") + clip}, {}},
        {AppCommand::exportToNotes, {QStringLiteral("notes:") + clip}, {}},
        {AppCommand::toggleShelf, {QStringLiteral("shelf.show")}, {}},
        {AppCommand::history, {QStringLiteral("history:none")}, {}},
        {AppCommand::settings, {QStringLiteral("settings")}, {}},
    };
    // State is reset for each row, so rows do not depend on their order. The shelf starts hidden,
    // which makes toggleShelf log shelf.show; the text commands still log shelf.hide, because
    // hide() is called without asking whether the shelf is visible.
    for (const Case &c : cases) {
        f.targets.calls.clear();
        f.store.log.calls.clear();
        f.store.history.clear();
        f.shelf.visible = false;
        f.store.current = markdown;
        f.router.run(c.command);
        EXPECT_EQ(f.targets.calls, c.targetCalls) << int(c.command);
        EXPECT_EQ(f.store.writes(), c.storeCalls) << int(c.command);
        EXPECT_TRUE(f.store.notices.isEmpty()) << int(c.command);
        // The clipboard is read without the capture-type filter.
        for (const QString &call : f.store.log.calls) {
            if (call.startsWith(QStringLiteral("readCurrent")))
                EXPECT_EQ(call, QStringLiteral("readCurrent:0"));
        }
    }

    // About and quit are plain callbacks, not components, so they leave no entry in f.targets and
    // are counted instead.
    f.router.run(AppCommand::about);
    EXPECT_EQ(f.aboutCalls, 1);
    f.router.run(AppCommand::quit);
    EXPECT_EQ(f.quitCalls, 1);
}

// Nothing is connected at first, so each listed command must report itself unavailable and do
// nothing when it is run anyway. Quit is not in the list because RouterFixture sets it in its
// constructor, whereas about is set only by connectAll().
TEST_F(CommandRouterTest, MissingComponentsMakeCommandsAndHotKeysDoNothing)
{
    // With text on the clipboard, a recognizeImageTable that got past the missing component would
    // post the "copy an image" notice, and the check for empty notices would catch it.
    f.store.current = textClip(QStringLiteral("text"));
    f.store.selectedID = std::nullopt;
    const AppCommand unavailable[] = {
        AppCommand::splitClipboardWords, AppCommand::aiSummarize, AppCommand::aiTranslate,
        AppCommand::aiPolish, AppCommand::runPrompt, AppCommand::exportCurrentWord, AppCommand::exportCurrentExcel,
        AppCommand::exportCurrentImage, AppCommand::previewCurrentHTML, AppCommand::recognizeImageTable,
        AppCommand::pinStickyFromClipboard, AppCommand::saveToObsidian, AppCommand::exportToNotes,
        AppCommand::toggleShelf, AppCommand::history, AppCommand::settings, AppCommand::about,
    };
    for (const AppCommand command : unavailable) {
        EXPECT_FALSE(f.router.isAvailable(command)) << int(command);
        f.router.run(command, QStringLiteral("preset.bullets"));
    }
    // The hot keys must hold back in the same way. The convert, plain and table keys are not
    // tried, since they work on the store and need no component.
    const GlobalShortcuts::Actions keys = f.router.hotKeyActions();
    keys.shelf();
    keys.imageTable();
    keys.ai(AIAction::summarize);
    keys.prompt(QStringLiteral("preset.bullets"));
    EXPECT_TRUE(f.store.writes().isEmpty());
    EXPECT_TRUE(f.store.notices.isEmpty());

    // The Notes entry needs an exporter that reaches a notes application.
    f.connectAll();
    // connectAll() hands over the exporter, but its notes flag is still false, so being connected
    // is not enough to make this command available.
    EXPECT_FALSE(f.router.isAvailable(AppCommand::exportToNotes));
    f.router.run(AppCommand::exportToNotes);
    EXPECT_TRUE(f.targets.calls.isEmpty());
}

// The first half uses an image clip for the keys that work on the store and on tables, the second
// a text clip for the AI keys. The two halves cannot share a clip: the AI actions refuse an image.
TEST_F(CommandRouterTest, HotKeysRunTheirCommands)
{
    f.connectAll();
    const ClipItem image = imageClip();
    f.store.current = image;
    // The table key reads its text from the pasteboard, while imageTable takes the store's current
    // clip, so the two are set separately. The tabs and line break here give the rows {a, b} and
    // {c, d}, logged as "a,b|c,d".
    f.pasteboard.setContent({.text = QStringLiteral("a\tb\nc\td")});
    // Needed for the prompt key only: with AI off it would post a notice in place of the
    // ai.present entry.
    f.preferences.setAiEnabled(true);
    f.shelf.visible = true;

    const GlobalShortcuts::Actions keys = f.router.hotKeyActions();
    // Convert and plain text from the keyboard leave a visible shelf open.
    keys.convert();
    keys.plain();
    keys.table();
    keys.imageTable();
    // The order follows the key presses. The image is added to the history as part of imageTable,
    // and its entry among the targets is the only one, which shows that convert and plain did not
    // hide the shelf.
    EXPECT_EQ(f.store.writes(), (QStringList{QStringLiteral("convertCurrent"), QStringLiteral("convertToPlainText"),
                                             QStringLiteral("writeTable:a,b|c,d"), QStringLiteral("add:") + id(image)}));
    EXPECT_EQ(f.targets.calls, (QStringList{QStringLiteral("recognizeTable:") + id(image)}));

    const ClipItem words = textClip(QStringLiteral("words"));
    f.store.current = words;
    f.targets.calls.clear();
    keys.ai(AIAction::translate);
    // The log holds the template's title, not its id, so this relies on preset.bullets being an
    // enabled template in untouched preferences.
    keys.prompt(QStringLiteral("preset.bullets"));
    keys.shelf();
    // Both AI keys call hide(), the second time on a shelf that is already hidden. The shelf key
    // therefore finds it hidden and shows it.
    EXPECT_EQ(f.targets.calls, (QStringList{QStringLiteral("shelf.hide"), QStringLiteral("ai.translate:") + id(words),
                                            QStringLiteral("shelf.hide"),
                                            QStringLiteral("ai.present.提取要点:") + id(words),
                                            QStringLiteral("shelf.show")}));
}

// Runs both groups of commands with the shelf unpinned and then pinned. A new text command that
// should close the shelf belongs in hiding; one that opens or copies something beside it belongs
// in leaving.
TEST_F(CommandRouterTest, ShelfClosesBeforeTextCommandsUnlessPinned)
{
    f.connectAll();
    f.preferences.setAiEnabled(true);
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
            // One text that suits the whole group: it is not blank, so the AI commands and the
            // splitter have something to work on, and it holds a link for cleanClipboardURL.
            f.store.current = textClip(QStringLiteral("https://example.org/?utm_source=x"));
            f.router.run(command, QStringLiteral("preset.bullets"));
            // Unpinned, the shelf must end up hidden (visible == false == pinned); pinned, it must
            // stay visible. One comparison covers both passes.
            EXPECT_EQ(f.shelf.visible, pinned) << int(command);
            // The shelf goes before the work is done.
            if (!pinned)
                EXPECT_EQ(f.targets.calls.value(0), QStringLiteral("shelf.hide")) << int(command);
        }
        // Only visibility counts here, so it does not matter that some of these do no real work:
        // recognizeImageTable finds text instead of an image, and copyRecent gets no id.
        for (const AppCommand command : leaving) {
            f.shelf.visible = true;
            f.router.run(command);
            EXPECT_TRUE(f.shelf.visible) << int(command);
        }
    }
}

TEST_F(CommandRouterTest, NothingToWorkOnPostsTheCommandsOwnNotice)
{
    f.connectAll();
    // A pinned shelf is not hidden, so no shelf.hide entry gets into f.targets and the list can be
    // required to be empty.
    f.preferences.setShelfPinned(true);
    f.exporter.notes = true;
    f.preferences.setAiEnabled(true);
    // An empty current stands for a clipboard with nothing readable on it; the other rows hold a
    // clip of a kind, or with a text, that the command cannot use.
    struct Case {
        AppCommand command;
        std::optional<ClipItem> current;
        QString notice;
    };
    // Text made only of white space counts as no text. exportCurrentExcel has no image row because
    // it accepts pictures. The recognizeImageTable row depends on the history being empty: a
    // selected image there would be used instead of posting the notice.
    const Case cases[] = {
        {AppCommand::aiSummarize, textClip(QStringLiteral(" \n\t ")), noText},
        {AppCommand::aiTranslate, std::nullopt, noText},
        {AppCommand::aiPolish, imageClip(), noText},
        {AppCommand::pinStickyFromClipboard, filesClip({QStringLiteral("/tmp/a.txt")}), noText},
        {AppCommand::saveToObsidian, std::nullopt, noText},
        {AppCommand::exportToNotes, imageClip(), noText},
        {AppCommand::exportCurrentWord, imageClip(), noExport},
        {AppCommand::exportCurrentPDF, std::nullopt, noExport},
        {AppCommand::exportCurrentImage, imageClip(), noExport},
        {AppCommand::previewCurrentSVG, imageClip(), noPreview},
        {AppCommand::recognizeImageTable, textClip(QStringLiteral("text")), noImage},
        {AppCommand::cleanClipboardURL, textClip(QStringLiteral("no link here")), QStringLiteral("剪贴板里没有找到链接")},
        {AppCommand::cleanClipboardURL, imageClip(), QStringLiteral("剪贴板里没有找到链接")},
    };
    for (const Case &c : cases) {
        f.store.notices.clear();
        f.store.log.calls.clear();
        f.targets.calls.clear();
        f.store.current = c.current;
        f.router.run(c.command);
        EXPECT_EQ(errorMessages(f.store), QStringList{c.notice}) << int(c.command);
        // Nothing else happens: no clip added, no window opened.
        EXPECT_TRUE(f.store.writes().isEmpty()) << int(c.command);
        EXPECT_TRUE(f.targets.calls.isEmpty()) << int(c.command);
    }
}

// The pasteboard holds a valid table in the first half, so only the store's secret flag can be
// what stops the key. The notice then comes from the router and writeTable is not called.
TEST_F(CommandRouterTest, TableKeyNamesConcealedContent)
{
    f.connectAll();
    f.store.secret = true;
    f.pasteboard.setContent({.text = QStringLiteral("a\tb\nc\td")});
    f.router.hotKeyActions().table();
    EXPECT_EQ(errorMessages(f.store), QStringList{QStringLiteral("当前内容被标记为私密，未读取或转换")});
    EXPECT_TRUE(f.store.writes().isEmpty());

    // Without a table the store is still asked, and reports it itself.
    f.store.secret = false;
    f.pasteboard.setContent({.text = QStringLiteral("no table")});
    f.router.hotKeyActions().table();
    EXPECT_EQ(f.store.writes(), QStringList{QStringLiteral("writeTable:none")});
}

// The link is taken out of the surrounding words, loses utm_source and keeps id=7, and the source
// "Firefox" travels with it. No component is connected, so the command must also cope with having
// no shelf to hide.
TEST_F(CommandRouterTest, CleanedLinkKeepsTheClipsSource)
{
    f.store.current = textClip(QStringLiteral("see https://example.org/a?utm_source=news&id=7 now"), QStringLiteral("Firefox"));
    f.router.run(AppCommand::cleanClipboardURL);
    EXPECT_EQ(f.store.writes(), QStringList{QStringLiteral("writeCleanedURL:https://example.org/a?id=7 from Firefox")});
    EXPECT_TRUE(f.store.notices.isEmpty());
}

TEST_F(CommandRouterTest, ExportOpensTheHistoryOnTheClipTheHistoryHolds)
{
    f.connectAll();
    // The same text was copied before: the history keeps that clip and its id.
    const ClipItem earlier = textClip(QStringLiteral("# Report"));
    const ClipItem other = textClip(QStringLiteral("other"));
    // The earlier clip sits second and shares its fingerprint with the new one. The store's add()
    // moves it to the front and drops the new clip, so the router has to use the clip the history
    // holds after adding; the id of again would point the history window at nothing.
    f.store.history = {other, earlier};
    const ClipItem again = textClip(QStringLiteral("# Report"));
    f.store.current = again;

    f.router.run(AppCommand::exportCurrentWord);
    EXPECT_EQ(f.store.history.first().id, earlier.id);
    EXPECT_EQ(f.targets.calls,
              (QStringList{QStringLiteral("history:") + id(earlier), QStringLiteral("export.word:") + id(earlier)}));

    // Excel takes a picture too: the exporter recognises its table.
    const ClipItem picture = imageClip();
    f.store.current = picture;
    f.targets.calls.clear();
    f.router.run(AppCommand::exportCurrentExcel);
    EXPECT_EQ(f.targets.calls,
              (QStringList{QStringLiteral("history:") + id(picture), QStringLiteral("export.excel:") + id(picture)}));
    EXPECT_TRUE(f.store.notices.isEmpty());

    // Without a history window the export still runs.
    f.router.setHistory(nullptr);
    f.store.current = textClip(QStringLiteral("plain"));
    f.targets.calls.clear();
    f.router.run(AppCommand::exportCurrentHTML);
    // One entry in all means that no "history:" call came before the export. The clip was built in
    // place and its id is not at hand, so only the prefix is compared.
    ASSERT_EQ(f.targets.calls.size(), 1);
    EXPECT_TRUE(f.targets.calls[0].startsWith(QStringLiteral("export.html:")));
}

TEST_F(CommandRouterTest, ImageTableUsesTheClipboardImageElseTheSelectedOne)
{
    f.connectAll();
    const ClipItem selected = imageClip(QByteArrayLiteral("selected png"));
    const ClipItem older = textClip(QStringLiteral("older"));
    f.store.history = {older, selected};
    // The store finds the selection by looking this id up in its history, so the clip has to be in
    // the list as well.
    f.store.selectedID = selected.id;
    f.store.current = textClip(QStringLiteral("text on the clipboard"));

    f.router.run(AppCommand::recognizeImageTable);
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("recognizeTable:") + id(selected)});
    // The selected clip moves to the top.
    EXPECT_EQ(f.store.history.first().id, selected.id);

    // The earlier image is still selected, so this shows that an image on the clipboard wins over
    // the selection.
    const ClipItem copied = imageClip(QByteArrayLiteral("copied png"));
    f.store.current = copied;
    f.targets.calls.clear();
    f.router.run(AppCommand::recognizeImageTable);
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("recognizeTable:") + id(copied)});
    EXPECT_TRUE(f.store.notices.isEmpty());
}

TEST_F(CommandRouterTest, PromptTemplatesRunWithTheGuardedInstruction)
{
    f.connectAll();
    // Keeps shelf.hide out of f.targets, so the lists below hold AI calls only.
    f.preferences.setShelfPinned(true);
    PromptTemplate custom{QStringLiteral("custom.x"), QStringLiteral("globe"), QStringLiteral("Shorten"),
                          QStringLiteral("Make it shorter."), true, std::nullopt};
    // The false in the fifth place switches this template off; it is in the list but must not run.
    PromptTemplate off{QStringLiteral("custom.off"), QStringLiteral("globe"), QStringLiteral("Off"),
                       QStringLiteral("-"), false, std::nullopt};
    f.preferences.setPromptTemplates({custom, off});
    // An edit that changes the guard's length fails here, and this number has to change with it.
    EXPECT_EQ(CommandRouter::promptGuard.size(), 93);

    // AI switched off: said only after the text check.
    f.store.current = std::nullopt;
    f.router.run(AppCommand::runPrompt, custom.id);
    EXPECT_EQ(errorMessages(f.store), QStringList{noText});
    f.store.notices.clear();
    const ClipItem text = textClip(QStringLiteral("A long story."));
    f.store.current = text;
    f.router.run(AppCommand::runPrompt, custom.id);
    EXPECT_EQ(errorMessages(f.store), QStringList{aiOff});
    EXPECT_TRUE(f.targets.calls.isEmpty());

    f.store.notices.clear();
    f.preferences.setAiEnabled(true);
    f.router.run(AppCommand::runPrompt, custom.id);
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("ai.present.Shorten:") + id(text)});
    // The guard follows the template's own instruction directly, with no separator added between
    // them.
    EXPECT_EQ(f.ai.lastInstruction, QStringLiteral("Make it shorter.") + CommandRouter::promptGuard);

    // Disabled or deleted since the menu was built: nothing at all.
    f.targets.calls.clear();
    // AI is on and there is text, so only the template lookup can stop these two runs. The first
    // id is found but switched off, the second is not found.
    f.router.run(AppCommand::runPrompt, off.id);
    f.router.run(AppCommand::runPrompt, QStringLiteral("custom.deleted"));
    EXPECT_TRUE(f.targets.calls.isEmpty());
    EXPECT_TRUE(f.store.notices.isEmpty());
}

TEST_F(CommandRouterTest, RecentClipIsCopiedOnlyWhileItExists)
{
    const ClipItem first = textClip(QStringLiteral("first"));
    const ClipItem second = textClip(QStringLiteral("second"));
    f.store.history = {first, second};
    struct Case { QString argument; QStringList writes; };
    // The id is matched by value, so its lower-case form finds the clip too and the log shows the
    // usual form. A valid id that is not in the history, a text that is no id and an empty
    // argument copy nothing and raise no error.
    const Case cases[] = {
        {id(second), {QStringLiteral("copy:") + id(second)}},
        {id(second).toLower(), {QStringLiteral("copy:") + id(second)}},
        {UuidText::toString(QUuid::createUuid()), {}},
        {QStringLiteral("not an id"), {}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        f.store.log.calls.clear();
        f.router.run(AppCommand::copyRecent, c.argument);
        EXPECT_EQ(f.store.writes(), c.writes) << c.argument.toStdString();
    }
    // The clip keeps its place.
    EXPECT_EQ(f.store.history.first().id, first.id);
}

TEST_F(CommandRouterTest, RecordingToggleFlipsThePreference)
{
    // Compares with the starting value, so the test holds whichever way the preference is set by
    // default.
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
    // Qt reports a focus widget only inside the active window, so the window is activated before
    // the field takes focus. The ASSERT stops the test if that failed, since the edit commands
    // would then have no field to act on.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    f.router.run(AppCommand::selectAll);
    EXPECT_EQ(field->selectedText(), QStringLiteral("hello"));
    // Cut puts "hello" on the application's real clipboard, not on f.pasteboard, and the paste
    // below reads it from there.
    f.router.run(AppCommand::cut);
    EXPECT_TRUE(field->text().isEmpty());
    f.router.run(AppCommand::undo);
    EXPECT_EQ(field->text(), QStringLiteral("hello"));
    // Paste replaces a selection. Clearing it and moving the cursor to the end makes the pasted
    // text follow the restored one, giving "hellohello" and not "hello".
    field->deselect();
    field->end(false);
    f.router.run(AppCommand::paste);
    EXPECT_EQ(field->text(), QStringLiteral("hellohello"));
}

} // namespace
