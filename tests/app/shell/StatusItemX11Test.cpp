// The tray icon in a real system tray: run by tests/e2e/status_item_x11_test.sh under
// Xvfb with openbox and a tray (trayer), clicked with xdotool. Under the offscreen
// platform every test skips.
#include "PlatformTestSupport.h"
#include "CommandTestSupport.h"
#include "desktop/WindowPresenter.h"
#include "platform/x11/X11TaskbarPresence.h"
#include "shell/StatusItem.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

void click(const QPoint &at, int button)
{
    // From somewhere else, so that the pointer really enters what it clicks.
    runToEnd(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("300"),
                                         QStringLiteral("300")});
    runToEnd(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                         QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
}

class StatusItemX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
        // The tray starts beside the test; wait until it owns its selection.
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
    }
};

} // namespace

TEST_F(StatusItemX11Test, EitherButtonOpensTheMenuAndItsEntriesRun)
{
    RouterFixture f;
    X11TaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    StatusItem item(f.router, f.shortcuts, f.preferences, presenter);
    f.preferences.setRecording(false);
    item.start();
    ASSERT_TRUE(item.trayIcon());
    // Docked in the tray: an accessory whose windows leave the taskbar when closed.
    // Docked: the tray has taken the icon in, away from the screen's corner.
    ASSERT_TRUE(waitUntil([&] { return item.trayIcon()->geometry().isValid() && !item.trayIcon()->geometry().topLeft().isNull(); }));
    EXPECT_EQ(presenter.activationPolicy(), WindowPresenter::ActivationPolicy::accessory);
    const QPoint icon = item.trayIcon()->geometry().center();

    for (const int button : {1, 3}) {
        click(icon, button);
        ASSERT_TRUE(waitUntil([&] { return item.menu()->isVisible(); })) << button;
        EXPECT_TRUE(actionShowing(item.menu(), QStringLiteral("转换为 Word   Ctrl+Alt+Super+W"))) << button;
        runToEnd(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        ASSERT_TRUE(waitUntil([&] { return !item.menu()->isVisible(); }));
    }

    // Choosing an entry with the mouse runs its command; the next opening shows the
    // new state.
    click(icon, 1);
    ASSERT_TRUE(waitUntil([&] { return item.menu()->isVisible(); }));
    QAction *start = actionShowing(item.menu(), QStringLiteral("启动剪贴板监控"));
    ASSERT_TRUE(start);
    const QPoint entry = item.menu()->mapToGlobal(item.menu()->actionGeometry(start).center());
    click(entry, 1);
    ASSERT_TRUE(waitUntil([&] { return f.preferences.recording(); }));
    ASSERT_TRUE(waitUntil([&] { return !item.menu()->isVisible(); }));

    click(icon, 1);
    ASSERT_TRUE(waitUntil([&] { return item.menu()->isVisible(); }));
    QAction *stop = actionShowing(item.menu(), QStringLiteral("停止剪贴板监控"));
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isChecked());
    item.menu()->close();

    // Turned off, the icon leaves the tray.
    f.preferences.setShowStatusItem(false);
    EXPECT_TRUE(waitUntil([&] { return !item.trayIcon(); }));
    EXPECT_EQ(presenter.activationPolicy(), WindowPresenter::ActivationPolicy::regular);
}
