/*
 * Drives one shelf controller against a fixture that records what happens around it: texts written
 * to the clipboard, windows activated, notices raised. Most keys go straight to the controller
 * through press(), whose result tells whether the shelf took the key; a few are sent to a native
 * window to cover that route too. The tests set hover, search and filters on the controller's
 * filter object and read the effects from the controller, its view or the store. Focus changes and
 * the deletion of closed windows arrive through the event loop, so a test waits for them before it
 * goes on.
 */
#include "ShelfTestSupport.h"
#include "PlatformTestSupport.h"

#include "shelfcards/ClotheslineStrip.h"
#include "shelf/ShelfCompanionWindows.h"
#include "shelf/ShelfController.h"
#include "shelf/ShelfFrame.h"
#include "shelfcards/ShelfGridView.h"
#include "shelfcards/ShelfListView.h"
#include "shelf/ShelfPanel.h"
#include "shelf/ShelfSearchControl.h"
#include "shelf/ShelfTextPreviewView.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelf/ShelfView.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so one comparison checks both which clips are left and how they are
// sorted.
QStringList texts(const QList<ClipItem> &items)
{
    QStringList result;
    for (const ClipItem &item : items)
        result.append(describe(item));
    return result;
}

class ShelfControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The toggleShelf command reaches this controller only through the router, so the router
        // has to know it before a test runs the command.
        f.router.setShelf(&controller);
        controller.start();
    }
    void TearDown() override { controller.stop(); }

    // Newest first: "clip 1" is the first on the shelf.
    void hang(int count)
    {
        f.setHistory(numberedClips(count));
    }

    // Reads the store anew on each call and returns a copy, so a test that changes a clip must
    // call this again to see the change. An unknown text marks the test as failed but does not
    // stop it: the caller goes on with a default item.
    ClipItem clip(const QString &text) const
    {
        for (const ClipItem &item : f.store.items()) {
            if (item.text == text)
                return item;
        }
        ADD_FAILURE() << "no clip " << text.toStdString();
        return {};
    }

    // Returns once the panel holds the keyboard, because focus comes some time after show(). A
    // failed ASSERT here leaves only this helper; the calling test carries on.
    void showShelf()
    {
        controller.show();
        ASSERT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(controller.panel()); }));
    }

    // Skips Qt's delivery of events, so no window is named as the receiver. True means the shelf
    // used the key up, false that it is left to whoever has the focus. A true result does not mean
    // that something was done: an auto-repeated Ctrl+2 is taken and copies nothing.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        return controller.handleKey(event);
    }

    // Declared before the controller, which is built from its members, and therefore destroyed
    // after it. The same goes for historyOpened, which the controller's callback writes to.
    RouterFixture f;
    QStringList historyOpened;
    // The callback takes the place of opening the history window: it notes the requested clip's
    // id, or "none" when the history is asked for without a clip.
    ShelfController controller{f.router, f.shortcuts, f.workspace, f.floating,
                               [this](const std::optional<QUuid> &id) {
                                   historyOpened.append(id ? id->toString() : QStringLiteral("none"));
                               }};
};

TEST_F(ShelfControllerTest, HangsFromTheTopOfTheScreenAndHidesAgain)
{
    hang(3);
    EXPECT_FALSE(controller.isVisible());
    showShelf();
    EXPECT_TRUE(controller.isVisible());
    EXPECT_TRUE(controller.panel()->isVisible());
    const QRect available = ShelfController::screenUnderPointer()->availableGeometry();
    // This test sets neither mode nor theme, so it also pins the values a shelf starts with:
    // clothesline and minimal.
    EXPECT_EQ(controller.panel()->geometry(),
              ShelfFrame::panelFrame(available, ShelfMode::clothesline, ClotheslineTheme::minimal));
    EXPECT_EQ(controller.view()->page(), ShelfView::Page::clothesline);

    // Hiding forgets the hovered card and the search, and keeps the filters.
    controller.filter().setShelfHoveredID(f.store.items().first().id);
    controller.filter().setShelfSearchActive(true);
    controller.filter().setShelfQuery(QStringLiteral("clip"));
    controller.filter().setShelfTypeFilter(CaptureType::text);
    // Goes through the router instead of calling hide(), so the way from the command to the
    // controller is covered as well.
    f.router.run(AppCommand::toggleShelf);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(controller.filter().shelfHoveredID(), std::nullopt);
    EXPECT_EQ(controller.filter().shelfQuery(), QString());
    EXPECT_FALSE(controller.filter().shelfSearchActive());
    EXPECT_EQ(controller.filter().shelfTypeFilter(), CaptureType::text);
    f.router.run(AppCommand::toggleShelf);
    EXPECT_TRUE(controller.isVisible());
}

TEST_F(ShelfControllerTest, TakesTheSizeOfModeAndThemeAtOnceOnlyWhileUp)
{
    // Chosen while the shelf is hidden, so the grid height of 272 is first applied by the show
    // that follows.
    f.preferences.setShelfMode(ShelfMode::grid);
    showShelf();
    EXPECT_EQ(controller.panel()->height(), 272);
    // With the shelf up, each change of preference resizes the panel without another show(): 272
    // for the grid, 281 for the clothesline, 301 once the theme is neon.
    f.preferences.setShelfMode(ShelfMode::clothesline);
    EXPECT_EQ(controller.panel()->height(), 281);
    f.preferences.setClotheslineTheme(ClotheslineTheme::neon);
    EXPECT_EQ(controller.panel()->height(), 301);
    controller.hide();
    // Hidden now, so the panel keeps the 301 of its last showing although the mode is already
    // list. The next show() brings it to 340.
    f.preferences.setShelfMode(ShelfMode::list);
    EXPECT_EQ(controller.panel()->height(), 301);
    controller.show();
    EXPECT_EQ(controller.panel()->height(), 340);
}

TEST_F(ShelfControllerTest, CtrlDigitCopiesTheShelfClipAndBringsBackThePreviousWindow)
{
    // Twelve clips are two more than the digits can reach, so the eleventh can only be copied
    // after a filter has moved it forward.
    hang(12);
    showShelf();
    // The panel itself holds the keyboard by now, so the target has to be the program that was in
    // front before the shelf came up.
    ASSERT_TRUE(controller.pasteTarget());
    EXPECT_EQ(controller.pasteTarget()->id, QStringLiteral("org.example.Editor"));

    EXPECT_TRUE(press(Qt::Key_1, Qt::ControlModifier));
    EXPECT_EQ(f.writtenTexts(), QStringList{QStringLiteral("clip 1")});
    EXPECT_FALSE(controller.isVisible());
    ASSERT_EQ(f.workspace.activated().size(), 1);
    EXPECT_EQ(f.workspace.activated().first().id, QStringLiteral("org.example.Editor"));

    // Ctrl+0 is the tenth; the pinned shelf stays up and still hands the keyboard back.
    f.preferences.setShelfPinned(true);
    // The first copy hid the shelf, so it is shown again; the pin matters only for what happens
    // after the next copy.
    showShelf();
    EXPECT_TRUE(press(Qt::Key_0, Qt::ControlModifier));
    EXPECT_EQ(f.writtenTexts().last(), QStringLiteral("clip 10"));
    EXPECT_TRUE(controller.isVisible());
    // One activation for each of the two copies: the pin keeps the shelf on the screen but does
    // not stop the previous window from being brought back.
    EXPECT_EQ(f.workspace.activated().size(), 2);

    // Held down: copied once. Beyond the end of a filtered shelf: nothing copied.
    const qsizetype writes = f.pasteboard.writes().size();
    // The repeat is still reported as taken; otherwise a held key would pass on to the focused
    // widget.
    EXPECT_TRUE(press(Qt::Key_2, Qt::ControlModifier, true));
    // Digits count the filtered cards. The query "clip 11" leaves one card of the twelve, so
    // Ctrl+2 finds no second card and writes nothing, while Ctrl+1 copies clip 11.
    controller.filter().setShelfQuery(QStringLiteral("clip 11"));
    EXPECT_TRUE(press(Qt::Key_2, Qt::ControlModifier));
    EXPECT_EQ(f.pasteboard.writes().size(), writes);
    EXPECT_TRUE(press(Qt::Key_1, Qt::ControlModifier));
    EXPECT_EQ(f.writtenTexts().last(), QStringLiteral("clip 11"));
}

TEST_F(ShelfControllerTest, CtrlDigitWhileTypingInTheSearchGoesToTheField)
{
    hang(3);
    showShelf();
    // Starting the search through the filter makes the view focus its field. Whether Ctrl+digit
    // belongs to the shelf depends on that focus, so the test waits for it before pressing.
    controller.filter().setShelfSearchActive(true);
    QLineEdit *field = controller.view()->toolbar()->search()->field();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    EXPECT_FALSE(press(Qt::Key_1, Qt::ControlModifier));
    EXPECT_TRUE(f.pasteboard.writes().isEmpty());
    // Escape ends the search first and leaves the shelf up; the second one hides it.
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(controller.filter().shelfSearchActive());
    EXPECT_TRUE(controller.isVisible());
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(controller.isVisible());
}

TEST_F(ShelfControllerTest, NothingToBringBackWhenThisProgramWasInFront)
{
    hang(2);
    // Set before the shelf is shown, since the paste target is settled by what is in front at that
    // time. The entry carries this test's own process id, so it stands for the program itself.
    f.workspace.setFrontmost(RunningApplication{QStringLiteral("vastel"), QStringLiteral("Vastel"), 0,
                                                QCoreApplication::applicationPid()});
    showShelf();
    EXPECT_FALSE(controller.pasteTarget());
    // Copying works without a target; only the activation afterwards is left out.
    EXPECT_TRUE(press(Qt::Key_1, Qt::ControlModifier));
    EXPECT_EQ(f.writtenTexts(), QStringList{QStringLiteral("clip 1")});
    EXPECT_TRUE(f.workspace.activated().isEmpty());
}

TEST_F(ShelfControllerTest, KeysActOnTheHoveredCard)
{
    hang(3);
    // Ctrl+P needs sticky notes known to the router. PinningWaitsForTheStickyNotes covers the case
    // without them.
    f.router.setStickyNotes(&f.stickyNotes);
    showShelf();
    // Nothing hovered: the keys are not the shelf's.
    EXPECT_FALSE(press(Qt::Key_Delete));
    EXPECT_FALSE(press(Qt::Key_D, Qt::ControlModifier));

    // Hover is set on the filter by hand, so this test does not depend on where the real pointer
    // is.
    controller.filter().setShelfHoveredID(clip(QStringLiteral("clip 2")).id);
    EXPECT_TRUE(press(Qt::Key_D, Qt::ControlModifier));
    EXPECT_EQ(clip(QStringLiteral("clip 2")).favorite(), true);
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier));
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("sticky:clip 2 from Editor")});
    // Only the plain key deletes. With Ctrl it is refused, and clip 2 has to survive until the
    // next press.
    EXPECT_FALSE(press(Qt::Key_Delete, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_Delete));
    EXPECT_EQ(texts(f.store.items()), (QStringList{QStringLiteral("clip 1"), QStringLiteral("clip 3")}));
    // The hover must go together with the clip, or the next key would act on an id that is no
    // longer in the store.
    EXPECT_EQ(controller.filter().shelfHoveredID(), std::nullopt);

    // A picture cannot become a note.
    f.store.add(imageClip());
    // The newest clip comes first, so the picture just added is the first item.
    controller.filter().setShelfHoveredID(f.store.items().first().id);
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier));
    ASSERT_FALSE(f.notices.isEmpty());
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("便签只支持文本内容"), true));
    // Still the one call made for clip 2: the picture is turned down before it reaches the sticky
    // notes.
    EXPECT_EQ(f.targets.calls.size(), 1);
}

TEST_F(ShelfControllerTest, PinningWaitsForTheStickyNotes)
{
    hang(1);
    showShelf();
    controller.filter().setShelfHoveredID(f.store.items().first().id);
    // The router has no sticky notes here, so the key has nowhere to go. It must stay silent,
    // without a call or a notice; whether the key counts as taken is left open.
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(f.targets.calls.isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());
}

TEST_F(ShelfControllerTest, TabCyclesTheGroupsOnlyWhenThereAreAny)
{
    hang(2);
    showShelf();
    // With no group to go to, Tab is handed back and keeps its usual meaning.
    EXPECT_FALSE(press(Qt::Key_Tab));
    ClipGroup work;
    work.name = QStringLiteral("Work");
    ClipGroup home;
    home.name = QStringLiteral("Home");
    f.store.saveGroup(work);
    f.store.saveGroup(home);
    // "No group" is one of the stops. Forward the filter goes from none to Work to Home, in the
    // order they were saved; backward it goes from Home to Work and then to none.
    EXPECT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(controller.filter().shelfGroupFilter(), work.id);
    EXPECT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(controller.filter().shelfGroupFilter(), home.id);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    EXPECT_TRUE(press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(controller.filter().shelfGroupFilter(), work.id);
    EXPECT_TRUE(press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(controller.filter().shelfGroupFilter(), std::nullopt);
}

TEST_F(ShelfControllerTest, KeysReachTheShelfThroughItsWindow)
{
    hang(2);
    showShelf();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier);
    // The event is sent to the native window, where keys from the window system enter Qt, rather
    // than to handleKey. sendEvent returns after delivery, so the copy can be checked at once.
    QCoreApplication::sendEvent(controller.panel()->windowHandle(), &event);
    EXPECT_EQ(f.writtenTexts(), QStringList{QStringLiteral("clip 2")});
}

TEST_F(ShelfControllerTest, TextPreviewHangsBelowTheShelf)
{
    hang(1);
    f.store.add(imageClip());
    // Taken after the picture was added; the picture is now the first item and this text the
    // second.
    const ClipItem text = clip(QStringLiteral("clip 1"));
    // Hidden shelf, or a picture: no preview.
    controller.showPreview(text);
    EXPECT_EQ(controller.previewPanel(), nullptr);
    showShelf();
    controller.showPreview(f.store.items().first());
    EXPECT_EQ(controller.previewPanel(), nullptr);

    controller.showPreview(text);
    // A QPointer turns null when the widget is deleted, which is what the later wait for the first
    // preview looks at.
    QPointer<QWidget> first = controller.previewPanel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("全文预览 · clip 1"));
    // Its frame, title bar included, hangs 12 below the shelf.
    EXPECT_EQ(first->frameGeometry().top(), controller.panel()->geometry().bottom() + 1 + 12);
    EXPECT_GE(first->width(), ShelfFrame::previewMinimumWidth);
    ASSERT_TRUE(controller.previewView());
    EXPECT_EQ(controller.previewView()->item().id, text.id);

    // A second preview replaces the first.
    controller.showPreview(text);
    // The old preview is deleted through the event loop, so it may outlive the call that replaced
    // it.
    EXPECT_TRUE(waitUntil([&] { return !first; }));
    ASSERT_TRUE(controller.previewPanel());

    // Space in the preview closes it and gives the keyboard back to the shelf.
    ASSERT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(controller.previewPanel()); }));
    // The preview has to hold the keyboard first, as it would for a user, because press() does not
    // say which window the key was meant for.
    EXPECT_TRUE(press(Qt::Key_Space));
    EXPECT_TRUE(waitUntil([&] { return !controller.previewPanel(); }));
    EXPECT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(controller.panel()); }));
    EXPECT_TRUE(controller.isVisible());

    // Hiding the shelf closes an open preview.
    controller.showPreview(text);
    // Hides the shelf while the preview is still open; nothing else in this test closes that
    // preview.
    controller.hide();
    EXPECT_TRUE(waitUntil([&] { return !controller.previewPanel(); }));
}

TEST_F(ShelfControllerTest, TheViewsActionsReachTheRightPlaces)
{
    hang(2);
    showShelf();
    ShelfView *view = controller.view();
    // Without a settings window its button is off.
    EXPECT_FALSE(view->toolbar()->settingsButton()->isEnabled());
    f.preferences.setShelfPinned(true);
    // The end of an action respects the pin, so the shelf stays. The plain dismiss() further down
    // hides it although it is still pinned.
    view->dismissAfterAction();
    EXPECT_TRUE(controller.isVisible());
    view->openHistory(std::nullopt);
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(historyOpened, QStringList{QStringLiteral("none")});
    view->dismiss();
    EXPECT_FALSE(controller.isVisible());

    f.preferences.setShelfPinned(false);
    // The settings button follows whether the router has a settings window; the change is looked
    // at after the next show.
    f.router.setSettings(&f.settingsWindow);
    showShelf();
    EXPECT_TRUE(view->toolbar()->settingsButton()->isEnabled());
    view->toolbar()->settingsButton()->click();
    // Opening the settings hides an unpinned shelf, and the request still arrives at the settings
    // window.
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("settings")});
}

TEST_F(ShelfControllerTest, TheCardUnderAPointerThatRestsIsHoveredAsSoonAsTheShelfShows)
{
    hang(4);
    // Noted before the pointer is moved. The last part puts it back here and counts on this place
    // being off the shelf.
    const QPoint away = QCursor::pos();
    struct Case {
        ShelfMode mode;
        // The second clip's card, grid card or row, in global coordinates.
        std::function<QPoint(ShelfView *)> second;
    };
    // Index 1 is the second clip, "clip 2". The rectangles are relative to the scrolled viewport,
    // so they are mapped from the viewport and not from the view around it.
    const QList<Case> cases = {
        {ShelfMode::clothesline,
         [](ShelfView *view) { return view->strip()->viewport()->mapToGlobal(view->strip()->cardRect(1).center()); }},
        {ShelfMode::grid,
         [](ShelfView *view) { return view->grid()->viewport()->mapToGlobal(view->grid()->cellRect(1).center()); }},
        {ShelfMode::list,
         [](ShelfView *view) { return view->list()->viewport()->mapToGlobal(view->list()->cellRect(1).center()); }},
    };
    for (const Case &c : cases) {
        const std::string mode = rawValue(c.mode).toStdString();
        f.preferences.setShelfMode(c.mode);
        // Where the card lies: the shelf drops at the same place every time.
        showShelf();
        // The cards have a place only once the shelf is laid out, so it is shown once to measure
        // the card and hidden again before the pointer goes there.
        const QPoint point = c.second(controller.view());
        controller.hide();
        QCursor::setPos(point);
        // Some platforms refuse to move the pointer. Without this check the hover test would fail
        // there for a reason that has nothing to do with the shelf.
        if (QCursor::pos() != point)
            GTEST_SKIP() << "the pointer cannot be moved here";
        // Shown under it, not a pixel moved: its keys act on that card at once.
        showShelf();
        EXPECT_EQ(controller.filter().shelfHoveredID(), clip(QStringLiteral("clip 2")).id) << mode;
        EXPECT_TRUE(press(Qt::Key_D, Qt::ControlModifier)) << mode;
        EXPECT_TRUE(clip(QStringLiteral("clip 2")).favorite()) << mode;
        // Ctrl+D toggles, so the mark is taken off again. Otherwise the next mode would start with
        // a favorite and its key press would clear it.
        f.store.toggleFavorite(clip(QStringLiteral("clip 2")));
        controller.hide();
        // Were the hover kept, the next mode could pass with the id left over from this one.
        EXPECT_EQ(controller.filter().shelfHoveredID(), std::nullopt) << mode;
    }
    // Nothing under a pointer outside the shelf.
    QCursor::setPos(away);
    f.preferences.setShelfMode(ShelfMode::clothesline);
    showShelf();
    EXPECT_FALSE(press(Qt::Key_D, Qt::ControlModifier));
}

TEST_F(ShelfControllerTest, APreviewWhoseWindowIsMadeAnewStillTakesItsKeys)
{
    hang(1);
    showShelf();
    controller.showPreview(clip(QStringLiteral("clip 1")));
    QPointer<QWidget> preview = controller.previewPanel();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(preview); }));
    // As a web view coming into the window does (it needs a window drawn with OpenGL):
    // the native window is destroyed and made anew.
    struct Remake : QWidget {
        using QWidget::create;
        using QWidget::destroy;
    };
    // create and destroy are protected in QWidget, and the using declarations make them nameable.
    // The pointers have the type of QWidget members, so they can be called on the preview, which
    // is no Remake.
    void (QWidget::*destroy)(bool, bool) = &Remake::destroy;
    void (QWidget::*create)(WId, bool, bool) = &Remake::create;
    (preview->*destroy)(true, true);
    (preview->*create)(0, true, true);
    preview->show();
    // This is a different window object from the one the controller first saw, so whatever was
    // tied to the old one has to be set up again for the new one.
    ASSERT_TRUE(preview->windowHandle());
    // It takes the keyboard again, and its keys are the shelf's.
    ASSERT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(preview); }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the new native window and not through press(), since the point is that keys arriving
    // there still find the controller. Escape closes the preview alone and the shelf stays.
    QCoreApplication::sendEvent(preview->windowHandle(), &escape);
    EXPECT_TRUE(waitUntil([&] { return !preview; }));
    EXPECT_TRUE(controller.isVisible());
}

TEST_F(ShelfControllerTest, WindowsThatComeUpWhileTheShelfShowsAreKeptOverItUntilItGoes)
{
    hang(1);
    showShelf();
    QWidget window;
    // A top edge at 40 would lie behind the shelf, which hangs from the top of the screen, so the
    // window has to be moved below it.
    window.setGeometry(100, 40, 300, 160);
    window.show();
    // Checked without waiting: the move has to be done by the time show() returns.
    EXPECT_GT(window.frameGeometry().top(), controller.panel()->frameGeometry().bottom());
    EXPECT_TRUE(waitUntil([&] { return controller.companions()->kept().contains(&window); }));
    // The shelf's own preview is no such window.
    controller.showPreview(clip(QStringLiteral("clip 1")));
    ASSERT_TRUE(controller.previewPanel());
    ASSERT_TRUE(waitUntil([&] { return controller.previewPanel()->windowHandle()->isExposed(); }));
    // Gives the companions every chance to pick up the preview by mistake. Checked earlier, the
    // list would hold just the window whether or not the preview is left out.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.companions()->kept(), QList<QWidget *>{&window});
    controller.hide();
    // Released within hide() itself, while the window is still alive; the list holds plain
    // pointers.
    EXPECT_TRUE(controller.companions()->kept().isEmpty());
    QWidget later;
    later.setGeometry(100, 40, 300, 160);
    later.show();
    // With the shelf gone, a new window stays exactly where it asked to be.
    EXPECT_EQ(later.geometry().topLeft(), QPoint(100, 40));
}

TEST(ShelfControllerFocusTest, OnlyAnotherProgramTakingTheKeyboardHidesTheShelfAtOnce)
{
    using Owner = ShelfController::ActiveOwner;
    // Taken from the class, so the cases around the limit stay right when its value changes.
    constexpr int limit = ShelfController::focusHandoverLimit;
    struct Case {
        const char *name;
        Owner owner;
        qint64 waited;
        bool hides;
    };
    // The owner decides first and the time waited second. Another program hides the shelf after 0
    // and the program's own window not even after ten times the limit. With a closed window or
    // none at all, the shelf stays up to limit - 1 and hides from the limit itself on.
    const Case cases[] = {
        {"another program's window, at once", Owner::other, 0, true},
        {"one of the program's own", Owner::program, 0, false},
        {"one of the program's own, long after", Owner::program, 10 * limit, false},
        {"a closed preview's window, while the window manager hands on", Owner::gone, limit - 1, false},
        {"a closed preview's window, too long", Owner::gone, limit, true},
        {"no window, while the window manager hands on", Owner::none, 0, false},
        {"no window, too long", Owner::none, limit, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShelfController::focusLeftHides(c.owner, c.waited), c.hides) << c.name;
}

TEST_F(ShelfControllerTest, KeyboardGivenBackAfterAPreviewIsAskedForAsTheUserWould)
{
    hang(1);
    showShelf();
    controller.showPreview(clip(QStringLiteral("clip 1")));
    ASSERT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(controller.previewPanel()); }));
    // Counted beforehand, so that only a request made by closing the preview is measured.
    const qsizetype before = f.workspace.activated().size();
    // Closes the window directly, as its title bar button would, so none of the shelf's keys is
    // involved.
    controller.previewPanel()->close();
    ASSERT_TRUE(waitUntil([&] { return !controller.previewPanel(); }));
    // Asked of the window manager for the shelf's own window, which it grants even when
    // the user's last click (the title bar's close button) went to it.
    ASSERT_EQ(f.workspace.activated().size(), before + 1);
    // internalWinId() gives the native id the panel already has and, unlike winId(), does not
    // create a window.
    EXPECT_EQ(f.workspace.activated().last().window, quint32(controller.panel()->internalWinId()));
    EXPECT_TRUE(waitUntil([&] { return ShelfController::hasKeyboard(controller.panel()); }));
}

} // namespace
