/*
 * Drives the whole shelf view through its widgets and through the shared filter, preferences,
 * store and shortcuts behind it. Control runs both ways: a click on a tab or tool button must
 * change the shared state, and a change made there must show in the toolbar and on the page.
 * Changes to the clips or the query reach the page on a later turn of the event loop, so those
 * steps settle first, while a change of mode is checked at once. The group editor also closes by
 * way of the event loop, so the tests wait for it to be gone before opening another.
 */
#include "ColourTestSupport.h"
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"

#include "appearance/AppAppearance.h"
#include "groups/GroupEditTarget.h"
#include "groups/GroupEditorView.h"
#include "shelf/ShelfChip.h"
#include "shelf/ShelfGroupTabs.h"
#include "shelf/ShelfMessageView.h"
#include "shelf/ShelfSearchControl.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelf/ShelfView.h"
#include "shelfcards/ClotheslineStrip.h"
#include "shelfcards/ShelfGridView.h"
#include "shelfcards/ShelfItemsModel.h"
#include "shelfcards/ShelfListView.h"
#include "views/BusyIndicator.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ShelfViewTest : public ::testing::Test {
protected:
    // A child widget counts as visible only when its ancestors are shown, so the visibility checks
    // in these tests depend on show() here.
    void SetUp() override
    {
        view.resize(1200, 281);
        view.show();
        view.setActive(true);
    }

    // Runs the events already waiting, without waiting for later ones. Work that takes time, such
    // as getting the focus, needs waitUntil instead.
    void settle() { QCoreApplication::processEvents(); }

    // The view is built from parts of the fixture, so the fixture must be declared first: members
    // are created in this order and destroyed in reverse.
    RouterFixture f;
    ShelfView view{f.shelfFilter, f.clipboard, f.shortcuts, f.preferences};
};

TEST_F(ShelfViewTest, ShowsTheClipsOrSaysWhyThereAreNone)
{
    EXPECT_EQ(view.page(), ShelfView::Page::empty);
    EXPECT_EQ(view.emptyMessage()->title(), QStringLiteral("先复制，让内容挂起来"));
    EXPECT_EQ(view.emptyMessage()->detail(), QStringLiteral("复制 Markdown → Ctrl+Alt+Super+W → 在 Word 中 Ctrl+V"));
    // The line follows the convert hot key.
    KeyboardShortcut key;
    key.keyCode = 15; // R
    key.modifiers = KeyboardShortcut::control | KeyboardShortcut::option;
    key.key = QStringLiteral("r");
    ASSERT_TRUE(f.shortcuts.update(key, ShortcutSlot::convert));
    EXPECT_EQ(view.emptyMessage()->detail(), QStringLiteral("复制 Markdown → Ctrl+Alt+R → 在 Word 中 Ctrl+V"));

    f.setHistory({textClip(QStringLiteral("one")), imageClip()});
    settle();
    EXPECT_EQ(view.page(), ShelfView::Page::clothesline);
    EXPECT_EQ(view.model()->rowCount(), 2);

    // Filters that leave nothing: the no-match message, whose button clears them all.
    f.shelfFilter.setShelfSearchActive(true);
    // Both the open search and its query are set here, and the button of the message must undo
    // both: the search closes and the query becomes empty.
    f.shelfFilter.setShelfQuery(QStringLiteral("nothing like it"));
    settle();
    EXPECT_EQ(view.page(), ShelfView::Page::noMatch);
    view.noMatchMessage()->button()->click();
    settle();
    EXPECT_EQ(view.page(), ShelfView::Page::clothesline);
    EXPECT_FALSE(f.shelfFilter.shelfSearchActive());
    EXPECT_EQ(f.shelfFilter.shelfQuery(), QString());

    // The grid and the list have views of their own.
    f.preferences.setShelfMode(ShelfMode::grid);
    EXPECT_EQ(view.page(), ShelfView::Page::grid);
    EXPECT_TRUE(view.grid()->isVisible());
    EXPECT_FALSE(view.strip()->isVisible());
    f.preferences.setShelfMode(ShelfMode::list);
    EXPECT_EQ(view.page(), ShelfView::Page::list);
    EXPECT_TRUE(view.list()->isVisible());
}

TEST_F(ShelfViewTest, ContentAreaIsAsHighAsTheThemeSays)
{
    f.preferences.setShelfMode(ShelfMode::clothesline);
    f.preferences.setClotheslineTheme(ClotheslineTheme::minimal);
    // A window 400 high has room to spare, so what limits the content is the theme and not the
    // window. The last check, above 223, shows that the height really grew with the second theme
    // and did not merely stay under its larger limit.
    view.resize(1200, 400);
    settle();
    EXPECT_LE(view.strip()->parentWidget()->height(), 223);
    f.preferences.setClotheslineTheme(ClotheslineTheme::christmas);
    settle();
    EXPECT_LE(view.strip()->parentWidget()->height(), 243);
    EXPECT_GT(view.strip()->parentWidget()->height(), 223);
}

TEST_F(ShelfViewTest, ToolbarFollowsThePreferencesAndTheStore)
{
    ShelfToolbar *toolbar = view.toolbar();
    EXPECT_FALSE(toolbar->recordingBadge()->isVisible());
    // The badge is a warning: it is hidden while recording is on and appears only once it is off.
    f.preferences.setRecording(false);
    EXPECT_TRUE(toolbar->recordingBadge()->isVisible());
    EXPECT_EQ(toolbar->recordingBadge()->toolTip(), QStringLiteral("剪贴板监控已停止"));
    EXPECT_FALSE(toolbar->conversionIndicator()->isVisible());

    // The pin is a preference.
    EXPECT_EQ(toolbar->pinButton()->toolTip(), QStringLiteral("钉住晾衣架，保持显示"));
    toolbar->pinButton()->click();
    EXPECT_TRUE(f.preferences.shelfPinned());
    EXPECT_EQ(toolbar->pinButton()->symbol(), QStringLiteral("pin.fill"));
    EXPECT_EQ(toolbar->pinButton()->toolTip(), QStringLiteral("取消钉住晾衣架"));
    EXPECT_EQ(toolbar->pinButton()->accessibleDescription(), QStringLiteral("已钉住"));

    // So is the mode; choosing the current one sets it again.
    EXPECT_EQ(toolbar->modeButton(ShelfMode::list)->toolTip(), QStringLiteral("列表模式"));
    toolbar->modeButton(ShelfMode::list)->click();
    EXPECT_EQ(f.preferences.shelfMode(), ShelfMode::list);
    EXPECT_EQ(toolbar->modeButton(ShelfMode::list)->accessibleDescription(), QStringLiteral("已选择"));
    // Only the chosen mode describes itself as chosen; the button of the mode left behind must
    // lose its description.
    EXPECT_EQ(toolbar->modeButton(ShelfMode::clothesline)->accessibleDescription(), QString());

    QStringList asked;
    // The history button passes no clip id, which is what tells opening the history as a whole
    // from opening it at one clip. The list also records the order of the calls.
    view.openHistory = [&](const std::optional<QUuid> &id) { asked << (id ? QStringLiteral("clip") : QStringLiteral("history")); };
    view.dismiss = [&] { asked << QStringLiteral("dismiss"); };
    toolbar->historyButton()->click();
    toolbar->closeButton()->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("history"), QStringLiteral("dismiss")}));
}

TEST_F(ShelfViewTest, SearchOpensWithTheCaretAndEndsEmpty)
{
    ShelfSearchControl *search = view.toolbar()->search();
    EXPECT_FALSE(search->field()->isVisible());
    search->openButton()->click();
    EXPECT_TRUE(f.shelfFilter.shelfSearchActive());
    EXPECT_TRUE(search->field()->isVisible());
    // Qt gives keyboard focus only inside the active window, and activation may come later from
    // the window system, hence the wait.
    view.activateWindow();
    EXPECT_TRUE(waitUntil([&] { return search->field()->hasFocus(); }));
    search->field()->setText(QString());
    search->field()->insert(QStringLiteral("abc"));
    EXPECT_EQ(f.shelfFilter.shelfQuery(), QStringLiteral("abc"));
    search->endButton()->click();
    EXPECT_FALSE(f.shelfFilter.shelfSearchActive());
    EXPECT_EQ(f.shelfFilter.shelfQuery(), QString());
    EXPECT_FALSE(search->field()->isVisible());
    EXPECT_FALSE(search->field()->hasFocus());
}

// The magnifier in front of the open search field shows in a light and a dark palette.
TEST_F(ShelfViewTest, TheSearchMagnifierShows)
{
    PaletteGuard guard;
    ShelfSearchControl *search = view.toolbar()->search();
    search->openButton()->click();
    QWidget *mark = search->findChild<QWidget *>(QStringLiteral("searchMagnifier"));
    ASSERT_TRUE(mark);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The palette is set for the whole application, and settling lets the view take in the
        // change before it is drawn.
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        settle();
        const QImage whole = drawn(&view);
        const qreal ratio = whole.devicePixelRatio();
        // Widget positions are in logical pixels but the image is in device pixels. At a ratio of
        // 2, a mark at x = 10 that is 16 wide covers 32 image pixels starting at x = 20.
        const QRect at(mark->mapTo(&view, QPoint(0, 0)) * ratio, mark->size() * ratio);
        // The capsule's own colour just before the mark.
        const QColor capsule = whole.pixelColor(at.left() - 3, at.center().y());
        // Counted anew for each palette against the capsule colour of that same picture, so one
        // threshold serves both light and dark.
        int strong = 0; // pixels that stand out from the capsule
        for (int y = at.top(); y <= at.bottom(); ++y) {
            for (int x = at.left(); x <= at.right(); ++x)
                strong += contrast(whole.pixelColor(x, y), capsule) >= 2.5 ? 1 : 0;
        }
        // A mark of a few faint pixels was what showed before.
        EXPECT_GE(strong, 22);
    }
}

TEST_F(ShelfViewTest, GroupTabsSetTheFilterAndFollowIt)
{
    ShelfGroupTabs *tabs = view.toolbar()->groupTabs();
    // With no groups there is still one tab, the one for all clips. It stands for an empty filter
    // and is found with std::nullopt.
    ASSERT_EQ(tabs->tabs().size(), 1);
    EXPECT_EQ(tabs->tabs().first()->text(), QStringLiteral("全部"));
    EXPECT_TRUE(tabs->tabs().first()->isSelected());
    EXPECT_EQ(tabs->toolTip(), QStringLiteral("按 Tab 切换分组"));

    QList<ClipGroup> groups;
    for (const char *name : {"工作", "家里", "A very long group name that stays on one line", "Recipes", "Travel"}) {
        ClipGroup group;
        group.name = QString::fromUtf8(name);
        group.symbol = QStringLiteral("folder");
        f.store.saveGroup(group);
        groups.append(group);
    }
    // Five groups and the tab for all clips. The tabs follow the store at once, with no settling.
    ASSERT_EQ(tabs->tabs().size(), 6);
    tabs->tab(groups[1].id)->click();
    EXPECT_EQ(f.shelfFilter.shelfGroupFilter(), groups[1].id);
    EXPECT_TRUE(tabs->tab(groups[1].id)->isSelected());
    EXPECT_FALSE(tabs->tab(std::nullopt)->isSelected());

    // From elsewhere (the Tab key): the tab follows and slides towards the middle.
    f.shelfFilter.cycleShelfGroup(false);
    // The filter stood at groups[1], so one step leads to groups[2], the group with the long name.
    EXPECT_TRUE(tabs->tab(groups[2].id)->isSelected());
    ShelfChip *chosen = tabs->tab(groups[2].id);
    const int middle = chosen->x() + chosen->sizeHint().width() / 2 - tabs->viewport()->width() / 2;
    // The offset that centres the tab is held within what can be scrolled. With a tab at x = 300,
    // 100 wide, in a viewport of 400, the middle is 300 + 50 - 200 = 150; if the content is 500
    // wide, the limit is 100 and wins. The inner max keeps that limit from going below 0 when
    // everything fits, since std::clamp needs its lower bound not to exceed the upper.
    EXPECT_EQ(tabs->targetOffset(), std::clamp(middle, 0, std::max(0, tabs->widget()->sizeHint().width()
                                                                       - tabs->viewport()->width())));
    // A long name stays on one line.
    EXPECT_EQ(chosen->height(), tabs->tab(groups[0].id)->height());

    // Deleting the chosen group from its tab clears the filter.
    f.store.deleteGroup(groups[2]);
    // A filter left on a deleted group would match no tab, so the choice falls back to all clips.
    EXPECT_EQ(f.shelfFilter.shelfGroupFilter(), std::nullopt);
    EXPECT_EQ(tabs->tabs().size(), 5);
    EXPECT_TRUE(tabs->tab(std::nullopt)->isSelected());
}

TEST_F(ShelfViewTest, GroupEditorCreatesAndSelectsEditsAndDeletes)
{
    // The new-group button opens the editor; a new group becomes the filter at once.
    view.toolbar()->groupTabs()->newGroupButton()->click();
    GroupEditorView *editor = view.groupEditor();
    ASSERT_TRUE(editor);
    // A group that is not saved yet cannot be deleted, so the editor has no such button at all;
    // when editing, it has one.
    EXPECT_FALSE(editor->deleteButton());
    // The spaces around the name are there to be trimmed on saving.
    editor->setName(QStringLiteral("  Reading  "));
    editor->save();
    ASSERT_EQ(f.store.groups().size(), 1);
    const ClipGroup made = f.store.groups().first();
    EXPECT_EQ(made.name, QStringLiteral("Reading"));
    EXPECT_EQ(f.shelfFilter.shelfGroupFilter(), made.id);
    // save() stores the group at once, but the editor goes away later. Waiting here makes sure
    // that the next one fetched is not the old one.
    EXPECT_TRUE(waitUntil([&] { return !view.groupEditor(); }));

    // Editing keeps the filter where it is.
    f.shelfFilter.setShelfGroupFilter(std::nullopt);
    view.openGroupEditor(GroupEditTarget::edit(made));
    editor = view.groupEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->deleteButton());
    editor->setName(QStringLiteral("Books"));
    editor->save();
    EXPECT_EQ(f.store.groups().first().name, QStringLiteral("Books"));
    EXPECT_EQ(f.shelfFilter.shelfGroupFilter(), std::nullopt);

    // Deleting from the editor.
    EXPECT_TRUE(waitUntil([&] { return !view.groupEditor(); }));
    // The group is read from the store again because the copy in made still carries the name it
    // had before the edit.
    view.openGroupEditor(GroupEditTarget::edit(f.store.groups().first()));
    view.groupEditor()->deleteGroup();
    EXPECT_TRUE(f.store.groups().isEmpty());
}

} // namespace
