// The shelf open while the desktop switches between light and dark: every piece of it
// (toolbar, group tabs, filter popover, the empty shelf's message, a text preview) draws
// as the same shelf opened in the new appearance. Colours taken from the palette once, at
// building, stayed in the old one: the dark theme's pale captions and "+" on a light shelf.
// With VASTEL_SCREENSHOT_DIR set, the pictures after each switch are kept there.
#include "ColourTestSupport.h"
#include "PlatformTestSupport.h"
#include "ShelfTestSupport.h"

#include "appearance/AppAppearance.h"
#include "clips/CaptureType.h"
#include "shelf/ShelfFilterButton.h"
#include "shelf/ShelfFilterPanel.h"
#include "shelf/ShelfTextPreviewView.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelf/ShelfView.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QPalette paletteOf(bool dark)
{
    return dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette();
}

// One state of the shelf, built under the application palette of the moment.
struct ShelfScene {
    explicit ShelfScene(bool withClips)
    {
        if (withClips) {
            ClipGroup work;
            work.name = QStringLiteral("工作");
            work.symbol = QStringLiteral("folder");
            f.store.saveGroup(work);
            QList<ClipItem> clips = {
                textClip(QStringLiteral("notes one"), QStringLiteral("Writer")),
                textClip(QStringLiteral("https://example.com/a"), QStringLiteral("Browser")),
                textClip(QStringLiteral("# Heading\n\n- item"), QStringLiteral("Writer")),
            };
            for (int i = 0; i < clips.size(); ++i) {
                clips[i].createdAt = QDateTime::currentDateTimeUtc().addSecs(-i);
                // A card's tilt on the line comes from its clip's id.
                clips[i].id = QUuid(QStringLiteral("{00000000-0000-4000-8000-00000000000%1}").arg(i));
            }
            clips[2].setGroupID(work.id);
            f.setHistory(clips);
            // The pin and a filter in their teal, the selected chips in the highlight.
            f.preferences.setShelfPinned(true);
            f.shelfFilter.setShelfTypeFilter(CaptureType::text);
        }
        view.resize(1200, 281);
        view.show();
        view.setActive(true);
        if (withClips) {
            preview = std::make_unique<ShelfTextPreviewView>(f.store.items().constLast(), f.preferences);
            preview->resize(480, 360);
            preview->show();
            preview->sourceButton()->click();
            // Last: the popover closes when another window comes up.
            ShelfFilterButton *button = view.toolbar()->findChild<ShelfFilterButton *>();
            button->button()->click();
            waitUntil([&] { return button->panel() && button->panel()->isVisible(); });
            filters = button->panel();
        }
        runEventLoopFor(60);
    }

    // What each piece draws, by name.
    std::vector<std::pair<QString, QImage>> pictures()
    {
        std::vector<std::pair<QString, QImage>> out;
        out.emplace_back(preview ? QStringLiteral("shelf") : QStringLiteral("empty-shelf"), view.grab().toImage());
        if (preview) {
            EXPECT_NE(filters, nullptr) << "the filter popover closed";
            if (filters)
                out.emplace_back(QStringLiteral("filters"), filters->grab().toImage());
            out.emplace_back(QStringLiteral("preview"), preview->grab().toImage());
        }
        return out;
    }

    RouterFixture f;
    ShelfView view{f.shelfFilter, f.clipboard, f.shortcuts, f.preferences};
    QPointer<ShelfFilterPanel> filters;
    std::unique_ptr<ShelfTextPreviewView> preview;
};

class ShelfLiveThemeTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(QPalette()); }
};

TEST_F(ShelfLiveThemeTest, AnOpenShelfDrawsAsOneOpenedInTheNewAppearance)
{
    for (const bool toDark : {true, false}) {
        for (const bool withClips : {true, false}) {
            const char *what = toDark ? "light to dark" : "dark to light";
            QApplication::setPalette(paletteOf(!toDark));
            auto switched = std::make_unique<ShelfScene>(withClips);
            QApplication::setPalette(paletteOf(toDark));
            runEventLoopFor(60);
            const auto seen = switched->pictures();
            // One popover is open at a time: the first shelf goes before the second opens.
            switched.reset();
            const auto expected = ShelfScene(withClips).pictures();
            ASSERT_EQ(seen.size(), expected.size());
            for (std::size_t i = 0; i < seen.size(); ++i) {
                const auto &[name, picture] = seen[i];
                keepScreenshot(picture, QStringLiteral("live-theme-%1-%2").arg(name, toDark ? "dark" : "light"));
                keepScreenshot(expected[i].second, QStringLiteral("live-theme-%1-%2-fresh").arg(name, toDark ? "dark" : "light"));
                ASSERT_EQ(picture.size(), expected[i].second.size()) << name.toStdString() << ", " << what;
                EXPECT_EQ(differingPixels(picture, expected[i].second), 0) << name.toStdString() << ", " << what;
            }
        }
    }
}

} // namespace
