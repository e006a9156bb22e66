// A preview whose engine keeps ending (the helper process that draws it dies again and
// again): it draws the page again a few times, then gives up and says why in place of
// the page, in both looks, until a new page comes or its window shows again. The engine
// here is a stand-in whose process ends on request; the real helper is killed in
// PreviewHostX11Test.
#include "PlatformTestSupport.h"
#include "ColourTestSupport.h"
#include "appearance/AppAppearance.h"
#include "appearance/SystemColor.h"
#include "preview/MarkdownPreview.h"
#include "preview/PreviewEngine.h"
#include "settings/Localization.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString page = QStringLiteral("<html><head></head><body><p>会反复崩溃的页面</p></body></html>");

class StandInSurface final : public PreviewSurface {
public:
    StandInSurface(QWidget *parent, Events events, int &pagesShown)
        : m_widget(new QWidget(parent))
        , m_events(std::move(events))
        , m_pagesShown(pagesShown)
    {
    }
    ~StandInSurface() override { delete m_widget; }
    QWidget *widget() override { return m_widget; }
    void setBackground(const QColor &) override {}
    void showPage(const QString &) override { ++m_pagesShown; }
    void showFile(const QUrl &) override { ++m_pagesShown; }
    void printToPdf(const QPageLayout &, std::function<void(const QByteArray &)> done) override { done({}); }
    void copySelection() override {}
    void selectAll() override {}
    QWidget *inputWidget() override { return m_widget; }
    QWebEngineView *view() const override { return nullptr; }
    QWebEnginePage *page() const override { return nullptr; }
    // The engine's process for the page ends.
    void end() { m_events.renderProcessEnded(); }

private:
    QWidget *m_widget;
    Events m_events;
    int &m_pagesShown;
};

class StandInEngine final : public PreviewEngine {
public:
    PreviewSurface *createSurface(QWidget *parent, PreviewSurface::Events events) override
    {
        last = new StandInSurface(parent, std::move(events), pagesShown);
        return last;
    }
    StandInSurface *last = nullptr;
    int pagesShown = 0;
};

class MarkdownPreviewEngineEndsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MarkdownPreview::setEngine(&engine);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        preview = new MarkdownPreview(&window);
        layout->addWidget(preview);
        window.resize(460, 300);
        window.show();
    }
    void TearDown() override { MarkdownPreview::setEngine(nullptr); }

    // The engine ends under the shown page, and the preview has dealt with it.
    void endEngine()
    {
        engine.last->end();
        runEventLoopFor(20);
    }

    StandInEngine engine;
    PaletteGuard palette;
    QWidget window;
    MarkdownPreview *preview = nullptr;
};

} // namespace

TEST_F(MarkdownPreviewEngineEndsTest, TheFourthEndWithinAMinuteLeavesWordsInPlaceOfThePage)
{
    preview->setHtml(page);
    ASSERT_EQ(engine.pagesShown, 1);
    for (int end = 1; end <= 3; ++end) {
        endEngine();
        EXPECT_EQ(engine.pagesShown, 1 + end) << "end " << end << ": drawn again";
        EXPECT_TRUE(preview->notice().isEmpty()) << "end " << end;
    }
    endEngine();
    EXPECT_EQ(engine.pagesShown, 4) << "given up";
    const QString expected = QStringLiteral("预览组件接连意外退出，已停止重试。\n内容改变或重新打开预览时会再试一次。");
    EXPECT_EQ(preview->notice(), expected);
    auto *notice = preview->findChild<QLabel *>(QStringLiteral("previewNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(engine.last->widget()->isVisible()) << "the engine's empty picture gives way";

    // A new page is tried at once, and the words go.
    preview->setHtml(page + QStringLiteral("<p>改过的</p>"));
    EXPECT_EQ(engine.pagesShown, 5);
    EXPECT_TRUE(preview->notice().isEmpty());
    EXPECT_TRUE(engine.last->widget()->isVisible());
}

// The words stand out from the window in either look. (A switch of look gives the page
// to the engine again, as any new page: the words go, and come back when it ends again.)
TEST_F(MarkdownPreviewEngineEndsTest, TheWordsAreReadableInEitherLook)
{
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        runEventLoopFor(20);
        preview->setHtml(page + (dark ? QStringLiteral("<p>dark</p>") : QStringLiteral("<p>light</p>")));
        for (int end = 1; end <= 4 && preview->notice().isEmpty(); ++end)
            endEngine();
        ASSERT_FALSE(preview->notice().isEmpty()) << (dark ? "dark" : "light");
        auto *notice = preview->findChild<QLabel *>(QStringLiteral("previewNotice"));
        ASSERT_NE(notice, nullptr);
        const QImage picture = drawn(&window);
        const QColor ground = window.palette().color(QPalette::Window);
        const double ratio = strongestContrast(picture, notice->geometry(), ground);
        EXPECT_GE(ratio, SystemColor::readableContrast) << (dark ? "dark" : "light");
        EXPECT_EQ(notice->palette().color(QPalette::WindowText), SystemColor::secondaryText(window.palette()));
        keepScreenshot(picture, dark ? QStringLiteral("preview-gave-up-dark") : QStringLiteral("preview-gave-up-light"));
    }
}

TEST_F(MarkdownPreviewEngineEndsTest, AGivenUpPageIsTriedAgainWhenItsWindowOpensAgain)
{
    Localization::install(QStringLiteral("en"));
    preview->setHtml(page);
    for (int end = 1; end <= 4; ++end)
        endEngine();
    EXPECT_TRUE(preview->notice().startsWith(QStringLiteral("The preview component quit unexpectedly")))
        << preview->notice().toStdString();
    Localization::install(Localization::sourceLanguage);

    window.close();
    runEventLoopFor(20);
    const int before = engine.pagesShown;
    window.show();
    runEventLoopFor(20);
    EXPECT_EQ(engine.pagesShown, before + 1);
    EXPECT_TRUE(preview->notice().isEmpty());
}
