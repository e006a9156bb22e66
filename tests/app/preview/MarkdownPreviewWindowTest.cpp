// A preview follows the window it is in: the page goes when the window closes, a page
// given meanwhile waits, and the page comes back when the window shows again. (Here the
// engine's module runs in this process, as it does outside X11; the helper process of
// the program on X11 is tested by PreviewHostX11Test.)
#include "PlatformTestSupport.h"
#include "preview/MarkdownPreview.h"

#include <QPageLayout>
#include <QPageSize>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
const QString windowPage = QStringLiteral("<html><head><meta charset=\"utf-8\"><style>body{margin:0}</style></head>"
                                    "<body><p>窗口里的预览</p></body></html>");
} // namespace

TEST(MarkdownPreviewWindowTest, ThePageGoesWithItsWindowAndComesBackWhenItShows)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *preview = new MarkdownPreview(&window);
    layout->addWidget(preview);
    window.resize(400, 300);
    int loaded = 0;
    QObject::connect(preview, &MarkdownPreview::loadFinished, &window, [&](bool ok) { loaded += ok; });
    window.show();
    preview->setHtml(windowPage);
    ASSERT_TRUE(waitUntil([&] { return loaded == 1; }, 20000));
    ASSERT_NE(preview->page(), nullptr);

    // Hidden within its open window (another page of a stack): the page stays.
    preview->hide();
    runEventLoopFor(50);
    EXPECT_NE(preview->page(), nullptr);
    preview->show();

    window.close();
    EXPECT_TRUE(waitUntil([&] { return preview->page() == nullptr; })) << "the closed window kept its page";
    // A page given while the window is closed is not loaded until it shows.
    preview->setHtml(windowPage + QStringLiteral("<p>新的</p>"));
    runEventLoopFor(300);
    EXPECT_EQ(preview->page(), nullptr);
    EXPECT_EQ(loaded, 1);

    window.show();
    ASSERT_TRUE(waitUntil([&] { return loaded == 2; }, 20000));
    EXPECT_NE(preview->page(), nullptr);
    EXPECT_TRUE(preview->lastHTML().contains(QStringLiteral("新的")));
    EXPECT_EQ(preview->loadCount(), 2);
}

TEST(MarkdownPreviewWindowTest, APrintUnderWayKeepsItsPageWhenTheWindowCloses)
{
    QWidget window;
    auto *preview = new MarkdownPreview(&window);
    window.show();
    QByteArray pdf;
    bool printed = false;
    preview->printToPdf(windowPage, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)),
                        [&](const QByteArray &bytes) {
                            pdf = bytes;
                            printed = true;
                        });
    window.close();
    ASSERT_TRUE(waitUntil([&] { return printed; }, 30000));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Done printing, the closed window's page goes.
    window.show();
    window.close();
    EXPECT_TRUE(waitUntil([&] { return preview->page() == nullptr; }));
}
