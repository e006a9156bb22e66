#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "TestEnvironment.h"
#include "commands/CommandRouter.h"
#include "commands/ShelfTarget.h"
#include "desktop/WindowPresenter.h"
#include "history/HistoryFilter.h"
#include "history/HistoryView.h"
#include "history/HistoryWindowController.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "shell/AppDelegate.h"
#include "shell/StatusItem.h"

#include <QMenuBar>

using storetest::storedTextClip;

namespace {

class Shelf final : public ShelfTarget {
public:
    bool visible = true;
    bool isVisible() const override { return visible; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
};

// The program's delegate on the fake clipboard and desktop: the history window it opens.
class HistoryWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnvironment::resetFolders(); }

    AppDelegate &launch(const QStringList &arguments = {QStringLiteral("vastel")})
    {
        delegate.reset();
        delegate = std::make_unique<AppDelegate>(preferences, pasteboard, workspace, hotKeys, arguments);
        delegate->statusItem().setTrayAvailable([] { return true; });
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeGlobalHotKeys hotKeys;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(HistoryWindowControllerTest, TheFirstLaunchOpensTheWindowWithTheMainMenu)
{
    AppDelegate &app = launch();
    HistoryView *window = app.history().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vastel · 剪贴板"));
    // 820 × 540 at least, cut to the 800 × 800 test screen less the frame it will have.
    EXPECT_EQ(window->minimumSize(), QSize(796, 540));
    EXPECT_EQ(window->size(), QSize(796, 690));
    EXPECT_NE(window->findChild<QMenuBar *>(), nullptr);
    EXPECT_EQ(app.presenter().activationPolicy(), WindowPresenter::ActivationPolicy::regular);
    // An empty history: nothing selected, the welcome text.
    EXPECT_EQ(app.store().selectedID(), std::nullopt);
    EXPECT_FALSE(window->showsDetail());
}

TEST_F(HistoryWindowControllerTest, EveryWayInOpensTheSameWindowOnTheRightClip)
{
    defaults.setBool(AppDelegate::hasOpenedKey, true);
    AppDelegate &app = launch();
    EXPECT_EQ(app.history().window(), nullptr); // not the first launch: no window
    ClipboardStore &store = app.store();
    store.add(storedTextClip(QStringLiteral("older"), 20));
    store.add(storedTextClip(QStringLiteral("newest"), 0));
    const QUuid older = store.items().last().id;

    // The tray's "History and Export…": the first visible clip.
    ASSERT_TRUE(app.router().isAvailable(AppCommand::history));
    app.router().run(AppCommand::history);
    HistoryView *window = app.history().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(store.selected()->text, QStringLiteral("newest"));

    // Closed, the filter changed meanwhile, then asked for a clip by id: the same window.
    window->setFilter(HistoryFilter::favorites);
    window->close();
    runEventLoopFor(20);
    EXPECT_EQ(app.presenter().activationPolicy(), WindowPresenter::ActivationPolicy::accessory);
    app.history().showHistory(older);
    EXPECT_EQ(app.history().window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->filter(), HistoryFilter::favorites); // kept while the window is
    EXPECT_EQ(store.selectedID(), older);
    EXPECT_TRUE(window->showsDetail());

    // A second launch of the program.
    app.applicationShouldHandleReopen();
    EXPECT_EQ(store.selected()->text, QStringLiteral("newest"));
}

TEST_F(HistoryWindowControllerTest, OpeningTheWindowPutsAnUnpinnedShelfAway)
{
    AppDelegate &app = launch();
    Shelf shelf;
    app.router().setShelf(&shelf);
    preferences.setShelfPinned(true);
    app.router().history();
    EXPECT_TRUE(shelf.visible);
    preferences.setShelfPinned(false);
    app.router().history();
    EXPECT_FALSE(shelf.visible);
    app.router().setShelf(nullptr);
}
