#include "ColourTestSupport.h"
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "TextFitTestSupport.h"
#include "appearance/AppAppearance.h"
#include "groups/GroupEditorView.h"
#include "history/ClipDetailHeader.h"
#include "history/ClipDetailView.h"
#include "history/HistoryCounts.h"
#include "history/HistoryFilter.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistorySidebar.h"
#include "history/HistorySidebarModel.h"
#include "history/HistoryView.h"
#include "history/WelcomeView.h"
#include "preview/MarkdownPreview.h"
#include "settings/Localization.h"
#include "shell/StatusMenuModel.h"
#include "sync/SyncMerge.h"

#include "appearance/SymbolIcon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <memory>


namespace {

// Waits for a window that deletes itself when closed to be gone.
bool closes(const std::function<bool()> &gone)
{
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone();
    });
}

// The history window on a real store (in memory), the real preferences and shortcut
// registrar, and a router with every later component connected.
class HistoryViewTest : public ::testing::Test {
protected:
    void SetUp() override { f.connectAll(); }

    // The clips, oldest last: "a" is the newest.
    void history(const QStringList &texts)
    {
        QList<ClipItem> clips;
        for (qsizetype i = 0; i < texts.size(); ++i)
            clips << storetest::storedTextClip(texts[i], i * 10);
        f.setHistory(clips);
    }

    HistoryView &view()
    {
        if (!m_view)
            m_view = std::make_unique<HistoryView>(f.store, f.shortcuts, f.router, f.workspace);
        return *m_view;
    }

    ClipItem clip(const QString &text) const
    {
        for (const ClipItem &item : f.store.items()) {
            if (item.text == text)
                return item;
        }
        ADD_FAILURE() << "no clip " << text.toStdString();
        return {};
    }

    // The selected clip's text, "-" for none.
    QString selected() const
    {
        const std::optional<ClipItem> item = f.store.selected();
        return item ? item->text.value_or(QStringLiteral("?")) : QStringLiteral("-");
    }

    QStringList listed()
    {
        QStringList texts;
        for (const ClipItem &item : view().listModel()->clips())
            texts << item.text.value_or(QStringLiteral("?"));
        return texts;
    }

    int sidebarCount(const QString &tag)
    {
        const int row = view().sidebar()->sidebarModel()->rowOf(tag);
        return row < 0 ? -1 : view().sidebar()->sidebarModel()->rows()[row].count;
    }

    // Clicks a clip's row in the list.
    void clickRow(const QString &text)
    {
        const int row = view().listModel()->rowOf(clip(text).id);
        ASSERT_GE(row, 0) << text.toStdString();
        QListView *list = view().list();
        const QRect rect = list->visualRect(view().listModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(40, 0));
    }

    void syncPassKeepsSelectionAndPlace(int arriving);

    RouterFixture f;
    std::unique_ptr<HistoryView> m_view;
};

} // namespace

TEST_F(HistoryViewTest, TheSelectionFollowsItsFourRules)
{
    history({QStringLiteral("a"), QStringLiteral("b apple"), QStringLiteral("c apple"), QStringLiteral("d")});
    HistoryView &v = view();
    v.show();
    // Rule 1: on screen without a selection, the first listed clip.
    EXPECT_EQ(selected(), QStringLiteral("a"));

    struct Step {
        const char *what;
        std::function<void()> act;
        QString selected;
    };
    const Step steps[] = {
        {"clicking a row selects it", [&] { clickRow(QStringLiteral("c apple")); }, QStringLiteral("c apple")},
        // Rule 4: the search alone never moves it, even when it hides the clip.
        {"a search that hides it", [&] { v.searchField()->setText(QStringLiteral("b ")); }, QStringLiteral("c apple")},
        {"clearing the search", [&] { v.searchField()->clear(); }, QStringLiteral("c apple")},
        // Rule 2: a filter starts at its first clip, even when the selected one stays.
        {"the recent filter again", [&] { v.setFilter(HistoryFilter::favorites); v.setFilter(HistoryFilter::recent); },
         QStringLiteral("a")},
        {"an empty filter", [&] { v.setFilter(HistoryFilter::favorites); }, QStringLiteral("-")},
        {"back to everything", [&] { v.setFilter(HistoryFilter::recent); }, QStringLiteral("a")},
        // Rule 3: a change of the clips that drops the selected one from the list.
        {"two favourites, shown", [&] {
             f.store.toggleFavorite(clip(QStringLiteral("b apple")));
             f.store.toggleFavorite(clip(QStringLiteral("d")));
             v.setFilter(HistoryFilter::favorites);
         }, QStringLiteral("b apple")},
        {"the selected one loses its mark", [&] { f.store.toggleFavorite(clip(QStringLiteral("b apple"))); },
         QStringLiteral("d")},
        {"another clip changes", [&] { f.store.togglePin(clip(QStringLiteral("a"))); }, QStringLiteral("d")},
        {"the last one loses its mark", [&] { f.store.toggleFavorite(clip(QStringLiteral("d"))); }, QStringLiteral("-")},
        {"nothing selected: changes select nothing", [&] { f.store.toggleFavorite(clip(QStringLiteral("c apple"))); },
         QStringLiteral("-")},
        {"recent", [&] { v.setFilter(HistoryFilter::recent); }, QStringLiteral("a")}, // pinned first
        // The hidden clip is no longer listed once the clips change: the first listed.
        {"a search hides it, then the clips change", [&] {
             v.searchField()->setText(QStringLiteral("apple"));
             f.store.toggleFavorite(clip(QStringLiteral("d")));
         }, QStringLiteral("b apple")},
        {"deleting another clip", [&] { f.store.deleteItem(clip(QStringLiteral("c apple"))); }, QStringLiteral("b apple")},
        // Deleting the selected clip clears the selection in the store.
        {"deleting the selected clip", [&] { f.store.deleteItem(clip(QStringLiteral("b apple"))); }, QStringLiteral("-")},
    };
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(selected(), step.selected) << step.what;
        // The list marks exactly the selected clip when it lists it.
        const QModelIndexList rows = v.list()->selectionModel()->selectedIndexes();
        const std::optional<QUuid> id = f.store.selectedID();
        if (id && v.listModel()->rowOf(*id) >= 0) {
            ASSERT_EQ(rows.size(), 1) << step.what;
            EXPECT_EQ(rows.first().data(HistoryListModel::ClipIDRole).toUuid(), *id) << step.what;
        } else {
            EXPECT_TRUE(rows.isEmpty()) << step.what;
        }
        // The detail column shows the selected clip while the list lists it or no search
        // hides it.
        const bool listed = id && v.listModel()->rowOf(*id) >= 0;
        EXPECT_EQ(v.showsDetail(), id.has_value() && (listed || f.store.search().isEmpty())) << step.what;
    }
}

// A search that finds nothing says so, counts what it found and shows no clip beside the
// empty list; cleared, the window is as before, the selected clip's view as it stood.
TEST_F(HistoryViewTest, ASearchThatFindsNothingSaysSo)
{
    history({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    HistoryView &v = view();
    v.show();
    clickRow(QStringLiteral("beta"));
    ASSERT_TRUE(v.showsDetail());
    EXPECT_EQ(v.statusCount()->text(), QStringLiteral("3 条"));

    const struct {
        const char *search;
        QStringList listed;
        QString count;
        QString empty;
        bool detail;
    } steps[] = {
        {"alp", {"alpha"}, "找到 1 条", "", false}, // the selected one hidden: no detail beside others
        {"a", {"alpha", "beta", "gamma"}, "找到 3 条", "", true},
        {"zzz", {}, "找到 0 条", "没有找到“zzz”", false},
        {"  zzz ", {}, "找到 0 条", "没有找到“zzz”", false},
        {"", {"alpha", "beta", "gamma"}, "3 条", "", true},
    };
    for (const auto &step : steps) {
        v.searchField()->setText(QString::fromUtf8(step.search));
        EXPECT_EQ(listed(), step.listed) << step.search;
        EXPECT_EQ(v.statusCount()->text(), step.count) << step.search;
        EXPECT_EQ(v.list()->emptyText(), step.empty) << step.search;
        EXPECT_EQ(v.showsDetail(), step.detail) << step.search;
        EXPECT_EQ(selected(), QStringLiteral("beta")) << step.search; // the search moves no selection
    }

    // A search of megabytes (a document pasted into the field) is named by its start.
    v.searchField()->setText(QString(2'000'000, u'q'));
    EXPECT_EQ(v.list()->emptyText(), QStringLiteral("没有找到“") + QString(40, u'q') + QStringLiteral("…”"));
    v.searchField()->clear();

    // In English the count has its plural.
    Localization::install(QStringLiteral("en"));
    HistoryView english(f.store, f.shortcuts, f.router, f.workspace);
    english.searchField()->setText(QStringLiteral("alp"));
    EXPECT_EQ(english.statusCount()->text(), QStringLiteral("1 match"));
    english.searchField()->setText(QStringLiteral("a"));
    EXPECT_EQ(english.statusCount()->text(), QStringLiteral("3 matches"));
    english.searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(english.list()->emptyText(), QStringLiteral("Nothing found for “zzz”"));
    english.searchField()->clear();
    // Nothing of the window is cut in English.
    english.show();
    runEventLoopFor(20);
    const QStringList cut = cutTexts(&english);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
    keepScreenshot(english.grab().toImage(), QStringLiteral("history-en"));
    Localization::install(Localization::sourceLanguage);
}

TEST_F(HistoryViewTest, FilterAndSearchNarrowTogetherWhileCountsStayWhole)
{
    history({QStringLiteral("https://example.com/apple"), QStringLiteral("apple pie"), QStringLiteral("banana"),
             QStringLiteral("https://example.com/banana")});
    f.store.add(imageClip());
    HistoryView &v = view();
    v.setFilter(QStringLiteral("link"));
    v.searchField()->setText(QStringLiteral("APPLE"));
    EXPECT_EQ(f.store.search(), QStringLiteral("APPLE"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("https://example.com/apple")});

    // The sidebar's counts are of the whole history, whatever the filter and search; the
    // status bar counts what the search found.
    EXPECT_EQ(sidebarCount(HistoryFilter::recent), 5);
    EXPECT_EQ(sidebarCount(QStringLiteral("link")), 2);
    EXPECT_EQ(sidebarCount(QStringLiteral("text")), 2);
    EXPECT_EQ(sidebarCount(QStringLiteral("image")), 1);
    EXPECT_EQ(sidebarCount(QStringLiteral("audio")), 0); // all seven rows, zeros included
    EXPECT_EQ(sidebarCount(HistoryFilter::favorites), 0);
    EXPECT_EQ(v.statusCount()->text(), QStringLiteral("找到 1 条"));
    const QModelIndex linkRow = v.sidebar()->sidebarModel()->index(v.sidebar()->sidebarModel()->rowOf(QStringLiteral("link")));
    EXPECT_EQ(linkRow.data(Qt::AccessibleTextRole).toString(), QStringLiteral("链接，2 条"));
    EXPECT_TRUE(v.sidebar()->selectionModel()->isSelected(linkRow));

    // The search text set elsewhere (the store) shows in the field.
    f.store.setSearch(QStringLiteral("banana"));
    EXPECT_EQ(v.searchField()->text(), QStringLiteral("banana"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("https://example.com/banana")});
}

TEST_F(HistoryViewTest, TheGroupSheetCreatesEditsAndDeletesGroups)
{
    history({QStringLiteral("a"), QStringLiteral("b")});
    HistoryView &v = view();
    v.show();
    Q_EMIT v.sidebar()->newGroupRequested();
    ASSERT_TRUE(v.groupSheet());
    ASSERT_TRUE(v.groupEditor());
    EXPECT_EQ(v.groupEditor()->id(), QStringLiteral("create"));
    auto *editor = v.groupSheet()->findChild<GroupEditorView *>();
    EXPECT_EQ(editor->deleteButton(), nullptr); // a new group cannot be deleted
    editor->setName(QStringLiteral("工作"));
    editor->doneButton()->click();
    EXPECT_TRUE(closes([&] { return !v.groupSheet(); }));
    EXPECT_FALSE(v.groupEditor());
    ASSERT_EQ(f.store.groups().size(), 1);
    const ClipGroup work = f.store.groups().first();
    EXPECT_EQ(work.name, QStringLiteral("工作"));
    EXPECT_EQ(f.defaults.data(ClipboardStore::groupsKey), ClipGroup::encodeList({work}));
    EXPECT_GE(v.sidebar()->sidebarModel()->rowOf(HistoryFilter::groupTag(work.id)), 0);

    // Edited from its row: the same id, the new colour.
    f.store.move(clip(QStringLiteral("b")), work);
    v.setFilter(HistoryFilter::groupTag(work.id));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(sidebarCount(HistoryFilter::groupTag(work.id)), 1);
    Q_EMIT v.sidebar()->editGroupRequested(work);
    editor = v.groupSheet()->findChild<GroupEditorView *>();
    EXPECT_EQ(editor->titleText(), QStringLiteral("编辑分组"));
    editor->chooseColor(GroupColor::orange);
    editor->save();
    EXPECT_TRUE(closes([&] { return !v.groupSheet(); }));
    EXPECT_EQ(f.store.groups().first().id, work.id);
    EXPECT_EQ(f.store.groups().first().color, GroupColor::orange);

    // The row's "删除分组" asks first; "取消" keeps the group and its clip.
    Q_EMIT v.sidebar()->deleteGroupRequested(f.store.groups().first());
    auto *question = v.findChild<QMessageBox *>(QStringLiteral("deleteGroupAlert"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("删除分组“工作”？"));
    question->defaultButton()->click();
    EXPECT_EQ(f.store.groups().size(), 1);
    EXPECT_EQ(clip(QStringLiteral("b")).groupID(), work.id);

    // Deleted from its sheet while it is the filter, once confirmed: back to everything,
    // its first clip.
    Q_EMIT v.sidebar()->editGroupRequested(f.store.groups().first());
    editor = v.groupSheet()->findChild<GroupEditorView *>();
    ASSERT_NE(editor->deleteButton(), nullptr);
    editor->deleteButton()->click();
    question = editor->findChild<QMessageBox *>(QStringLiteral("deleteGroupAlert"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(f.store.groups().size(), 1);
    question->findChild<QPushButton *>(QStringLiteral("confirmDeleteGroup"))->click();
    EXPECT_TRUE(closes([&] { return !v.groupSheet(); }));
    EXPECT_TRUE(f.store.groups().isEmpty());
    EXPECT_EQ(v.filter(), HistoryFilter::recent);
    EXPECT_EQ(selected(), QStringLiteral("a"));
    EXPECT_EQ(clip(QStringLiteral("b")).groupID(), std::nullopt);
    EXPECT_EQ(v.sidebar()->sidebarModel()->rowOf(HistoryFilter::groupTag(work.id)), -1);
}

TEST_F(HistoryViewTest, AFilterOnAGroupDeletedElsewhereListsNothingAndMarksNoRow)
{
    history({QStringLiteral("a")});
    ClipGroup group;
    group.name = QStringLiteral("G");
    f.store.saveGroup(group);
    f.store.move(clip(QStringLiteral("a")), group);
    HistoryView &v = view();
    v.setFilter(HistoryFilter::groupTag(group.id));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("a")});
    f.store.deleteGroup(group); // from the shelf, say
    EXPECT_EQ(v.filter(), HistoryFilter::groupTag(group.id));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(v.sidebar()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(HistoryViewTest, StatusRecordingSwitchBannerAndWelcomeFollowTheirState)
{
    HistoryView &v = view();
    // An empty history: the welcome text and a count of 0.
    EXPECT_FALSE(v.showsDetail());
    EXPECT_EQ(v.statusCount()->text(), QStringLiteral("0 条"));
    EXPECT_EQ(v.welcome()->shortcut(), f.shortcuts.convert().display());

    struct Face { bool recording; QString button; QString tip; QString status; };
    for (const Face &face : {Face{true, QStringLiteral("停止监控"), QStringLiteral("停止剪贴板监控"), QStringLiteral("剪贴板监控中")},
                             Face{false, QStringLiteral("启动监控"), QStringLiteral("启动剪贴板监控"), QStringLiteral("剪贴板监控已停止")}}) {
        if (f.preferences.recording() != face.recording)
            v.recordingButton()->click();
        EXPECT_EQ(f.preferences.recording(), face.recording);
        EXPECT_EQ(v.recordingButton()->text(), face.button);
        EXPECT_EQ(v.recordingButton()->toolTip(), face.tip);
        EXPECT_EQ(v.statusText()->text(), face.status);
    }
    // This store keeps its history in memory only, and the banner says so.
    ASSERT_TRUE(f.store.persistenceError());
    EXPECT_FALSE(v.errorBanner()->isHidden());
    EXPECT_EQ(v.errorBanner()->text(), *f.store.persistenceError());
}

// Nothing hangs at the top of the screen here: the shelf comes up through its hot key or
// the tray icon's menu, and the welcome text says so with the key the user has now.
TEST_F(HistoryViewTest, TheWelcomeSaysHowTheShelfIsBroughtUpHere)
{
    HistoryView &v = view();
    EXPECT_EQ(f.shortcuts.shelf().display(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_EQ(v.welcome()->description(),
              QStringLiteral("复制的内容会挂在晾衣架上：按 Ctrl+Alt+Space，或点击托盘图标并选择“显示晾衣架”即可查看。\n"
                             "在这里预览内容、固定常用条目，或导出为 Word 文档。"));
    // The tray menu has the entry the text names, and it shows the shelf.
    const auto entryTitle = [&] {
        for (const MenuEntry &entry : StatusMenuModel::make(f.router, f.shortcuts)) {
            if (entry.command == AppCommand::toggleShelf)
                return entry.title.section(QStringLiteral("   "), 0, 0);
        }
        return QString();
    };
    EXPECT_EQ(entryTitle(), QStringLiteral("显示晾衣架"));

    const KeyboardShortcut recorded{9, KeyboardShortcut::control | KeyboardShortcut::shift, QStringLiteral("v")};
    ASSERT_TRUE(f.shortcuts.update(recorded, ShortcutSlot::shelf));
    EXPECT_TRUE(v.welcome()->description().startsWith(QStringLiteral("复制的内容会挂在晾衣架上：按 Ctrl+Shift+V，")))
        << v.welcome()->description().toStdString();

    // In English the entry is quoted as the tray menu shows it.
    Localization::install(QStringLiteral("en"));
    const QString entry = entryTitle();
    const WelcomeView english(f.shortcuts.convert().display(), f.shortcuts.shelf().display());
    Localization::install(Localization::sourceLanguage);
    EXPECT_TRUE(english.description().startsWith(QStringLiteral("What you copy hangs on the clothesline: press Ctrl+Shift+V, "
                                                                "or click the tray icon and choose “")
                                                 + entry + QStringLiteral("”, to see it.\n")))
        << english.description().toStdString();
}

TEST_F(HistoryViewTest, TheClipMenuOffersWhatTheClipAllowsAndActsOnTheStore)
{
    f.setHistory({storetest::storedTextClip(QStringLiteral("# note\n\n- a")), storetest::imageClip(QStringLiteral("p"), 10, 5)});
    HistoryView &v = view();
    v.show();
    const auto menuOf = [&](const ClipItem &item) {
        auto menu = std::make_unique<QMenu>();
        const int row = v.listModel()->rowOf(item.id);
        Q_EMIT v.list()->menuRequested(v.listModel()->index(row), QPoint(10, 10));
        QMenu *shown = v.findChild<QMenu *>(QStringLiteral("clipMenu"));
        QStringList titles;
        for (QAction *action : shown->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->iconText());
        shown->close();
        closes([&] { return !v.findChild<QMenu *>(QStringLiteral("clipMenu")); });
        return titles;
    };
    const ClipItem text = f.store.items().first();
    EXPECT_EQ(menuOf(text), (QStringList{QStringLiteral("-"), QStringLiteral("AI 总结"), QStringLiteral("AI 翻译"),
                                         QStringLiteral("AI 润色"), QStringLiteral("自定义提示词"),
                                         QStringLiteral("分词（大爆炸）…"), QStringLiteral("钉为便签"),
                                         QStringLiteral("导出 XMind 思维导图…"), QStringLiteral("保存到 Obsidian"),
                                         QStringLiteral("收藏"), QStringLiteral("移到分组"), QStringLiteral("固定内容"),
                                         QStringLiteral("-"), QStringLiteral("删除记录")}));
    const ClipItem picture = f.store.items().last();
    EXPECT_EQ(menuOf(picture), (QStringList{QStringLiteral("识别并导出 Excel"), QStringLiteral("收藏"),
                                            QStringLiteral("移到分组"), QStringLiteral("固定内容"), QStringLiteral("-"),
                                            QStringLiteral("删除记录")}));
}

TEST_F(HistoryViewTest, MenuEntriesOfMissingComponentsStayVisibleButDisabled)
{
    RouterFixture bare; // nothing connected
    bare.setHistory({textClip(QStringLiteral("words"))});
    HistoryView v(bare.store, bare.shortcuts, bare.router, bare.workspace);
    v.show();
    Q_EMIT v.list()->menuRequested(v.listModel()->index(0), QPoint(10, 10));
    QMenu *menu = v.findChild<QMenu *>(QStringLiteral("clipMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList disabled;
    QStringList enabled;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            (action->isEnabled() ? enabled : disabled) << action->iconText();
    }
    EXPECT_EQ(disabled, (QStringList{QStringLiteral("AI 总结"), QStringLiteral("AI 翻译"), QStringLiteral("AI 润色"),
                                     QStringLiteral("自定义提示词"), QStringLiteral("分词（大爆炸）…"),
                                     QStringLiteral("钉为便签"), QStringLiteral("导出 XMind 思维导图…"),
                                     QStringLiteral("保存到 Obsidian")}));
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("收藏"), QStringLiteral("移到分组"), QStringLiteral("固定内容"),
                                    QStringLiteral("删除记录")}));
    menu->close();
}

TEST_F(HistoryViewTest, TheMenuAndTheStarActOnTheStoreAndTheFile)
{
    history({QStringLiteral("keep"), QStringLiteral("go")});
    HistoryView &v = view();
    v.resize(1020, 690);
    v.show();

    // The star in the row flips the favourite without selecting the row.
    const int row = v.listModel()->rowOf(clip(QStringLiteral("go")).id);
    QTest::mouseClick(v.list()->viewport(), Qt::LeftButton, {}, v.list()->starRect(row).center());
    EXPECT_EQ(clip(QStringLiteral("go")).favorite(), true);
    EXPECT_EQ(selected(), QStringLiteral("keep"));
    EXPECT_EQ(v.list()->model()->data(v.listModel()->index(row), HistoryListModel::FavoriteRole), true);

    const auto choose = [&](const QString &text, const QString &entry) {
        Q_EMIT v.list()->menuRequested(v.listModel()->index(v.listModel()->rowOf(clip(text).id)), QPoint(10, 10));
        QMenu *menu = v.findChild<QMenu *>(QStringLiteral("clipMenu"));
        for (QAction *action : menu->actions()) {
            if (action->iconText() == entry) {
                action->trigger();
                menu->close();
                closes([&] { return !v.findChild<QMenu *>(QStringLiteral("clipMenu")); });
                return;
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    };
    choose(QStringLiteral("go"), QStringLiteral("取消收藏"));
    EXPECT_EQ(clip(QStringLiteral("go")).favorite(), false);
    choose(QStringLiteral("go"), QStringLiteral("固定内容"));
    EXPECT_TRUE(clip(QStringLiteral("go")).pinned);
    EXPECT_EQ(listed().first(), QStringLiteral("go")); // pinned first
    clickRow(QStringLiteral("go"));
    EXPECT_EQ(selected(), QStringLiteral("go"));
    choose(QStringLiteral("go"), QStringLiteral("删除记录"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("keep")});
    EXPECT_EQ(selected(), QStringLiteral("-")); // the deleted clip was selected
    EXPECT_FALSE(v.showsDetail());
}

TEST_F(HistoryViewTest, ThePinButtonShowsThePinAndARefusedPinLeavesItUp)
{
    // Twenty pinned clips already: the store refuses a twenty-first.
    QList<ClipItem> clips{storetest::storedTextClip(QStringLiteral("free"), 0)};
    for (int i = 1; i <= 20; ++i) {
        ClipItem pinned = storetest::storedTextClip(QStringLiteral("pinned %1").arg(i), i * 10);
        pinned.pinned = true;
        clips << pinned;
    }
    f.setHistory(clips);
    HistoryView &v = view();
    v.resize(1020, 690);
    v.show();
    const auto pin = [&] { return qobject_cast<QToolButton *>(v.detail()->header()->control(QStringLiteral("pinButton"))); };

    clickRow(QStringLiteral("pinned 1"));
    ASSERT_TRUE(pin());
    EXPECT_TRUE(pin()->isChecked());
    pin()->click();
    EXPECT_FALSE(clip(QStringLiteral("pinned 1")).pinned);
    EXPECT_FALSE(pin()->isChecked());
    pin()->click();
    EXPECT_TRUE(clip(QStringLiteral("pinned 1")).pinned);
    EXPECT_TRUE(pin()->isChecked());

    clickRow(QStringLiteral("free"));
    EXPECT_FALSE(pin()->isChecked());
    pin()->click();
    EXPECT_FALSE(clip(QStringLiteral("free")).pinned);
    EXPECT_FALSE(pin()->isChecked());
    EXPECT_EQ(f.store.notice(), QStringLiteral("最多固定 20 条记录"));
}

// The magnifier in the search field shows on a light and on a dark field.
TEST_F(HistoryViewTest, TheSearchMagnifierShowsInBothAppearances)
{
    // As the program does at start, for the icons it takes from the desktop's theme.
    SymbolIcon::chooseFallbackTheme();
    PaletteGuard guard;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette();
        QApplication::setPalette(palette);
        view().show();
        QLineEdit *search = view().searchField();
        const QList<QAction *> actions = search->actions();
        ASSERT_FALSE(actions.isEmpty());
        const QIcon magnifier = actions.first()->icon();
        ASSERT_FALSE(magnifier.isNull());
        // Drawn on the field's own colour.
        QImage field(16, 16, QImage::Format_RGB32);
        field.fill(palette.color(QPalette::Base));
        QPainter painter(&field);
        magnifier.paint(&painter, field.rect());
        painter.end();
        const double best = strongestContrast(field, field.rect(), palette.color(QPalette::Base));
        EXPECT_GT(best, 3.0);
    }
}


// The window open while the desktop switches between light and dark: the recording
// button's symbol, drawn in the button's text colour, is drawn again in the new one (it
// stayed in the old: a pale symbol on the light window, a dark one on the dark).
TEST_F(HistoryViewTest, TheRecordingSymbolFollowsASwitchOfAppearance)
{
    PaletteGuard guard;
    QApplication::setPalette(AppAppearance::lightPalette());
    QToolButton *button = view().recordingButton();
    view().show();
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        runEventLoopFor(20);
        const QSize size = button->iconSize();
        const QImage shown = button->icon().pixmap(size, button->devicePixelRatioF()).toImage();
        const QImage expected = SymbolIcon::tinted(QStringLiteral("pause.circle"), size.width(),
                                                   button->palette().color(QPalette::ButtonText),
                                                   button->devicePixelRatioF())
                                    .toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// One history window with a clip of each kind of detail selected (a Markdown text, a
// picture, files), built under the application palette of the moment. The clips' dates
// are fixed, so that two windows made a moment apart show the same.
struct HistoryScene {
    explicit HistoryScene(int kind)
    {
        f.connectAll();
        ClipItem shown = kind == 0 ? storetest::storedTextClip(QStringLiteral("# 周报\n\n- **下一步**：晾衣架"))
                         : kind == 1 ? imageClip()
                                     : filesClip({QStringLiteral("/tmp/vastel-no-such-file.txt")});
        QList<ClipItem> clips{shown};
        for (int i = 0; i < 4; ++i)
            clips << storetest::storedTextClip(QStringLiteral("clip %1").arg(i));
        for (qsizetype i = 0; i < clips.size(); ++i)
            clips[i].createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc()).addSecs(-60 * i);
        f.setHistory(clips);
        view.resize(1000, 700);
        view.show();
        runEventLoopFor(300);
    }
    // The window, with the rendered page (another engine's drawing) left out and no text
    // cursor blinking in the search field: the window may or may not have the keyboard.
    QImage picture()
    {
        if (QWidget *focused = view.focusWidget())
            focused->clearFocus();
        QImage shot = view.grab().toImage();
        QPainter painter(&shot);
        for (const QWidget *page : view.findChildren<MarkdownPreview *>()) {
            if (page->isVisible())
                painter.fillRect(QRect(page->mapTo(&view, QPoint(0, 0)), page->size()), Qt::magenta);
        }
        return shot;
    }
    RouterFixture f;
    HistoryView view{f.store, f.shortcuts, f.router, f.workspace};
};

// The window open while the desktop switches between light and dark draws as one opened
// in the new appearance: the detail header's pin and trash symbols stayed in the old text
// colour (black on the dark window, near white on the light one).
TEST(HistoryLiveThemeTest, AnOpenWindowDrawsAsOneOpenedInTheNewAppearance)
{
    PaletteGuard guard;
    for (const int kind : {0, 1, 2}) {
        for (const bool toDark : {true, false}) {
            SCOPED_TRACE(QStringLiteral("detail %1, %2").arg(kind).arg(toDark ? "to dark" : "to light").toStdString());
            QApplication::setPalette(toDark ? AppAppearance::lightPalette() : AppAppearance::darkPalette());
            auto open = std::make_unique<HistoryScene>(kind);
            QApplication::setPalette(toDark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
            runEventLoopFor(100);
            const QImage seen = open->picture();
            open.reset();
            const QImage expected = HistoryScene(kind).picture();
            const QString name = QStringLiteral("history-live-%1-%2").arg(kind).arg(toDark ? "dark" : "light");
            keepScreenshot(seen, name);
            keepScreenshot(expected, name + QStringLiteral("-fresh"));
            ASSERT_EQ(seen.size(), expected.size());
            EXPECT_EQ(differingPixels(seen, expected), 0);
        }
    }
}


// A change of the clips with the window open moves only the rows it touched: a capture
// is a row inserted (and the clip the history limit drops, a row removed), a new mark a
// row redrawn; the view keeps its selection and scroll position, and the rows are what
// reading them anew gives.
TEST_F(HistoryViewTest, AChangeOfTheClipsMovesOnlyTheRowsItTouched)
{
    QStringList texts;
    for (int i = 0; i < 60; ++i)
        texts << QStringLiteral("clip %1").arg(i);
    history(texts);
    f.preferences.setHistoryLimit(60);
    HistoryView &v = view();
    v.resize(HistoryView::defaultWidth, HistoryView::defaultHeight);
    v.show();
    clickRow(QStringLiteral("clip 3"));
    v.list()->verticalScrollBar()->setValue(2);
    // What the user reads stays where it is: the clip at the top, 2 pixels under it.
    const QModelIndex top = v.list()->indexAt(QPoint(1, 0));
    const QUuid topClip = top.data(HistoryListModel::ClipIDRole).toUuid();
    const int topAt = v.list()->visualRect(top).top();
    ASSERT_EQ(topAt, -2);

    HistoryListModel *model = v.listModel();
    int resets = 0;
    int inserted = 0;
    int removed = 0;
    int redrawn = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&](const QModelIndex &, int first, int last) {
        inserted += last - first + 1;
    });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [&](const QModelIndex &, int first, int last) {
        removed += last - first + 1;
    });
    QObject::connect(model, &QAbstractItemModel::dataChanged, model, [&] { ++redrawn; });

    struct Step {
        const char *what;
        std::function<void()> act;
        int inserted;
        int removed;
        int redrawn;
    };
    const Step steps[] = {
        {"a capture, the oldest dropped", [&] { f.store.add(storetest::storedTextClip(QStringLiteral("new"))); }, 1, 1, 0},
        {"a favourite marked", [&] { f.store.toggleFavorite(clip(QStringLiteral("clip 7"))); }, 0, 0, 1},
        {"an older clip copied again", [&] { f.store.add(storetest::storedTextClip(QStringLiteral("clip 20"))); }, 1, 1, 0},
        {"a clip deleted", [&] { f.store.deleteItem(clip(QStringLiteral("clip 9"))); }, 0, 1, 0},
    };
    for (const Step &step : steps) {
        inserted = removed = redrawn = 0;
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(inserted, step.inserted) << step.what;
        EXPECT_EQ(removed, step.removed) << step.what;
        EXPECT_EQ(redrawn, step.redrawn) << step.what;
        EXPECT_EQ(resets, 0) << step.what;
        EXPECT_EQ(selected(), QStringLiteral("clip 3")) << step.what;
        EXPECT_EQ(v.list()->currentIndex().row(), model->rowOf(clip(QStringLiteral("clip 3")).id)) << step.what;
        EXPECT_EQ(v.list()->visualRect(model->index(model->rowOf(topClip))).top(), topAt) << step.what;
        EXPECT_EQ(model->clips(), v.filtered()) << step.what;
    }
    EXPECT_EQ(listed().first(), QStringLiteral("clip 20"));
    EXPECT_EQ(listed()[1], QStringLiteral("new"));
    EXPECT_TRUE(model->clipAt(model->rowOf(clip(QStringLiteral("clip 7")).id))->favorite().value_or(false));
    EXPECT_EQ(sidebarCount(HistoryFilter::favorites), 1);
    EXPECT_EQ(sidebarCount(HistoryFilter::recent), int(f.store.items().size()));
}

namespace {

// The numbers the sidebar would show if it counted every clip now.
HistoryFilter::Counts recounted(const ClipboardStore &store)
{
    HistoryCounts counts;
    counts.recount(store.items());
    return counts.counts();
}

// The numbers the sidebar shows, by the rows' tags.
HistoryFilter::Counts shown(HistoryView &view, const QList<ClipGroup> &groups)
{
    HistoryFilter::Counts counts;
    HistorySidebarModel *model = view.sidebar()->sidebarModel();
    const auto at = [model](const QString &tag) {
        const int row = model->rowOf(tag);
        return row < 0 ? -1 : model->rows()[row].count;
    };
    counts.all = at(HistoryFilter::recent);
    counts.favorites = at(HistoryFilter::favorites);
    for (CaptureType type : CaptureType::allCases())
        counts.types[size_t(CaptureType::Case(type))] = at(type.rawValue());
    for (const ClipGroup &group : groups) {
        if (const int count = at(HistoryFilter::groupTag(group.id)); count != 0)
            counts.groups.insert(group.id, count);
    }
    return counts;
}

} // namespace

// A sync pass that brings clips between those listed, changes some and deletes others:
// the list follows it without being read anew, under each filter and a search, the
// selection stays, the clip the user reads stays where it is on screen, and the counts
// are those of the history after it. A hundred clips are followed row by row on the
// spot; two thousand are worked out on the pool, while the user copies a clip and types
// a search, and the window ends showing all of it just the same.
TEST_F(HistoryViewTest, ASyncPassMovesTheRowsItChangedAndKeepsSelectionAndPlace)
{
    for (const int arriving : {100, 2000})
        syncPassKeepsSelectionAndPlace(arriving);
}

void HistoryViewTest::syncPassKeepsSelectionAndPlace(int arriving)
{
    SCOPED_TRACE(arriving);
    QList<ClipItem> here;
    for (int i = 0; i < 200; ++i) {
        ClipItem clip = storetest::storedTextClip(
            i % 7 == 0 ? QStringLiteral("https://example.com/here/%1").arg(i) : QStringLiteral("here %1").arg(i), i * 10);
        clip.setFavorite(i % 11 == 0 ? std::optional<bool>(true) : std::nullopt);
        here << clip;
    }
    f.preferences.setHistoryLimit(10000);
    m_view.reset();
    f.setHistory(here);
    HistoryView &v = view();
    v.resize(HistoryView::defaultWidth, HistoryView::defaultHeight);
    v.show();
    HistoryListModel *model = v.listModel();

    const struct Case {
        QString filter;
        QString search;
    } cases[] = {
        {HistoryFilter::recent, QString()},
        {HistoryFilter::favorites, QString()},
        {QStringLiteral("link"), QString()},
        {HistoryFilter::recent, QStringLiteral("1")},
    };
    int pass = 0;
    for (const Case &c : cases) {
        const std::string what = QString(c.filter + QLatin1Char('/') + c.search).toStdString();
        v.setFilter(c.filter);
        f.store.setSearch(c.search);
        QCoreApplication::processEvents();
        ASSERT_GT(model->rowCount(), 12) << what;
        // A clip chosen in the middle, the list scrolled to a few rows above it.
        const ClipItem chosen = *model->clipAt(model->rowCount() / 2);
        f.store.setSelectedID(chosen.id);
        const int rowHeight = v.list()->visualRect(model->index(0)).height();
        v.list()->verticalScrollBar()->setValue(v.list()->verticalScrollBar()->value() - 3 * rowHeight - 5);
        QCoreApplication::processEvents();
        const QModelIndex top = v.list()->indexAt(QPoint(1, 0));
        const QUuid topClip = top.data(HistoryListModel::ClipIDRole).toUuid();
        const int topAt = v.list()->visualRect(top).top();
        ASSERT_LT(topAt, 0) << what;

        // From the other computer: 100 clips dated between these, links and stars among
        // them; a star taken from one clip here; three clips here deleted there.
        QList<ClipItem> incoming;
        for (int i = 0; i < arriving; ++i) {
            ClipItem clip = storetest::storedTextClip(
                i % 5 == 0 ? QStringLiteral("https://example.com/there/%1/%2").arg(pass).arg(i)
                           : QStringLiteral("there %1 %2").arg(pass).arg(i),
                (i * 20 + 5) * 100 / arriving);
            clip.setFavorite(i % 3 == 0 ? std::optional<bool>(true) : std::nullopt);
            incoming << clip;
        }
        Tombstones deleted;
        int deletions = 0;
        std::optional<ClipItem> unstarred;
        for (const ClipItem &clip : f.store.items()) {
            if (clip.id == chosen.id || clip.id == topClip)
                continue;
            if (!unstarred && clip.favorite().value_or(false)) {
                unstarred = clip;
                unstarred->setFavorite(false);
                unstarred->setFavoriteChangedAt(QDateTime::currentDateTimeUtc());
                incoming << *unstarred;
            } else if (deletions < 3 && !clip.favorite().value_or(false)) {
                deleted.add({clip.id, QDateTime::currentDateTimeUtc(), SyncMerge::contentKey(clip), {}});
                ++deletions;
            }
        }
        ASSERT_TRUE(unstarred) << what;

        int resets = 0;
        const QMetaObject::Connection counted =
            QObject::connect(model, &QAbstractItemModel::modelReset, model, [&] { ++resets; });
        f.store.applySynced(incoming, deleted);
        // What the user does before the window has followed: a copy, and under a search
        // another search typed and taken back (which shows the selected clip again).
        const QUuid copied = *f.store.add(storetest::storedTextClip(QStringLiteral("copied %1 1").arg(pass), 0));
        const bool typed = !c.search.isEmpty();
        if (typed) {
            f.store.setSearch(c.search + QStringLiteral("1"));
            f.store.setSearch(c.search);
        }
        EXPECT_TRUE(waitUntil([&] {
            return model->clips() == v.filtered() && shown(v, f.store.groups()) == recounted(f.store);
        })) << what;
        QObject::disconnect(counted);

        // (A search typed is read anew as a whole.)
        if (!typed) {
            EXPECT_EQ(resets, 0) << what;
        }
        if (c.filter == HistoryFilter::recent) {
            EXPECT_GE(model->rowOf(copied), 0) << what;
        }
        EXPECT_EQ(model->clips(), v.filtered()) << what;
        EXPECT_EQ(f.store.selectedID(), chosen.id) << what;
        EXPECT_EQ(v.list()->currentIndex().row(), model->rowOf(chosen.id)) << what;
        EXPECT_TRUE(v.list()->selectionModel()->isSelected(model->index(model->rowOf(chosen.id)))) << what;
        if (!typed) {
            EXPECT_EQ(v.list()->visualRect(model->index(model->rowOf(topClip))).top(), topAt) << what;
        }
        EXPECT_EQ(shown(v, f.store.groups()), recounted(f.store)) << what;
        EXPECT_EQ(v.statusCount()->text(), c.search.isEmpty() ? QStringLiteral("%1 条").arg(f.store.items().size())
                                                               : QStringLiteral("找到 %1 条").arg(model->rowCount()))
            << what;
        ++pass;
    }
}

// Whatever changes the clips, the sidebar's numbers are those a count of every clip
// gives: captures, limits, stars, pins, groups, deletions, sync passes and clearing, in
// a long random order.
TEST_F(HistoryViewTest, TheSidebarCountsFollowEveryKindOfChange)
{
    f.preferences.setHistoryLimit(40);
    HistoryView &v = view();
    v.show();
    const ClipGroup work{QUuid::createUuid(), QStringLiteral("Work"), QStringLiteral("folder"), GroupColor::blue};
    const ClipGroup home{QUuid::createUuid(), QStringLiteral("Home"), QStringLiteral("house"), GroupColor::green};
    f.store.saveGroup(work);
    f.store.saveGroup(home);
    QRandomGenerator random(20251217);
    int made = 0;
    const auto fresh = [&](qint64 age) {
        const int n = made++;
        switch (n % 4) {
        case 0:
            return storetest::storedTextClip(QStringLiteral("https://example.com/%1").arg(n), age);
        case 1:
            return storetest::imageClip(QStringLiteral("picture %1").arg(n), 100, age);
        default:
            return storetest::storedTextClip(QStringLiteral("text %1").arg(n), age);
        }
    };
    const auto any = [&]() -> std::optional<ClipItem> {
        const QList<ClipItem> clips = f.store.items();
        if (clips.isEmpty())
            return std::nullopt;
        return clips[random.bounded(int(clips.size()))];
    };
    for (int step = 0; step < 400; ++step) {
        const int kind = random.bounded(10);
        QString what;
        if (kind <= 2) {
            what = QStringLiteral("capture");
            f.store.add(fresh(0));
        } else if (kind == 3) {
            what = QStringLiteral("star");
            if (const auto clip = any())
                f.store.toggleFavorite(*clip);
        } else if (kind == 4) {
            what = QStringLiteral("pin");
            if (const auto clip = any())
                f.store.togglePin(*clip);
        } else if (kind == 5) {
            what = QStringLiteral("group");
            if (const auto clip = any())
                f.store.move(*clip, random.bounded(3) == 0 ? std::nullopt : std::optional(random.bounded(2) ? work : home));
        } else if (kind == 6) {
            what = QStringLiteral("delete");
            if (const auto clip = any())
                f.store.deleteItem(*clip);
        } else if (kind == 7) {
            what = QStringLiteral("sync");
            QList<ClipItem> incoming;
            for (int i = random.bounded(30); i > 0; --i)
                incoming << fresh(random.bounded(3600));
            if (auto clip = any()) {
                clip->setFavorite(!clip->favorite().value_or(false));
                clip->setFavoriteChangedAt(QDateTime::currentDateTimeUtc().addSecs(1));
                incoming << *clip;
            }
            Tombstones deleted;
            if (const auto clip = any())
                deleted.add({clip->id, QDateTime::currentDateTimeUtc().addSecs(1), SyncMerge::contentKey(*clip), {}});
            f.store.applySynced(incoming, deleted);
        } else if (kind == 8) {
            what = QStringLiteral("limit");
            f.preferences.setHistoryLimit(20 + random.bounded(30));
        } else if (random.bounded(10) == 0) {
            what = QStringLiteral("clear");
            f.store.clear(random.bounded(2) == 0);
        } else {
            what = QStringLiteral("group deleted");
            const ClipGroup gone = random.bounded(2) ? work : home;
            f.store.deleteGroup(gone);
            f.store.saveGroup(gone);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(shown(v, {work, home}), recounted(f.store)) << "step " << step << ": " << what.toStdString();
    }
}

// The detail pane shown for the first clip chosen, never laid out before: its title is
// cut to the width the pane gives it before it is first drawn, not to the width it had
// while the pane waited (a line taller or shorter for a frame, and the header and every
// button under it jumping once the next layout fitted it).
TEST_F(HistoryViewTest, TheDetailsTitleIsDrawnAtTheHeightOfItsNewWidthFromTheFirstFrame)
{
    const struct {
        QString text;
        int lines;
    } cases[] = {
        // One line in the pane, two at the width it had before.
        {QStringLiteral("Quarterly numbers"), 1},
        {QStringLiteral("Quarterly numbers for every region, ready for review before the board meets on Friday "
                        "afternoon in the large room on the third floor, with the figures of the last three years"),
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        history({c.text});
        HistoryView v(f.store, f.shortcuts, f.router, f.workspace);
        QLabel *title = v.detail()->header()->titleLabel();
        struct Drawn : QObject {
            QList<int> heights;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    heights.append(static_cast<QWidget *>(watched)->height());
                return false;
            }
        } drawn;
        title->installEventFilter(&drawn);
        v.resize(1000, 700);
        v.show();
        ASSERT_TRUE(waitUntil([&] { return v.showsDetail() && !drawn.heights.isEmpty(); }));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(title->text().count(QLatin1Char('\n')) + 1, c.lines) << title->text().toStdString();
        // As tall as QLabel makes its lines: no later pass moves it by a pixel.
        EXPECT_EQ(title->height(), title->QLabel::sizeHint().height());
        for (int height : drawn.heights)
            EXPECT_EQ(height, title->height()) << "a frame drawn at another height, of " << drawn.heights.size();
        title->removeEventFilter(&drawn);
    }
}
