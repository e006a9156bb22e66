// The shortcut page against a real X server, with key presses made by xdotool: run by
// tests/e2e/settings_pages_x11_test.sh under Xvfb with openbox. Under the offscreen
// platform every test skips.
#include "settingswindow/ShortcutSettingsPage.h"

#include "OtherXClient.h"
#include "PlatformTestSupport.h"
#include "platform/x11/X11GlobalHotKeys.h"
#include "settings/UserDefaults.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutControl.h"
#include "shortcuts/ShortcutRecorder.h"
#include "shortcuts/ShortcutSetting.h"
#include "store/AppPreferences.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ShortcutSettingsPageX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
        GlobalShortcuts::Actions actions;
        actions.convert = [this] { ran << QStringLiteral("convert"); };
        actions.table = [this] { ran << QStringLiteral("table"); };
        actions.shelf = [this] { ran << QStringLiteral("shelf"); };
        shortcuts.start(actions);
        ASSERT_FALSE(shortcuts.error()) << shortcuts.errorText().toStdString();

        // The page as the settings window holds it: in a scroll area of a 660×440 window.
        window.resize(660, 440);
        auto *scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        page = new ShortcutSettingsPage(shortcuts, preferences);
        scroll->setWidget(page);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    }
    void TearDown() override
    {
        shortcuts.stop();
        // The window manager hands the focus on when this window goes; the next test's
        // window must not be shown before it has, or that late hand-over deactivates it
        // and ends the recording it has just begun.
        window.hide();
        waitUntil([] { return QGuiApplication::focusWindow() == nullptr; });
    }

    bool ranWithin(const QString &action, int milliseconds = 5000)
    {
        return waitUntil([&] { return ran.contains(action); }, milliseconds);
    }
    // Starts recording on a row, as a click on its button does, and waits until the
    // recorder holds the keyboard.
    ShortcutControl *record(ShortcutSlot slot)
    {
        ShortcutControl *control = page->slotSetting(slot)->control();
        control->button()->click();
        EXPECT_TRUE(waitUntil([control] {
            return control->recorder()->hasFocus() && QWidget::keyboardGrabber() == control->recorder();
        })) << "recording " << (control->isRecording() ? "goes on" : "ended") << ", window "
            << (window.isActiveWindow() ? "active" : "inactive");
        runEventLoopFor(100); // the X server has taken the grab
        return control;
    }

    UserDefaults defaults; // in memory
    AppPreferences preferences{defaults};
    X11GlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    QWidget window;
    ShortcutSettingsPage *page = nullptr;
    QStringList ran;
};

TEST_F(ShortcutSettingsPageX11Test, ARecordedKeyIsGrabbedAtOnceAndTheOldOneLetGo)
{
    ShortcutControl *convert = record(ShortcutSlot::convert);
    pressKeys({QStringLiteral("ctrl+alt+super+k")});
    ASSERT_TRUE(waitUntil([convert] { return !convert->isRecording(); }));
    EXPECT_EQ(shortcuts.convert().display(), QStringLiteral("Ctrl+Alt+Super+K"));
    EXPECT_EQ(convert->button()->text(), QStringLiteral("Ctrl+Alt+Super+K"));
    EXPECT_FALSE(page->errorLine()->isVisible());
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString(); // recording ran nothing
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    // Another program has the keyboard's attention: the new key works from anywhere,
    // the old one is free for others.
    pressKeys({QStringLiteral("ctrl+alt+super+k")});
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));
    ran.clear();
    pressKeys({QStringLiteral("ctrl+alt+super+w")});
    EXPECT_FALSE(ranWithin(QStringLiteral("convert"), 300));
    OtherXClient other;
    EXPECT_TRUE(other.grab(0x77)); // W
}

TEST_F(ShortcutSettingsPageX11Test, AKeyAnotherProgramHoldsShowsTheErrorAndKeepsTheOldKey)
{
    OtherXClient other;
    ASSERT_TRUE(other.grab(0x6a)); // Ctrl+Alt+Super+J
    ShortcutControl *convert = record(ShortcutSlot::convert);
    pressKeys({QStringLiteral("ctrl+alt+super+j")});
    ASSERT_TRUE(waitUntil([this] { return page->errorLine()->isVisible(); }));
    EXPECT_EQ(page->errorLine()->text(), QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。"));
    EXPECT_TRUE(convert->isRecording());
    EXPECT_EQ(shortcuts.convert().display(), QStringLiteral("Ctrl+Alt+Super+W"));

    pressKeys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([convert] { return !convert->isRecording(); }));
    EXPECT_EQ(convert->button()->text(), QStringLiteral("Ctrl+Alt+Super+W"));
    // The old key still fires; the error stays until an accepted change.
    pressKeys({QStringLiteral("ctrl+alt+super+w")});
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));
    EXPECT_TRUE(page->errorLine()->isVisible());
}

TEST_F(ShortcutSettingsPageX11Test, AKeyAnotherOfOurActionsHoldsReachesTheRowAndIsRefused)
{
    // The shelf's Ctrl+Alt+Space, pressed while the Excel row records: it must reach the
    // row (not open the shelf), which reports the clash and keeps its key.
    ShortcutControl *table = record(ShortcutSlot::table);
    pressKeys({QStringLiteral("ctrl+alt+space")});
    ASSERT_TRUE(waitUntil([this] { return page->errorLine()->isVisible(); }));
    EXPECT_EQ(page->errorLine()->text(), QStringLiteral("两个快捷键不能相同。"));
    EXPECT_FALSE(ranWithin(QStringLiteral("shelf"), 300)) << ran.join(u',').toStdString();
    EXPECT_TRUE(table->isRecording());
    EXPECT_EQ(shortcuts.table().display(), QStringLiteral("Ctrl+Alt+Super+E"));

    // A free key ends it; the line goes and both hot keys answer again.
    pressKeys({QStringLiteral("ctrl+alt+super+m")});
    ASSERT_TRUE(waitUntil([table] { return !table->isRecording(); }));
    EXPECT_FALSE(page->errorLine()->isVisible());
    pressKeys({QStringLiteral("ctrl+alt+space")});
    EXPECT_TRUE(ranWithin(QStringLiteral("shelf")));
    pressKeys({QStringLiteral("ctrl+alt+super+m")});
    EXPECT_TRUE(ranWithin(QStringLiteral("table")));
}

} // namespace

TEST_F(ShortcutSettingsPageX11Test, GoingToAnotherWindowEndsRecordingAndGivesTheKeyboardBack)
{
    ShortcutControl *convert = record(ShortcutSlot::convert);
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.move(700, 500);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(waitUntil([convert] { return !convert->isRecording(); }));
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(convert->button()->text(), QStringLiteral("Ctrl+Alt+Super+W"));
    // The hot key is the desktop's again.
    pressKeys({QStringLiteral("ctrl+alt+super+w")});
    EXPECT_TRUE(ranWithin(QStringLiteral("convert")));
}
