// The shelf as it is drawn, light and dark, with Chinese and English cards. With
// VASTEL_SCREENSHOT_DIR set, the pictures are kept there to be looked at.
#include "ColourTestSupport.h"
#include "PlatformTestSupport.h"
#include "ShelfTestSupport.h"

#include "settings/Localization.h"
#include "shelf/ShelfController.h"
#include "shelf/ShelfPanel.h"
#include "shelf/ShelfView.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A QPalette colour set without a group applies to the active, inactive and disabled states alike.
// The window colour has a lightness of about (38 + 44) / 2 / 255 = 0.16, well under the 0.35 that
// the dark picture is held to, even with lighter cards and text on it.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x26, 0x28, 0x2C));
    palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1F, 0x22));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Button, QColor(0x33, 0x35, 0x3A));
    palette.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    return palette;
}

class ShelfLookTest : public ::testing::Test {
protected:
    // Palette and language belong to the whole process, so they are put back here. Otherwise the
    // next test in the same run would start dark or in English.
    void TearDown() override
    {
        QApplication::setPalette(QPalette());
        Localization::install(Localization::sourceLanguage);
    }

    // Language and palette are set before the fixture and the controller are built, so the shelf
    // is created with both in place. The store and the shelf are local, so no clip or group
    // carries over from one picture to the next.
    QImage draw(const QString &language, bool dark)
    {
        Localization::install(language);
        QApplication::setPalette(dark ? darkPalette() : QPalette());
        RouterFixture f;
        ClipGroup work;
        work.name = QStringLiteral("工作");
        work.symbol = QStringLiteral("folder");
        f.store.saveGroup(work);
        QList<ClipItem> clips = {
            textClip(QStringLiteral("Quarterly numbers are ready for review, with the charts attached")),
            textClip(QStringLiteral("会议纪要：明天上午十点在三楼会议室讨论产品路线图，请准时参加。")),
            textClip(QStringLiteral("# 周报\n\n- 完成了剪贴板功能\n- **下一步**：晾衣架")),
            textClip(QStringLiteral("https://example.com/article?id=42")),
            imageClip(),
            filesClip({QStringLiteral("/home/me/报告.pdf")}),
        };
        // Times fall by a second per clip: the first is the newest and no two are equal, which
        // keeps the order listed above.
        for (int i = 0; i < clips.size(); ++i)
            clips[i].createdAt = QDateTime::currentDateTimeUtc().addSecs(-i);
        clips[0].setFavorite(true);
        clips[2].setGroupID(work.id);
        clips[1].pinned = true;
        f.setHistory(clips);
        ShelfController controller(f.router, f.shortcuts, f.workspace, f.floating, [](const std::optional<QUuid> &) {});
        controller.start();
        controller.show();
        waitUntil([&] { return controller.panel()->isVisible(); });
        runEventLoopFor(100); // the pictures decode in the background
        const QImage image = controller.panel()->grab().toImage();
        controller.stop();
        return image;
    }
};

TEST_F(ShelfLookTest, LightAndDarkWithChineseAndEnglishCards)
{
    const QImage light = draw(Localization::sourceLanguage, false);
    const QImage dark = draw(Localization::sourceLanguage, true);
    const QImage english = draw(QStringLiteral("en"), false);
    const QImage englishDark = draw(QStringLiteral("en"), true);
    // The pictures are kept before the checks, so a failing run still leaves them to be looked at.
    keepScreenshot(light, QStringLiteral("shelf-zh-light"));
    keepScreenshot(dark, QStringLiteral("shelf-zh-dark"));
    keepScreenshot(english, QStringLiteral("shelf-en-light"));
    keepScreenshot(englishDark, QStringLiteral("shelf-en-dark"));
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light.size(), dark.size());
    // The dark shelf is dark, the light one light, and the cards make a picture.
    EXPECT_GT(meanLightness(light), 0.7);
    EXPECT_LT(meanLightness(dark), 0.35);
    EXPECT_NE(light, english); // the type labels are in another language
}

} // namespace
