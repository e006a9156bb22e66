#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "ShelfTestSupport.h"
#include "shelf/ShelfController.h"
#include "shelfcards/ClipThumbnailCache.h"

#include <gtest/gtest.h>

// The pictures decoded for the shelf's cards go once the shelf has been hidden for a
// while, not when it is only put away for a moment; shown again, it decodes them anew.
TEST(ShelfMemoryTest, TheCardsPicturesGoAWhileAfterTheShelfHid)
{
    RouterFixture f;
    ShelfController controller(f.router, f.shortcuts, f.workspace, f.floating, [](const std::optional<QUuid> &) {});
    f.router.setShelf(&controller);
    controller.start();
    controller.setReleaseDelay(300);
    ClipThumbnailCache &pictures = ClipThumbnailCache::shared();
    pictures.clear();
    f.setHistory({imageClip(pngBytes(Qt::darkCyan)), imageClip(pngBytes(Qt::darkMagenta))});
    const auto decoded = [&] { return pictures.size() > 0 && pictures.pending() == 0; };

    controller.show();
    ASSERT_TRUE(waitUntil(decoded)) << "the cards decoded no picture";
    // Away for a moment: the pictures stay.
    controller.hide();
    runEventLoopFor(100);
    controller.show();
    runEventLoopFor(500);
    EXPECT_GT(pictures.size(), 0);

    controller.hide();
    EXPECT_TRUE(waitUntil([&] { return pictures.size() == 0; }, 3000)) << "the hidden shelf kept its pictures";
    controller.show();
    EXPECT_TRUE(waitUntil(decoded)) << "the pictures did not come back";
    controller.stop();
    f.router.setShelf(nullptr);
}
