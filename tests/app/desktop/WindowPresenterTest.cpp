#include "PlatformTestSupport.h"
#include "desktop/WindowPresenter.h"
#include "platform/fake/FakeTaskbarPresence.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>


using Policy = WindowPresenter::ActivationPolicy;

namespace {
// A window that refuses to close while `keepOpen` is set, like one with unsaved edits.
class StubbornWindow : public QWidget {
public:
    bool keepOpen = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (keepOpen)
            event->ignore();
    }
};
} // namespace

TEST(WindowPresenterTest, PresentingMakesTheProgramRegularAndClosingTheLastWatchedWindowReturnsToAccessory)
{
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    EXPECT_EQ(presenter.activationPolicy(), Policy::accessory);
    presenter.present(nullptr);
    EXPECT_EQ(presenter.activationPolicy(), Policy::accessory);

    QWidget history, settings, about;
    presenter.watchClosing(&history);
    presenter.watchClosing(&settings);

    presenter.present(&history);
    EXPECT_TRUE(history.isVisible());
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
    presenter.present(&settings);
    presenter.present(&about);

    // Closing the history window while the settings window is open keeps it regular.
    history.close();
    runEventLoopFor(50);
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
    // About reports no closing and keeps nothing open.
    about.close();
    runEventLoopFor(50);
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
    settings.close();
    EXPECT_TRUE(waitUntil([&] { return presenter.activationPolicy() == Policy::accessory; }, 1000));

    // Reopening shows the same window again.
    presenter.present(&history);
    EXPECT_TRUE(history.isVisible());
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
    history.close();
    EXPECT_TRUE(waitUntil([&] { return presenter.activationPolicy() == Policy::accessory; }, 1000));
}

TEST(WindowPresenterTest, WithoutTheTrayIconTheProgramStaysRegular)
{
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    presenter.setStatusItemShown(false);
    QWidget history;
    presenter.watchClosing(&history);
    presenter.present(&history);
    history.close();
    runEventLoopFor(50);
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);
}

TEST(WindowPresenterTest, ARefusedCloseOrAWindowThatDoesNotKeepTheProgramRegularChangesNothing)
{
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    StubbornWindow editor;
    QWidget splitter, history;
    presenter.watchClosing(&editor);
    presenter.watchClosing(&splitter, false);
    presenter.watchClosing(&history);
    presenter.present(&editor);
    presenter.present(&splitter);

    editor.keepOpen = true;
    editor.close();
    runEventLoopFor(50);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(presenter.activationPolicy(), Policy::regular);

    // The splitter's being open does not hold the program regular.
    editor.keepOpen = false;
    editor.close();
    EXPECT_TRUE(waitUntil([&] { return presenter.activationPolicy() == Policy::accessory; }, 1000));
    splitter.close();
}

TEST(WindowPresenterTest, ClosingPresentedWindowsNeverEndsTheProgram)
{
    // Even with Qt's quit-on-last-window rule on, closing a presented window must not
    // end the running event loop; only the timer below may.
    QApplication::setQuitOnLastWindowClosed(true);
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    QWidget window;
    bool endedByTimer = false;
    QTimer::singleShot(0, &presenter, [&] {
        presenter.present(&window);
        QTimer::singleShot(50, &window, [&] { window.close(); });
    });
    QTimer::singleShot(400, &presenter, [&] {
        endedByTimer = true;
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    QApplication::setQuitOnLastWindowClosed(false);
    EXPECT_TRUE(endedByTimer);
}

TEST(WindowPresenterTest, PlacesAWindowBelowTheShelf)
{
    const QRect visible(0, 30, 1280, 770); // bottom edge at 800
    const QRect shelf(100, 30, 1000, 260); // lower edge at 290
    struct Case {
        const char *name;
        QRect window;
        QPoint expected;
    } cases[] = {
        {"moved down to 12 px below the shelf", QRect(200, 100, 640, 400), QPoint(200, 302)},
        {"too tall: stops 4 px above the bottom", QRect(200, 100, 640, 700), QPoint(200, 96)},
        {"already lower: stays", QRect(200, 350, 640, 300), QPoint(200, 350)},
        {"hanging below the screen: lifted", QRect(200, 600, 640, 300), QPoint(200, 496)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPresenter::placedBelow(c.window, shelf, visible), c.expected) << c.name;
}

TEST(WindowPresenterPlacingTest, AWindowNotYetOnScreenIsPlacedWithTheFrameItWillHave)
{
    QWidget shelf(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    shelf.setGeometry(area.left() + 12, area.top(), area.width() - 24, 281);
    shelf.show();
    ASSERT_TRUE(waitUntil([&] { return shelf.isVisible(); }));
    const int belowShelf = shelf.frameGeometry().bottom() + 1 + WindowPresenter::shelfGap;

    // The title bar counts: the frame's top edge, not the window's, stands 12 below.
    QWidget window;
    window.setGeometry(100, 40, 300, 160);
    WindowPresenter::placeBelowShelf(&window, &shelf, QMargins(3, 20, 3, 3));
    EXPECT_EQ(window.geometry(), QRect(100, belowShelf + 20, 300, 160));
    // Without a guess the window's own edge is taken.
    QWidget bare;
    bare.setGeometry(100, 40, 300, 160);
    WindowPresenter::placeBelowShelf(&bare, &shelf);
    EXPECT_EQ(bare.geometry(), QRect(100, belowShelf, 300, 160));
    // A hidden shelf leaves windows where they are.
    shelf.hide();
    QWidget free;
    free.setGeometry(100, 40, 300, 160);
    WindowPresenter::placeBelowShelf(&free, &shelf, QMargins(3, 20, 3, 3));
    EXPECT_EQ(free.geometry(), QRect(100, 40, 300, 160));
}
