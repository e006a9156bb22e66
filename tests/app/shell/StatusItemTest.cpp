#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "desktop/WindowPresenter.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "shell/StatusBarIcon.h"
#include "shell/StatusItem.h"
#include "shell/StatusMenuModel.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

using Policy = WindowPresenter::ActivationPolicy;

// What the menu shows, as the user reads it (mnemonic ampersands resolved).
QStringList shownTitles(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("—") : action->iconText());
    return result;
}

class StatusItemTest : public ::testing::Test {
protected:
    StatusItemTest()
    {
        item.setTrayAvailable([this] { return trayAvailable; });
        item.setWindowsOpen([this] { return windowsOpen; });
    }

    void openMenu()
    {
        item.openMenu(QPoint(100, 100));
        ASSERT_TRUE(waitUntil([this] { return item.menu()->isVisible(); }));
    }

    void closeMenu()
    {
        item.menu()->close();
        ASSERT_TRUE(waitUntil([this] { return !item.menu()->isVisible(); }));
    }

    RouterFixture f;
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    StatusItem item{f.router, f.shortcuts, f.preferences, presenter};
    bool trayAvailable = true;
    bool windowsOpen = false;
};

TEST_F(StatusItemTest, FollowsThePreferenceAndSetsTheApplicationState)
{
    item.start();
    ASSERT_TRUE(item.trayIcon());
    EXPECT_EQ(item.trayIcon()->contextMenu(), item.menu());
    EXPECT_EQ(presenter.activationPolicy(), Policy::accessory);
    EXPECT_TRUE(presenter.statusItemShown());

    // Turned off: gone one turn of the event loop later, and the program is regular.
    f.preferences.setShowStatusItem(false);
    EXPECT_TRUE(item.trayIcon());
    ASSERT_TRUE(waitUntil([this] { return !item.trayIcon(); }));
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
    EXPECT_FALSE(presenter.statusItemShown());

    // Turned on while the history window is open: the program stays regular until the
    // window closes.
    windowsOpen = true;
    f.preferences.setShowStatusItem(true);
    ASSERT_TRUE(waitUntil([this] { return item.trayIcon(); }));
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
    EXPECT_TRUE(presenter.statusItemShown());
    windowsOpen = false;
    presenter.windowWillClose(nullptr);
    EXPECT_EQ(presenter.activationPolicy(), Policy::accessory);

    // Turned on again with no window: the same icon is kept.
    QSystemTrayIcon *icon = item.trayIcon();
    item.update(true);
    EXPECT_EQ(item.trayIcon(), icon);
}

TEST_F(StatusItemTest, OffAtLaunchOrWithoutATrayTheProgramIsRegular)
{
    f.preferences.setShowStatusItem(false);
    item.start();
    EXPECT_FALSE(item.trayIcon());
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);

    // A desktop without a tray: windows keep their taskbar entries when they close.
    trayAvailable = false;
    item.update(true);
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
    EXPECT_FALSE(presenter.statusItemShown());
    presenter.windowWillClose(nullptr);
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
}

TEST_F(StatusItemTest, EitherClickOpensTheMenuBuiltFromTheModel)
{
    f.setHistory({textClip(QStringLiteral("Tom & Jerry\tepisode"))});
    item.start();
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(waitUntil([this] { return item.menu()->isVisible(); }));

    QStringList expected;
    for (const MenuEntry &entry : StatusMenuModel::make(f.router, f.shortcuts))
        expected.append(entry.kind == MenuEntry::Kind::separator ? QStringLiteral("—") : entry.title);
    EXPECT_EQ(shownTitles(item.menu()), expected);

    // A title is shown as it is: an ampersand is no mnemonic, a tab no key column.
    QAction *recent = actionShowing(item.menu(), QStringLiteral("最近记录"));
    ASSERT_TRUE(recent && recent->menu());
    EXPECT_EQ(shownTitles(recent->menu()), QStringList{QStringLiteral("Tom & Jerry episode")});
    // Disabled entries for components not there yet, enabled ones for the store.
    EXPECT_FALSE(actionShowing(item.menu(), QStringLiteral("设置…"))->isEnabled());
    EXPECT_TRUE(actionShowing(item.menu(), QStringLiteral("转换为 Word   Ctrl+Alt+Super+W"))->isEnabled());
    EXPECT_FALSE(actionShowing(item.menu(), QStringLiteral("Vastel · 剪贴板"))->isEnabled());
    closeMenu();

    // The right button shows the same menu: the tray opens the context menu, which is
    // rebuilt when it is about to show.
    f.setHistory({});
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::Context);
    item.menu()->popup(QPoint(50, 50));
    ASSERT_TRUE(waitUntil([this] { return item.menu()->isVisible(); }));
    EXPECT_FALSE(actionShowing(item.menu(), QStringLiteral("最近记录")));
    closeMenu();
}

TEST_F(StatusItemTest, ChosenEntriesRunAndTheNextOpeningShowsTheNewState)
{
    const ClipItem clip = textClip(QStringLiteral("recent text"));
    f.setHistory({clip});
    f.preferences.setRecording(false);
    item.start();

    openMenu();
    QAction *start = actionShowing(item.menu(), QStringLiteral("启动剪贴板监控"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isCheckable());
    EXPECT_FALSE(start->isChecked());
    start->trigger();
    EXPECT_TRUE(f.preferences.recording());

    QAction *recent = actionShowing(item.menu(), QStringLiteral("最近记录"));
    ASSERT_TRUE(recent && recent->menu());
    recent->menu()->actions().first()->trigger();
    // On the clipboard, marked with the clip's id so that it is not captured again.
    ASSERT_EQ(f.pasteboard.writes().size(), 1);
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("recent text"));
    EXPECT_EQ(f.pasteboard.content().otherTypes.value(QStringLiteral("app.vastel.internal")),
              UuidText::toString(clip.id).toUtf8());
    closeMenu();

    openMenu();
    QAction *stop = actionShowing(item.menu(), QStringLiteral("停止剪贴板监控"));
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isChecked());
    EXPECT_FALSE(actionShowing(item.menu(), QStringLiteral("启动剪贴板监控")));
    // The old submenus went with the old content.
    EXPECT_EQ(item.menu()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 2);
    closeMenu();
}

TEST_F(StatusItemTest, IconIsTheClotheslineWithThreeHangingClips)
{
    const QColor ink(10, 20, 30);
    EXPECT_EQ(StatusBarIcon::draw(ink).size(), QSize(20, 18));
    const QImage image = StatusBarIcon::draw(ink, 4);
    ASSERT_EQ(image.size(), QSize(80, 72));
    const auto inked = [&](qreal x, qreal y) { return qAlpha(image.pixel(qRound(x * 4), qRound(y * 4))) > 128; };
    // The line runs along the top, the middle clip hangs lower than the outer two.
    EXPECT_TRUE(inked(1.2, 3));
    EXPECT_TRUE(inked(10, 5.25));
    EXPECT_TRUE(inked(10, 15.5));
    EXPECT_TRUE(inked(4, 13.5));
    EXPECT_TRUE(inked(16, 13.5));
    EXPECT_FALSE(inked(4, 15.5));
    EXPECT_FALSE(inked(10, 1));
    EXPECT_FALSE(inked(0.2, 17.5));
    EXPECT_EQ(QColor(image.pixel(40, 62)).rgb() & 0xffffff, ink.rgb() & 0xffffff);
    EXPECT_FALSE(StatusBarIcon::make(ink).isNull());
}

} // namespace
