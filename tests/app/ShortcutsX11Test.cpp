// The registrar and the shortcut rows against a real X server, with key presses made by
// xdotool: run by tests/e2e/shortcuts_x11_test.sh under Xvfb with openbox. Under the
// offscreen platform every test skips.
#include "GlobalShortcuts.h"
#include "ShortcutControl.h"
#include "ShortcutSetting.h"
#include "UserDefaults.h"
#include "X11GlobalHotKeys.h"

#include <QAction>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "WaitUntil.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {
// Another X client holding a combination (Ctrl+Alt+Super plus a key) on the root window.
class OtherClient {
public:
    // A null display name makes xcb use DISPLAY, so this is a second connection to the server that
    // Qt talks to. X counts each connection as its own client, which is what lets its grab collide
    // with the registrar's.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    // The server drops a client's key grabs when its connection closes, so a combination counts as
    // taken just as long as this object lives.
    ~OtherClient() { xcb_disconnect(m_connection); }
    bool grab(quint32 keysym)
    {
        // X grabs physical keycodes, not symbols, so the keysym is looked up in the server's
        // current keyboard mapping first.
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // A grab of a combination that another client holds fails with an error from the server.
        // The checked form keeps that error for this cookie, and xcb_request_check waits for the
        // server's verdict.
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4,
                                 codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(codes);
        xcb_key_symbols_free(symbols);
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
};

// The ASSERT macros return from this helper, not from the test that called it: a failed xdotool
// marks the test as failed, but its next lines still run. A finished xdotool does not mean that
// the program has handled the key yet, so callers wait for the effect.
void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0);
}

void key(const char *combination)
{
    xdotool({QStringLiteral("key"), QString::fromLatin1(combination)});
}

class ShortcutsX11Test : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no X connection is tried on
    // another platform.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display and the xcb platform";
    }

    // Each action only notes its name in ran. The lambdas hold this, which works because the
    // fixture outlives the GlobalShortcuts object local to the test body.
    GlobalShortcuts::Actions recordingActions()
    {
        GlobalShortcuts::Actions actions;
        actions.convert = [this] { ran << QStringLiteral("convert"); };
        actions.table = [this] { ran << QStringLiteral("table"); };
        actions.shelf = [this] { ran << QStringLiteral("shelf"); };
        return actions;
    }
    // Looks for the name anywhere in ran, so an entry from an earlier press would satisfy it at
    // once: clear ran before checking the same action again. Checks that nothing fires pass a
    // short limit, because they use up the whole of it.
    bool ranWithin(const QString &action, int milliseconds = 5000)
    {
        return waitUntil([&] { return ran.contains(action); }, milliseconds);
    }

    QStringList ran;
};
} // namespace

// Follows one registrar through start, a change, a refused change and stop. The convert slot goes
// from W to K, fails to go to E and stays on K.
TEST_F(ShortcutsX11Test, HotKeysFireTakenOnesReportAndChangedOnesAreGrabbedAgain)
{
    // Has to grab before start(), or the registrar would get E first. It stays in scope to the
    // end, so E is still taken when the convert slot asks for it later.
    OtherClient other;
    ASSERT_TRUE(other.grab(0x65)); // Ctrl+Alt+Super+E: the table slot's default
    UserDefaults defaults;
    X11GlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(recordingActions());
    // One taken combination is reported but does not stop the others: convert and shelf are
    // pressed next and must fire.
    EXPECT_EQ(shortcuts.error(), QStringLiteral("Excel 转换快捷键已被占用，请在设置中更改。"));

    key("ctrl+alt+super+w");
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));
    key("ctrl+alt+space");
    EXPECT_TRUE(ranWithin(QStringLiteral("shelf")));

    // Changing the slot releases the old combination and grabs the new one.
    ran.clear();
    // The second value is a set of modifier bits. The recorder test below shows 0x40000 for Ctrl
    // and 0xc0000 for Ctrl+Alt; 0x1c0000 adds 0x100000 for Super, which matches the
    // ctrl+alt+super+k pressed below.
    ASSERT_TRUE(shortcuts.update({40, 0x1c0000, QStringLiteral("k")}, ShortcutSlot::convert));
    EXPECT_FALSE(shortcuts.error());
    key("ctrl+alt+super+k");
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));
    // Without this the convert noted for K would make the check on W find an old entry.
    ran.clear();
    key("ctrl+alt+super+w");
    EXPECT_FALSE(ranWithin(QStringLiteral("convert"), 300));
    // Silence after pressing W could also mean that the key is still grabbed and ignored. A fresh
    // client that gets the grab proves that the registrar let go of it.
    OtherClient third;
    EXPECT_TRUE(third.grab(0x77)); // W is free again

    // A combination another program holds: refused, the previous one still works.
    EXPECT_FALSE(shortcuts.update({14, 0x1c0000, QStringLiteral("e")}, ShortcutSlot::convert));
    EXPECT_EQ(shortcuts.error(), QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。"));
    key("ctrl+alt+super+k");
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));

    // K worked a moment ago, so silence after this shows that stop() ended the hot keys.
    shortcuts.stop();
    ran.clear();
    key("ctrl+alt+super+k");
    EXPECT_FALSE(ranWithin(QStringLiteral("convert"), 300));
}

TEST_F(ShortcutsX11Test, TheRecorderTakesRealKeyPresses)
{
    QWidget window;
    auto *quit = new QAction(&window);
    // A competing accelerator: if the recorder let Ctrl+Q through, this action would fire and set
    // quitFired.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    bool quitFired = false;
    QObject::connect(quit, &QAction::triggered, &window, [&] { quitFired = true; });
    window.addAction(quit);
    QList<KeyboardShortcut> offered;
    // Created without a parent; adding it to the layout makes the window its owner. The callback
    // returns true, which accepts each combination offered.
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
    // xdotool types into whatever window has the focus, so keys sent before this point could go
    // elsewhere.
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));

    ShortcutControl *control = row->control();
    control->button()->click();
    ASSERT_TRUE(waitUntil([&] { return control->recorder()->hasFocus(); }));

    int refused = 0;
    QObject::connect(control, &ShortcutControl::refused, &window, [&] { ++refused; });
    // Shift with a letter is refused. Recording goes on afterwards, since Ctrl+Q is captured next
    // without another click on the button.
    key("shift+a");
    EXPECT_TRUE(waitUntil([&] { return refused == 1; }));
    key("ctrl+q"); // captured as a candidate, not the window's accelerator
    EXPECT_TRUE(waitUntil([&] { return offered.size() == 1; }));
    EXPECT_FALSE(quitFired);
    // value(0) gives a default shortcut when the list is empty, so a missed key fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(offered.value(0), (KeyboardShortcut{12, 0x40000, QStringLiteral("q")}));

    // The accepted Ctrl+Q ended the recording, so it has to be started again.
    control->button()->click();
    ASSERT_TRUE(waitUntil([&] { return control->recorder()->hasFocus(); }));
    key("ctrl+alt+a");
    // An ASSERT, because offered[1] below needs the second entry to exist.
    ASSERT_TRUE(waitUntil([&] { return offered.size() == 2; }));
    // Key code 0 is a real key here, the one for A, and must not be taken for an empty shortcut.
    // 0xc0000 is 0x40000 for Ctrl plus 0x80000 for Alt.
    EXPECT_EQ(offered[1], (KeyboardShortcut{0, 0xc0000, QStringLiteral("a")}));
    EXPECT_EQ(control->button()->text(), QStringLiteral("Ctrl+Alt+A"));
    EXPECT_FALSE(control->isRecording());
}
