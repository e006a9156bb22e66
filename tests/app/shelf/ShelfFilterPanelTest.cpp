/*
 * Checks the shelf's filter popover with real clicks on its chips, over a store of five clips and
 * one group. A click goes from the chip to the filter and on to the shelf's list, and the
 * popover's chips and the toolbar button's symbol follow the filter. The chips are updated through
 * the event loop, so tests settle after a change and then fetch the panel and its chips again.
 * Groups can be created, edited and deleted inside the popover, while deleting one from a context
 * menu asks first.
 */
#include "PlatformTestSupport.h"
#include "ShelfTestSupport.h"

#include "groups/GroupEditorView.h"
#include "shelf/ShelfChip.h"
#include "shelf/ShelfFilterButton.h"
#include "shelf/ShelfFilterPanel.h"
#include "shelf/ShelfGroupTabs.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelf/ShelfView.h"
#include "shelfcards/ShelfItemsModel.h"

#include <QImage>
#include <QTimer>
#include <QPushButton>
#include <QMessageBox>
#include <QMenu>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList titles(const QList<ShelfChip *> &chips)
{
    QStringList out;
    for (const ShelfChip *chip : chips)
        out << chip->text();
    return out;
}

// Returns a list and not one title, so comparing it with a single entry also fails when two chips
// of a row are selected at once.
QStringList selected(const QList<ShelfChip *> &chips)
{
    QStringList out;
    for (const ShelfChip *chip : chips)
        if (chip->isSelected())
            out << chip->text();
    return out;
}

// Gives the first chip with this title, or null if the row has none. Every row has its own "全部",
// so the row passed in decides which filter a click clears.
ShelfChip *named(const QList<ShelfChip *> &chips, const QString &title)
{
    for (ShelfChip *chip : chips)
        if (chip->text() == title)
            return chip;
    return nullptr;
}

class ShelfFilterPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.name = QStringLiteral("工作");
        work.symbol = QStringLiteral("folder");
        f.store.saveGroup(work);
        // The kind of a clip follows from its content: the address counts as a link and the .pdf
        // file as a PDF. That leaves two plain texts, both from Writer, and one clip of each other
        // kind.
        QList<ClipItem> clips = {
            textClip(QStringLiteral("notes one"), QStringLiteral("Writer")),
            textClip(QStringLiteral("https://example.com/a"), QStringLiteral("Browser")),
            textClip(QStringLiteral("notes two"), QStringLiteral("Writer")),
            imageClip(),
            filesClip({QStringLiteral("/home/me/report.pdf")}),
        };
        // The helpers for pictures and files take no source, so it is filled in here; the source
        // row needs a name for each clip.
        clips[3].source = QStringLiteral("Painter");
        clips[4].source = QStringLiteral("Files");
        // "notes two" is the only clip in the group, so a filter on the group leaves one row.
        clips[2].setGroupID(work.id);
        // One second apart with index 0 the newest, so the order in the store is fixed. The
        // deletion test relies on it when it takes items()[2] for "notes two".
        for (int i = 0; i < clips.size(); ++i)
            clips[i].createdAt = QDateTime::currentDateTimeUtc().addSecs(-i);
        f.setHistory(clips);
        view.resize(1200, 281);
        view.show();
        // The view runs without a controller here, so the test has to switch it on itself.
        view.setActive(true);
        button = view.toolbar()->findChild<ShelfFilterButton *>();
        // A fatal failure in SetUp keeps the test body from running, so no test works with a null
        // button.
        ASSERT_NE(button, nullptr);
        // Only "Writer" has an icon here.
        button->setIconLookup([](const QString &name) {
            // Replaces the real lookup, so the result does not depend on the icons installed on
            // the machine. Other names get a null icon.
            if (name != QStringLiteral("Writer"))
                return QIcon();
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::red);
            return QIcon(pixmap);
        });
    }

    // Clicks only when the popover is closed, so calling it again leaves an open one alone. The
    // result of the wait is not checked: if nothing opened, the caller gets null.
    ShelfFilterPanel *open()
    {
        if (!button->isOpen())
            button->button()->click();
        waitUntil([&] { return button->panel() && button->panel()->isVisible(); });
        return button->panel();
    }

    // Lets the panel rebuild after a change.
    void settle() { runEventLoopFor(20); }

    // Comes before the view, which is built from its members, so the view is destroyed first.
    RouterFixture f;
    ClipGroup work;
    ShelfView view{f.shelfFilter, f.clipboard, f.shortcuts, f.preferences};
    ShelfFilterButton *button = nullptr;
};

TEST_F(ShelfFilterPanelTest, ChipsSetTheStoreFiltersAndTheShelfListFollows)
{
    ShelfFilterPanel *panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(button->button()->symbol(), QStringLiteral("line.3.horizontal.decrease.circle"));
    EXPECT_EQ(titles(panel->groupChips()), (QStringList{QStringLiteral("全部"), QStringLiteral("工作")}));
    // Only kinds that some clip has get a chip, after "全部"; the five clips have four kinds between
    // them.
    EXPECT_EQ(titles(panel->typeChips()),
              (QStringList{QStringLiteral("全部"), QStringLiteral("文本"), QStringLiteral("链接"), QStringLiteral("图片"),
                           QStringLiteral("PDF")}));
    // Sources by number of clips, then by name.
    EXPECT_EQ(titles(panel->sourceChips()), (QStringList{QStringLiteral("全部"), QStringLiteral("Writer"),
                                                          QStringLiteral("Browser"), QStringLiteral("Files"),
                                                          QStringLiteral("Painter")}));
    EXPECT_EQ(view.model()->rowCount(), 5);

    struct Step {
        const char *what;
        const char *row;
        QString chip;
        int shelfRows;
    };
    // The filters combine. Text leaves notes one and two, Writer keeps both, and the group leaves
    // notes two. All types changes nothing, all groups brings back both Writer notes, link finds
    // none from Writer, and all sources then leaves the one link.
    const Step steps[] = {
        {"the text type", "type", QStringLiteral("文本"), 2},
        {"and the Writer source (filters combine)", "source", QStringLiteral("Writer"), 2},
        {"and the work group", "group", QStringLiteral("工作"), 1},
        {"a selected chip stays selected", "group", QStringLiteral("工作"), 1},
        {"all types again", "type", QStringLiteral("全部"), 1},
        {"all groups again", "group", QStringLiteral("全部"), 2},
        {"the link type, from another source: nothing matches", "type", QStringLiteral("链接"), 0},
        {"all sources again", "source", QStringLiteral("全部"), 1},
    };
    for (const Step &step : steps) {
        // Fetched again in every step, which also shows that the click before did not close the
        // popover.
        panel = button->panel();
        ASSERT_NE(panel, nullptr) << "no chip closes the popover";
        const QString row = QString::fromLatin1(step.row);
        const QList<ShelfChip *> chips = row == QStringLiteral("type")     ? panel->typeChips()
                                         : row == QStringLiteral("group") ? panel->groupChips()
                                                                          : panel->sourceChips();
        ShelfChip *chip = named(chips, step.chip);
        ASSERT_NE(chip, nullptr) << step.what;
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
        EXPECT_EQ(view.model()->rowCount(), step.shelfRows) << step.what;
        // The click may have rebuilt the row, so its chips are read again rather than taken from
        // the list used for clicking.
        panel = button->panel();
        const QList<ShelfChip *> after = row == QStringLiteral("type")     ? panel->typeChips()
                                         : row == QStringLiteral("group") ? panel->groupChips()
                                                                          : panel->sourceChips();
        EXPECT_EQ(selected(after), QStringList{step.chip}) << step.what;
        // Without a match the view has to show its page for that, not an empty row of cards.
        if (step.shelfRows == 0) {
            EXPECT_EQ(view.page(), ShelfView::Page::noMatch) << step.what;
        }
    }
    // What the steps leave behind: the link type is the one filter still set, and it alone keeps
    // the button filled.
    EXPECT_EQ(f.shelfFilter.shelfTypeFilter(), std::optional<CaptureType>(CaptureType::link));
    EXPECT_EQ(f.shelfFilter.shelfSourceFilter(), std::nullopt);
    EXPECT_EQ(f.shelfFilter.shelfGroupFilter(), std::nullopt);
    // While a filter is in force the button is filled and teal.
    EXPECT_EQ(button->button()->symbol(), QStringLiteral("line.3.horizontal.decrease.circle.fill"));
}

TEST_F(ShelfFilterPanelTest, AFilterNamingWhatNoClipHasSelectsNoChipButStaysInForce)
{
    // Set on the filter directly, because no chip exists for a source without clips.
    f.shelfFilter.setShelfSourceFilter(QStringLiteral("Gone Away"));
    ShelfFilterPanel *panel = open();
    settle();
    // Not even "全部" may be selected, since it would say that no filter is in force while the list
    // is empty because of one.
    EXPECT_TRUE(selected(panel->sourceChips()).isEmpty());
    EXPECT_EQ(button->button()->symbol(), QStringLiteral("line.3.horizontal.decrease.circle.fill"));
    EXPECT_EQ(view.model()->rowCount(), 0);
    // "全部" still works as the way out: it clears the unknown source, and all five clips return.
    QTest::mouseClick(named(panel->sourceChips(), QStringLiteral("全部")), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.shelfFilter.shelfSourceFilter(), std::nullopt);
    EXPECT_EQ(view.model()->rowCount(), 5);
    EXPECT_EQ(button->button()->symbol(), QStringLiteral("line.3.horizontal.decrease.circle"));
}

TEST_F(ShelfFilterPanelTest, GroupsAreCreatedEditedAndDeletedFromThePopover)
{
    ShelfFilterPanel *panel = open();
    // Creating: the editor takes the filters' place, and they come back after saving.
    QTest::mouseClick(static_cast<QAbstractButton *>(panel->newGroupButton()), Qt::LeftButton);
    ASSERT_TRUE(panel->isEditing());
    auto *editor = panel->findChild<GroupEditorView *>();
    ASSERT_NE(editor, nullptr);
    editor->setName(QStringLiteral("读书"));
    editor->save();
    // The editor leaves through the event loop, so the group row is read only after it has gone.
    waitUntil([&] { return !panel->isEditing(); });
    EXPECT_EQ(titles(panel->groupChips()),
              (QStringList{QStringLiteral("全部"), QStringLiteral("工作"), QStringLiteral("读书")}));

    // Deleting the group that is the filter: its chip goes and "全部" is selected again.
    QTest::mouseClick(named(panel->groupChips(), QStringLiteral("工作")), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.shelfFilter.shelfGroupFilter(), std::optional<QUuid>(work.id));
    // The fixture's own copy of the group will do, as it has the same id as the one in the store.
    panel->editGroup(GroupEditTarget::edit(work));
    editor = panel->findChild<GroupEditorView *>();
    ASSERT_NE(editor, nullptr);
    // The editor deletes at once. The question before deleting belongs to the context menus, which
    // a later test covers.
    editor->deleteGroup();
    waitUntil([&] { return !panel->isEditing(); });
    settle();
    EXPECT_EQ(titles(panel->groupChips()), (QStringList{QStringLiteral("全部"), QStringLiteral("读书")}));
    EXPECT_EQ(selected(panel->groupChips()), QStringList{QStringLiteral("全部")});
    // The filter has to be dropped with the group, or the shelf would go on filtering by a group
    // that no longer exists.
    EXPECT_EQ(f.shelfFilter.shelfGroupFilter(), std::nullopt);
}

// Chooses `text` in the context menu about to open on `chip` (its menu runs a loop of its own).
void chooseInMenuOf(QWidget *chip, const QString &text)
{
    // Set up before the menu opens, because the signal below does not return until the menu is
    // closed; the timer fires inside the menu's loop. With the chip as its context, it is dropped
    // if the chip is deleted first.
    QTimer::singleShot(50, chip, [text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                break;
            }
        }
        // Closes the menu even when no action has the text, so the menu's loop ends and the test
        // fails later instead of hanging.
        menu->close();
    });
    Q_EMIT chip->customContextMenuRequested(QPoint(4, 4));
}

// A group's "删除分组" in the shelf's menus (the popover's chip, the toolbar's tab) asks
// over the shelf first, naming it; "取消" keeps the group and its clip, and the popover
// closing meanwhile takes nothing with it.
TEST_F(ShelfFilterPanelTest, DeletingAGroupFromTheShelfsMenusAsksFirst)
{
    // Each way is a function, so the chip is looked up anew in every round. The popover may have
    // closed since the last one, and open() then brings it back.
    const struct Way {
        const char *what;
        std::function<QWidget *()> chip;
    } ways[] = {
        {"the popover's chip", [&]() -> QWidget * { return named(open()->groupChips(), QStringLiteral("工作")); }},
        {"the toolbar's tab", [&]() -> QWidget * { return named(view.toolbar()->groupTabs()->tabs(), QStringLiteral("工作")); }},
    };
    for (const Way &way : ways) {
        // Cancelling comes first, so the group is still there for the round that confirms.
        for (const bool confirm : {false, true}) {
            // True after a confirmed round: the group is saved again and "notes two" is put back
            // into it, so the second way starts from the same state as the first.
            if (f.store.groups().isEmpty()) {
                f.store.saveGroup(work);
                f.store.move(f.store.items()[2], work);
            }
            settle();
            QWidget *chip = way.chip();
            ASSERT_NE(chip, nullptr) << way.what;
            chooseInMenuOf(chip, QStringLiteral("删除分组"));
            QMessageBox *question = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                // Looked for under the shelf's window and not under the popover, because it has to
                // outlast the popover.
                question = view.window()->findChild<QMessageBox *>(QStringLiteral("deleteGroupAlert"));
                return question != nullptr;
            })) << way.what;
            EXPECT_EQ(question->text(), QStringLiteral("删除分组“工作”？")) << way.what;
            // The cancelling round below clicks the default button, so it also pins that the
            // default answer keeps the group.
            EXPECT_EQ(f.store.groups().size(), 1) << way.what << ": nothing goes before the answer";
            (confirm ? question->findChild<QPushButton *>(QStringLiteral("confirmDeleteGroup")) : question->defaultButton())->click();
            settle();
            EXPECT_EQ(f.store.groups().size(), confirm ? 0 : 1) << way.what << (confirm ? ", confirmed" : ", cancelled");
            // The clip itself survives in both cases and stays at the same index; confirming only
            // takes it out of the group.
            EXPECT_EQ(f.store.items()[2].groupID().has_value(), !confirm) << way.what;
        }
    }
}

TEST_F(ShelfFilterPanelTest, AnEmptyHistoryLeavesOnlyTheAllChipsAndANameWithoutIconShowsAlone)
{
    ShelfFilterPanel *panel = open();
    // "Writer" has an icon, "Browser" none: its chip is narrower by the picture.
    const ShelfChip *writer = named(panel->sourceChips(), QStringLiteral("Writer"));
    const ShelfChip *browser = named(panel->sourceChips(), QStringLiteral("Browser"));
    // The names differ in width as well, so that part is worked out first. Whatever the Writer
    // chip has beyond it can only come from the icon.
    const int textDifference = writer->fontMetrics().horizontalAdvance(QStringLiteral("Writer"))
                               - browser->fontMetrics().horizontalAdvance(QStringLiteral("Browser"));
    EXPECT_GT(writer->sizeHint().width() - browser->sizeHint().width(), textDifference);

    f.setHistory({});
    // A group has a chip even without a clip in it, so emptying the history alone would leave "工作"
    // in the row.
    for (const ClipGroup &group : f.store.groups())
        f.store.deleteGroup(group);
    settle();
    panel = button->panel();
    EXPECT_EQ(titles(panel->groupChips()), QStringList{QStringLiteral("全部")});
    EXPECT_EQ(selected(panel->groupChips()), QStringList{QStringLiteral("全部")});
    // The button for a new group stays, so a first group can still be made from here.
    EXPECT_NE(panel->newGroupButton(), nullptr);
    EXPECT_EQ(titles(panel->typeChips()), QStringList{QStringLiteral("全部")});
    EXPECT_EQ(titles(panel->sourceChips()), QStringList{QStringLiteral("全部")});
    // The popover keeps its width however many chips it holds.
    EXPECT_EQ(panel->width(), ShelfFilterPanel::panelWidth);
}

} // namespace
