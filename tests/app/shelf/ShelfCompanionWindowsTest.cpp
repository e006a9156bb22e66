#include "PlatformTestSupport.h"

#include "desktop/WindowPresenter.h"
#include "platform/fake/FakeFloatingPanel.h"
#include "shelf/ShelfCompanionWindows.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A panel as the shelf is: frameless, always on top, at the top of the screen.
std::unique_ptr<QWidget> makeShelf()
{
    auto shelf = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    shelf->setGeometry(area.left() + 12, area.top(), area.width() - 24, 281);
    return shelf;
}

TEST(ShelfCompanionWindowsTest, OnlyTheProgramsOrdinaryWindowsAndDialogsComeOverTheShelf)
{
    const std::unique_ptr<QWidget> shelf = makeShelf();
    QWidget window;
    QDialog dialog;
    QDialog ownedDialog(&window);
    QDialog shelfDialog(shelf.get());
    QWidget preview(shelf.get(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    QMenu menu(shelf.get());
    QMenu looseMenu;
    QWidget toolTip(nullptr, Qt::ToolTip);
    QWidget note(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QDialog noteDialog(&note);
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QWidget child(&window);

    struct Case {
        const char *name;
        QWidget *window;
        QWidget *kept;
    };
    const Case cases[] = {
        {"an ordinary window", &window, &window},
        {"a dialog of its own (a save dialog)", &dialog, &dialog},
        {"a dialog over its window: the window", &ownedDialog, &window},
        {"the shelf", shelf.get(), nullptr},
        {"a dialog of the shelf", &shelfDialog, nullptr},
        {"the shelf's text preview", &preview, nullptr},
        {"a menu of the shelf", &menu, nullptr},
        {"a menu of its own", &looseMenu, nullptr},
        {"a tooltip", &toolTip, nullptr},
        {"a floating note", &note, nullptr},
        {"a dialog of a floating note", &noteDialog, nullptr},
        {"a window that stays on top itself", &onTop, nullptr},
        {"a widget inside a window", &child, nullptr},
        {"nothing", nullptr, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShelfCompanionWindows::companionOf(c.window, shelf.get()), c.kept) << c.name;
}

class ShelfCompanionWindowsShownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelf->show();
        ASSERT_TRUE(waitUntil([&] { return shelf->isVisible(); }));
        companions.setShelfShowing(true);
    }

    int lowestTop(const QWidget &window) const
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return area.bottom() + 1 - WindowPresenter::screenMargin - window.frameGeometry().height();
    }
    int belowShelf() const { return shelf->frameGeometry().bottom() + 1 + WindowPresenter::shelfGap; }

    std::unique_ptr<QWidget> shelf = makeShelf();
    FakeFloatingPanel floating;
    ShelfCompanionWindows companions{shelf.get(), floating};
};

TEST_F(ShelfCompanionWindowsShownTest, AWindowShownWhileTheShelfIsUpComesBelowAndIsKeptOverIt)
{
    QWidget window;
    window.setGeometry(100, 40, 300, 160);
    window.show();
    EXPECT_EQ(window.frameGeometry().top(), belowShelf());
    EXPECT_EQ(window.geometry().left(), 100);
    EXPECT_TRUE(waitUntil([&] { return companions.kept().contains(&window); }));

    // Too tall to fit below: as low as the screen allows, still kept over the shelf.
    QWidget tall;
    tall.setGeometry(60, 30, 300, QGuiApplication::primaryScreen()->availableGeometry().height() - 100);
    tall.show();
    EXPECT_EQ(tall.frameGeometry().top(), lowestTop(tall));
    EXPECT_TRUE(waitUntil([&] { return companions.kept().contains(&tall); }));

    // A dialog that would centre itself (and so cover the shelf's lower part) is centred
    // across the screen, below the shelf.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.resize(240, area.bottom() + 1 - belowShelf() - 60);
    ASSERT_LT(area.center().y() - dialog.height() / 2, belowShelf());
    dialog.show();
    EXPECT_NEAR(dialog.frameGeometry().center().x(), area.center().x(), 1);
    EXPECT_EQ(dialog.frameGeometry().top(), belowShelf());

    // The shelf goes: the windows are let go, and later ones stay where they are.
    companions.setShelfShowing(false);
    EXPECT_TRUE(companions.kept().isEmpty());
    QWidget later;
    later.setGeometry(100, 40, 300, 160);
    later.show();
    EXPECT_EQ(later.geometry().topLeft(), QPoint(100, 40));
}

TEST_F(ShelfCompanionWindowsShownTest, ADialogStaysOverItsWindowWhichIsKept)
{
    QWidget window;
    companions.setShelfShowing(false);
    window.setGeometry(100, 40, 400, 300);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    companions.setShelfShowing(true);
    QDialog dialog(&window);
    dialog.resize(200, 100);
    dialog.show();
    // Not moved from over its window; the window it belongs to is kept over the shelf.
    EXPECT_TRUE(window.frameGeometry().contains(dialog.frameGeometry().center()));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(100, 40));
    EXPECT_EQ(companions.kept(), QList<QWidget *>{&window});
}

TEST_F(ShelfCompanionWindowsShownTest, AWindowThatTakesTheKeyboardWhileTheShelfIsUpIsKeptOverIt)
{
    companions.setShelfShowing(false);
    QWidget window;
    window.setGeometry(100, 40, 400, 300);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    shelf->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == shelf->windowHandle(); }));
    companions.setShelfShowing(true);
    EXPECT_TRUE(companions.kept().isEmpty());
    // Already open (the history window under a pinned shelf), then clicked: kept over
    // the shelf, where it is.
    window.activateWindow();
    EXPECT_TRUE(waitUntil([&] { return companions.kept().contains(&window); }));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(100, 40));
}

// The history window was given the keyboard a moment before the hot key called the shelf;
// on a busy desktop it takes it again in the shelf's first moments, before and after the
// shelf has had it (a late activation, its embedded preview's window coming in): it stays
// under the shelf. A click on it is the user's wish, and brings it up.
TEST_F(ShelfCompanionWindowsShownTest, AWindowThatHadTheKeyboardBeforeTheShelfStaysUnderIt)
{
    companions.setShelfShowing(false);
    QWidget history;
    history.setGeometry(100, 40, 400, 300);
    history.show();
    ASSERT_TRUE(waitUntil([&] { return history.windowHandle() && history.windowHandle()->isExposed(); }));
    // Another window has the keyboard as far as the program knows.
    QWidget elsewhere;
    elsewhere.setGeometry(600, 400, 200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == elsewhere.windowHandle(); }));
    companions.setShelfShowing(true, &history);
    history.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == history.windowHandle(); }));
    runEventLoopFor(50);
    EXPECT_TRUE(companions.kept().isEmpty()) << "the window came up over the shelf";

    shelf->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == shelf->windowHandle(); }));
    history.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == history.windowHandle(); }));
    runEventLoopFor(50);
    EXPECT_TRUE(companions.kept().isEmpty()) << "the window came up over the shelf after the shelf had the keyboard";

    QTest::mouseClick(&history, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(companions.kept().contains(&history));
}

// The settings window was open before the shelf came up; the shelf's text preview
// closes and the window manager hands the keyboard to the settings window before the
// shelf takes it back: the settings window stays under the shelf, its cards in sight. A
// click on it is the user's wish, and brings it up.
TEST_F(ShelfCompanionWindowsShownTest, AWindowHandedTheKeyboardAsThePreviewClosesStaysUnderTheShelf)
{
    companions.setShelfShowing(false);
    QWidget settings;
    settings.setGeometry(100, 40, 400, 300);
    settings.show();
    ASSERT_TRUE(waitUntil([&] { return settings.windowHandle() && settings.windowHandle()->isExposed(); }));
    companions.setShelfShowing(true);
    shelf->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == shelf->windowHandle(); }));

    auto *preview = new QWidget(shelf.get(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setGeometry(100, 300, 300, 160);
    preview->show();
    preview->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == preview->windowHandle(); }));
    EXPECT_FALSE(companions.handingOver());

    preview->close();
    EXPECT_TRUE(companions.handingOver());
    // What the window manager does next.
    settings.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == settings.windowHandle(); }));
    runEventLoopFor(50);
    EXPECT_TRUE(companions.kept().isEmpty()) << "the settings window came up over the shelf";
    // The shelf takes the keyboard back, and the window manager's late choice passes it
    // through the settings window once more (as openbox does): still not kept.
    shelf->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == shelf->windowHandle(); }));
    settings.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == settings.windowHandle(); }));
    shelf->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == shelf->windowHandle(); }));
    EXPECT_TRUE(companions.kept().isEmpty());

    // The user clicks the settings window where it shows: it comes up, and the handover
    // is over.
    QTest::mouseClick(&settings, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(companions.kept().contains(&settings));
    EXPECT_FALSE(companions.handingOver());
}

TEST_F(ShelfCompanionWindowsShownTest, AKeptWindowMadeAnewIsKeptAgain)
{
    QWidget window;
    window.setGeometry(100, 40, 300, 160);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return companions.kept().contains(&window); }));
    const QPoint placed = window.geometry().topLeft();
    // As a web view coming into the window does: its native window is replaced, and
    // shown again; the new one is kept over the shelf in its turn, where it was.
    struct Remake : QWidget {
        using QWidget::create;
        using QWidget::destroy;
    };
    void (QWidget::*destroy)(bool, bool) = &Remake::destroy;
    void (QWidget::*create)(WId, bool, bool) = &Remake::create;
    (window.*destroy)(true, true);
    (window.*create)(0, true, true);
    window.show();
    EXPECT_TRUE(waitUntil([&] { return companions.kept().contains(&window); }));
    EXPECT_EQ(window.geometry().topLeft(), placed);
}

TEST_F(ShelfCompanionWindowsShownTest, TheShelfsOwnWindowsAndPanelsAreLeftAlone)
{
    QWidget preview(shelf.get(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    preview.setGeometry(100, 40, 300, 160);
    preview.show();
    QWidget note(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    note.setGeometry(120, 50, 200, 200);
    note.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.geometry().topLeft(), QPoint(100, 40));
    EXPECT_EQ(note.geometry().topLeft(), QPoint(120, 50));
    EXPECT_TRUE(companions.kept().isEmpty());
}

} // namespace
