#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "history/HistoryFilter.h"
#include "history/HistoryListModel.h"
#include "history/HistoryView.h"

#include <QImage>
#include <QWindow>

#include <gtest/gtest.h>

// A closed history window holds no native window and no picture of itself (a few
// megabytes at its size); shown again it is the window it was.
TEST(HistoryViewMemoryTest, AClosedWindowLetsItsNativeWindowGoAndShowsAgainAsItWas)
{
    RouterFixture f;
    f.connectAll();
    f.setHistory({storetest::storedTextClip(QStringLiteral("会议记录"), 0), storetest::storedTextClip(QStringLiteral("https://example.org/a"), 10),
                  storetest::storedTextClip(QStringLiteral("notes"), 20)});
    HistoryView view(f.store, f.shortcuts, f.router, f.workspace);
    view.resize(HistoryView::defaultWidth, HistoryView::defaultHeight);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));
    view.setFilter(QStringLiteral("link"));
    const QRect geometry = view.geometry();

    view.close();
    EXPECT_TRUE(waitUntil([&] { return view.windowHandle() == nullptr && !view.testAttribute(Qt::WA_WState_Created); }))
        << "the closed window kept its native window";

    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));
    EXPECT_EQ(view.geometry(), geometry);
    EXPECT_EQ(view.filter(), QStringLiteral("link"));
    ASSERT_EQ(view.listModel()->rowCount(), 1);
    EXPECT_EQ(view.listModel()->clips().first().text, QStringLiteral("https://example.org/a"));
    // It draws itself again: more than one colour in its picture.
    const QImage picture = view.grab().toImage();
    EXPECT_NE(picture.pixel(20, 20), picture.pixel(picture.width() / 2, picture.height() / 2));
}
