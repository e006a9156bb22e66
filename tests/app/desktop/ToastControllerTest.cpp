#include "ColourTestSupport.h"
#include "PlatformTestSupport.h"
#include "appearance/AppAppearance.h"
#include "desktop/ToastController.h"
#include "desktop/ToastPanel.h"
#include "platform/fake/FakeFloatingPanel.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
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

// A message of several lines shows each line whole, from its start (a line feed was a
// character of the line to the text layout, and the painter began a second line inside
// the first one's box: "https://" was lost).
TEST(ToastControllerTest, EachLineOfAMessageIsShownFromItsStart)
{
    const struct {
        const char *message;
        QStringList lines;
    } cases[] = {
        {"已导出：report.docx\nhttps://example.com/a", {"已导出：report.docx", "https://example.com/a"}},
        {"one\r\ntwo", {"one", "two"}},
        {"first\n\nthird", {"first", "", "third"}},
        {"a\nb\nc\nd", {"a", "b", "c…"}}, // the third line cut, the rest put after it
    };
    for (const auto &c : cases) {
        ToastPanel panel(QString::fromUtf8(c.message), false, true);
        QStringList expected = c.lines;
        if (expected.last().endsWith(u'…'))
            EXPECT_TRUE(panel.lines().last().startsWith(u'c')) << c.message;
        else
            EXPECT_EQ(panel.lines(), expected) << c.message;
        for (const QString &line : panel.lines())
            EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r') || line.contains(QChar::LineSeparator)) << c.message;
    }
}

// An underscore, which hangs below the descent in some fonts, is drawn: the text was
// clipped to a box one line high ("n06_income.xlsx" read "n06 income.xlsx").
TEST(ToastControllerTest, UnderscoresAreDrawn)
{
    const auto lowestInk = [](const QString &message) {
        ToastPanel panel(message, false, true);
        panel.resize(panel.sizeHint());
        const QImage picture = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor text = panel.palette().color(QPalette::WindowText);
        const QRect box = panel.boxRect();
        // Right of the icon, inside the box.
        const int from = box.left() + ToastPanel::horizontalInset + QFontMetrics(panel.font()).height() + ToastPanel::spacing;
        int lowest = -1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = from; x <= box.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (qAbs(pixel.lightness() - text.lightness()) < 60 && pixel.alpha() > 200)
                    lowest = y;
            }
        }
        return lowest;
    };
    EXPECT_GT(lowestInk(QStringLiteral("已导出：n06_income.xlsx")), lowestInk(QStringLiteral("已导出：n06 income.xlsx")));

    // To be looked at, light and dark.
    for (const bool dark : {false, true}) {
        PaletteGuard guard;
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        ToastPanel panel(QStringLiteral("已导出：n06_income_2025.xlsx\nhttps://example.com/reports/q3_income"), false, true);
        panel.resize(panel.sizeHint());
        keepScreenshot(panel.grab().toImage(), dark ? QStringLiteral("toast-dark") : QStringLiteral("toast-light"));
    }
}
