#include "PlatformTestSupport.h"
#include "desktop/ToastController.h"
#include "desktop/ToastPanel.h"
#include "platform/fake/FakeFloatingPanel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>


TEST(ToastControllerTest, ShowsANonActivatingPanelThatClosesByItself)
{
    FakeFloatingPanel floating;
    ToastController toasts{floating};
    QElapsedTimer sinceShown;
    sinceShown.start();
    toasts.show(QStringLiteral("已复制"), false);
    QPointer<ToastPanel> panel = toasts.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->lines(), QStringList{QStringLiteral("已复制")});
    EXPECT_FALSE(panel->isError());
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_GT(toasts.remainingTime(), ToastController::successDuration - 300);

    // It goes away on its own after the success duration, not before (a coarse timer
    // may end up to 5 % early; a loaded machine may end it late, never earlier).
    EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }, ToastController::successDuration + 2000));
    EXPECT_GE(sinceShown.elapsed(), ToastController::successDuration * 94 / 100);
    EXPECT_EQ(toasts.panel(), nullptr);
    EXPECT_EQ(toasts.remainingTime(), -1);
}

TEST(ToastControllerTest, ErrorsStayLongerAndANewMessageReplacesTheOldAtOnce)
{
    FakeFloatingPanel floating;
    ToastController toasts{floating};
    toasts.show(QStringLiteral("第一条"), false);
    QPointer<ToastPanel> first = toasts.panel();
    runEventLoopFor(1000);

    toasts.show(QStringLiteral("导出失败"), true);
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 1000));
    ASSERT_TRUE(toasts.panel());
    EXPECT_TRUE(toasts.panel()->isError());
    // The second message gets its full time from the moment it is shown.
    EXPECT_GT(toasts.remainingTime(), ToastController::errorDuration - 300);
    EXPECT_LE(toasts.remainingTime(), ToastController::errorDuration);
}

TEST(ToastControllerTest, SitsCentredAboveTheBottomOfTheScreen)
{
    FakeFloatingPanel floating;
    ToastController toasts{floating};
    toasts.show(QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false);
    ToastPanel *panel = toasts.panel();
    ASSERT_TRUE(panel);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel->geometry();
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_EQ(area.bottom() + 1 - (frame.bottom() + 1), ToastController::bottomOffset);
    // The visible box sits inside a transparent margin.
    EXPECT_EQ(panel->boxRect(), panel->rect().adjusted(12, 12, -12, -12));
}

TEST(ToastControllerTest, LongMessagesAreCutToThreeLinesAtTheMaximumWidth)
{
    FakeFloatingPanel floating;
    ToastController toasts{floating};
    const QString longText = QStringLiteral("这是一条很长的提示。").repeated(40);
    toasts.show(longText, true);
    ToastPanel *panel = toasts.panel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->lines().size(), 3);
    EXPECT_TRUE(panel->lines().last().endsWith(QChar(0x2026)));
    EXPECT_LE(panel->boxRect().width(), ToastPanel::maximumBoxWidth);

    // A short message makes a narrower toast.
    toasts.show(QStringLiteral("好"), false);
    EXPECT_LT(toasts.panel()->boxRect().width(), 200);
}
