// The registrar and the shortcut rows against a real X server, with key presses made by
// xdotool: run by tests/e2e/shortcuts_x11_test.sh under Xvfb with openbox. Under the
// offscreen platform every test skips.
#include "PlatformTestSupport.h"
#include "OtherXClient.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutControl.h"
#include "shortcuts/ShortcutSetting.h"
#include "settings/UserDefaults.h"
#include "platform/x11/X11GlobalHotKeys.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>



namespace {
// Gives every test a fresh list of the actions that hot keys have run. Key presses arrive through
// the X server, so results are waited for instead of being read straight after the press.
class ShortcutsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Placed in SetUp so that a skip comes before the test body grabs keys or opens a window.
        VASTEL_REQUIRE_X11();
    }

    // The lambdas write to the fixture, which outlives the registrars that the test bodies create
    // as locals. The prompt action is left unset; the template test adds its own.
    GlobalShortcuts::Actions recordingActions()
    {
        GlobalShortcuts::Actions actions;
        actions.convert = [this] { ran << QStringLiteral("convert"); };
        actions.table = [this] { ran << QStringLiteral("table"); };
        actions.shelf = [this] { ran << QStringLiteral("shelf"); };
        return actions;
    }
    // Returns as soon as the action is in the list, including one left there by an earlier press,
    // so clear the list before waiting for a repeat. Where false is expected the whole time is
    // spent, hence the short 300 ms passed there.
    bool ranWithin(const QString &action, int milliseconds = 5000)
    {
        return waitUntil([&] { return ran.contains(action); }, milliseconds);
    }

    QStringList ran;
};
} // namespace

TEST_F(ShortcutsX11Test, HotKeysFireTakenOnesReportAndChangedOnesAreGrabbedAgain)
{
    // The X server refuses a grab that a different client already holds, so the conflict needs a
    // connection of its own, made before the registrar starts.
    OtherXClient other;
    ASSERT_TRUE(other.grab(0x65)); // Ctrl+Alt+Super+E: the table slot's default
    UserDefaults defaults;
    X11GlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(recordingActions());
    EXPECT_EQ(shortcuts.error(), QStringLiteral("Excel 转换快捷键已被占用，请在设置中更改。"));

    // The conflict on one slot does not keep the others from being grabbed.
    pressKeys({QStringLiteral("ctrl+alt+super+w")});
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));
    pressKeys({QStringLiteral("ctrl+alt+space")});
    EXPECT_TRUE(ranWithin(QStringLiteral("shelf")));

    // Changing the slot releases the old combination and grabs the new one.
    ran.clear();
    // 0x1c0000 is Ctrl 0x40000, Alt 0x80000 and Super 0x100000 together.
    ASSERT_TRUE(shortcuts.update({40, 0x1c0000, QStringLiteral("k")}, ShortcutSlot::convert));
    // A successful change also clears the message left by the table slot's conflict at the start.
    EXPECT_FALSE(shortcuts.error());
    pressKeys({QStringLiteral("ctrl+alt+super+k")});
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));
    // The press of K has just added "convert"; left in the list, it would make the check on the
    // old combination see a hit at once.
    ran.clear();
    pressKeys({QStringLiteral("ctrl+alt+super+w")});
    EXPECT_FALSE(ranWithin(QStringLiteral("convert"), 300));
    // Its grab succeeds only if the registrar has really let W go. It stays alive to the end of
    // the test, which keeps W taken for the refused update below.
    OtherXClient third;
    EXPECT_TRUE(third.grab(0x77)); // W is free again

    // A combination another program holds (W, just taken by the third client; E is
    // still the table slot's own, though another program holds it too): refused, the
    // previous one still works.
    EXPECT_FALSE(shortcuts.update({13, 0x1c0000, QStringLiteral("w")}, ShortcutSlot::convert));
    EXPECT_EQ(shortcuts.error(), QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。"));
    pressKeys({QStringLiteral("ctrl+alt+super+k")});
    // No clear is needed before this press: the list was emptied above and the press of W added
    // nothing, so this entry comes from K.
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));

    shortcuts.stop();
    ran.clear();
    pressKeys({QStringLiteral("ctrl+alt+super+k")});
    EXPECT_FALSE(ranWithin(QStringLiteral("convert"), 300));
}

TEST_F(ShortcutsX11Test, TheRecorderTakesRealKeyPresses)
{
    QWidget window;
    auto *quit = new QAction(&window);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    bool quitFired = false;
    QObject::connect(quit, &QAction::triggered, &window, [&] { quitFired = true; });
    window.addAction(quit);
    QList<KeyboardShortcut> offered;
    // Created without a parent; adding it to the window's layout makes the window its owner.
    auto *row = new ShortcutSetting(QStringLiteral("Word 转换"), {13, 0x1c0000, QStringLiteral("W")},
                                    [&](const KeyboardShortcut &s) {
                                        offered << s;
                                        return true;
                                    });
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(row);
    window.resize(400, 80);
    window.show();
    window.activateWindow();
    // xdotool's keys go to whichever window has the keyboard, so nothing may be pressed before
    // this one is active.
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));

    ShortcutControl *control = row->control();
    control->button()->click();
    // The recorder must hold the focus as well, or the keys would reach another widget of the
    // window.
    ASSERT_TRUE(waitUntil([&] { return control->recorder()->hasFocus(); }));

    int refused = 0;
    // Counted over the rest of the test, because a real key press arrives from the event loop
    // after pressKeys has been called.
    QObject::connect(control, &ShortcutControl::refused, &window, [&] { ++refused; });
    pressKeys({QStringLiteral("shift+a")});
    EXPECT_TRUE(waitUntil([&] { return refused == 1; }));
    pressKeys({QStringLiteral("ctrl+q")}); // captured as a candidate, not the window's accelerator
    EXPECT_TRUE(waitUntil([&] { return offered.size() == 1; }));
    EXPECT_FALSE(quitFired);
    // value() gives a default shortcut if nothing was offered, so a failed wait above ends in a
    // failed comparison, not an index out of range.
    EXPECT_EQ(offered.value(0), (KeyboardShortcut{12, 0x40000, QStringLiteral("q")}));

    // The accepted Ctrl+Q ended the recording, so a second one has to be started.
    control->button()->click();
    ASSERT_TRUE(waitUntil([&] { return control->recorder()->hasFocus(); }));
    pressKeys({QStringLiteral("ctrl+alt+a")});
    ASSERT_TRUE(waitUntil([&] { return offered.size() == 2; }));
    EXPECT_EQ(offered[1], (KeyboardShortcut{0, 0xc0000, QStringLiteral("a")}));
    EXPECT_EQ(control->button()->text(), QStringLiteral("Ctrl+Alt+A"));
    EXPECT_FALSE(control->isRecording());
}

TEST_F(ShortcutsX11Test, TextFieldsKeepCopyAndPasteBesideTemplatesRecordedWithCommand)
{
    // Prompt templates on Super+C and Super+V, the combinations a user who thinks in
    // Cmd+C records; the real grab and xdotool's real key presses in a focused field.
    UserDefaults defaults;
    X11GlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts(defaults, hotKeys);
    GlobalShortcuts::Actions actions = recordingActions();
    // Records the id along with the action, so the two templates can be told apart: "prompt C" and
    // "prompt V".
    actions.prompt = [this](const QString &id) { ran << QStringLiteral("prompt ") + id; };
    shortcuts.start(actions);
    PromptTemplate copyTemplate;
    copyTemplate.id = QStringLiteral("C");
    copyTemplate.enabled = true;
    copyTemplate.shortcut = KeyboardShortcut{8, KeyboardShortcut::command, QStringLiteral("c")};
    PromptTemplate pasteTemplate;
    pasteTemplate.id = QStringLiteral("V");
    pasteTemplate.enabled = true;
    pasteTemplate.shortcut = KeyboardShortcut{9, KeyboardShortcut::command, QStringLiteral("v")};
    shortcuts.syncTemplates({copyTemplate, pasteTemplate});
    // Both templates must be registered, or the later check that Ctrl runs no template would prove
    // nothing.
    ASSERT_EQ(shortcuts.templateShortcuts().size(), 2);

    QWidget window;
    auto *source = new QLineEdit(&window);
    auto *target = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(source);
    layout->addWidget(target);
    window.resize(400, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    source->setFocus();
    ASSERT_TRUE(waitUntil([&] { return source->hasFocus(); }));

    typeText(QStringLiteral("copied words"));
    // The copy, paste and undo steps below all compare with this text, so the test stops here if
    // the typing did not arrive whole.
    ASSERT_TRUE(waitUntil([&] { return source->text() == QStringLiteral("copied words"); }));
    pressKeys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    // The field handles the keys in its own time, so the clipboard is polled; pasting earlier
    // could insert older content.
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("copied words"); }));

    target->setFocus();
    ASSERT_TRUE(waitUntil([&] { return target->hasFocus(); }));
    pressKeys({QStringLiteral("ctrl+v")});
    EXPECT_TRUE(waitUntil([&] { return target->text() == QStringLiteral("copied words"); }));
    // Cut and undo are tried too: the field has to empty and then get its text back, which shows
    // that both keys reached it.
    pressKeys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+x")});
    EXPECT_TRUE(waitUntil([&] { return target->text().isEmpty(); }));
    pressKeys({QStringLiteral("ctrl+z")});
    EXPECT_TRUE(waitUntil([&] { return target->text() == QStringLiteral("copied words"); }));
    // Checked before any press with Super, so an entry here would mean that a Ctrl combination had
    // set off a hot key. On failure the message lists what ran.
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString();

    // The templates themselves still answer to Super, and leave the field alone.
    pressKeys({QStringLiteral("super+c")});
    EXPECT_TRUE(ranWithin(QStringLiteral("prompt C")));
    pressKeys({QStringLiteral("super+v")});
    EXPECT_TRUE(ranWithin(QStringLiteral("prompt V")));
    EXPECT_EQ(target->text(), QStringLiteral("copied words"));
    shortcuts.stop();
}
