/*
 * Checks the menu that moves a clip into a group or out of it, against a real store and the
 * history it writes to disk. Each test fills a store, builds the menu on a copy of a clip, and
 * reads the entries as text or triggers them by position. The groups come first in the order they
 * were saved; a clip that has a group adds a divider and the way out after them.
 */
#include "groups/MoveToGroupMenu.h"
#include "StoreTestSupport.h"

#include <QAction>

using namespace storetest;

namespace {

ClipGroup makeGroup(const QString &name, const QString &symbol)
{
    ClipGroup group;
    group.name = name;
    group.symbol = symbol;
    return group;
}

// The menu as the user reads it: "title [symbol]" per entry, "-" for a divider,
// "(title)" for an entry that cannot be chosen.
QStringList entries(const QMenu &menu)
{
    QStringList shown;
    for (QAction *action : menu.actions()) {
        // Asked first, since a divider is an action too and would otherwise be listed by its text.
        if (action->isSeparator())
            shown << QStringLiteral("-");
        else if (!action->isEnabled())
            shown << QStringLiteral("(%1)").arg(action->text());
        else
            shown << action->text();
    }
    return shown;
}

// Adds nothing to StoreTest; it gives these tests a suite name of their own.
class MoveToGroupMenuTest : public StoreTest {};

} // namespace

TEST_F(MoveToGroupMenuTest, ListsTheGroupsWithTheClipsOwnMarkedAndAWayOut)
{
    ClipboardStore &store = storeWith({storedTextClip(QStringLiteral("one"))});
    const ClipItem clip = store.items().first();
    QStringList notices;
    store.onNotice = [&](const QString &message, bool isError) {
        notices << message;
        EXPECT_FALSE(isError);
    };

    MoveToGroupMenu menu(clip, store);
    EXPECT_EQ(menu.title(), QStringLiteral("移到分组"));
    EXPECT_EQ(entries(menu), QStringList{QStringLiteral("(还没有分组，请在筛选面板中新建)")});

    // Qt menus read a single "&" as the mark of a shortcut letter, so the entry has to carry "&&"
    // for the name to show as "A & B".
    const ClipGroup a = makeGroup(QStringLiteral("A & B"), QStringLiteral("star"));
    const ClipGroup b = makeGroup(QStringLiteral("工作"), QStringLiteral("briefcase"));
    store.saveGroup(a);
    store.saveGroup(b);
    // The menu follows the groups at once.
    EXPECT_EQ(entries(menu), (QStringList{QStringLiteral("A && B"), QStringLiteral("工作")}));

    menu.actions().at(1)->trigger();
    EXPECT_EQ(store.items().first().groupID(), b.id);
    EXPECT_EQ(notices, QStringList{QStringLiteral("已移到分组「工作」")});
    // Writes out what is still pending, so that the file can be compared at once.
    store.flushHistory();
    EXPECT_EQ(historyOnDisk().first().groupID(), b.id);

    // With the clip in B: B marked, then the way out.
    menu.setItem(store.items().first());
    EXPECT_EQ(entries(menu), (QStringList{QStringLiteral("A && B"), QStringLiteral("工作"), QStringLiteral("-"),
                                          QStringLiteral("移出分组")}));
    EXPECT_FALSE(menu.actions().at(1)->icon().isNull() && menu.actions().at(0)->icon().isNull());

    // Choosing its own group again is allowed and says so again.
    menu.actions().at(1)->trigger();
    EXPECT_EQ(notices.size(), 2);

    // Position 3 is the way out, after the two groups at 0 and 1 and the divider at 2.
    menu.actions().at(3)->trigger();
    EXPECT_EQ(store.items().first().groupID(), std::nullopt);
    EXPECT_EQ(notices.size(), 2); // leaving a group is silent
    store.flushHistory();
    EXPECT_EQ(historyOnDisk().first().groupID(), std::nullopt);
}

TEST_F(MoveToGroupMenuTest, AClipInAGoneGroupStillOffersTheWayOut)
{
    ClipboardStore &store = storeWith({storedTextClip(QStringLiteral("one"))});
    ClipItem clip = store.items().first();
    // A random id that belongs to no group in the store. Only this copy of the clip carries it.
    clip.setGroupID(QUuid::createUuid());
    store.saveGroup(makeGroup(QStringLiteral("A"), QStringLiteral("tag")));
    MoveToGroupMenu menu(clip, store);
    // No group can be marked, yet the divider and the way out depend on the clip having a group
    // id, not on finding that group.
    EXPECT_EQ(entries(menu), (QStringList{QStringLiteral("A"), QStringLiteral("-"), QStringLiteral("移出分组")}));
}

TEST_F(MoveToGroupMenuTest, AClipThatIsGoneIsNotMovedAnywhere)
{
    ClipboardStore &store = storeWith({storedTextClip(QStringLiteral("one"))});
    const ClipItem clip = store.items().first();
    const ClipGroup a = makeGroup(QStringLiteral("A"), QStringLiteral("tag"));
    store.saveGroup(a);
    MoveToGroupMenu menu(clip, store);
    // The menu stays as it was built and still holds its copy of the deleted clip.
    store.deleteItem(clip);
    int notices = 0;
    // Set after the setup, so it counts just the notices that the trigger below causes.
    store.onNotice = [&](const QString &, bool) { ++notices; };
    menu.actions().first()->trigger();
    // Moving must not put the clip back into the history from the menu's copy.
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_EQ(notices, 0);
}
