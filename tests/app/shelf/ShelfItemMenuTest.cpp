/*
 * Fills menus for clips with ShelfItemMenu::populate and checks their titles and order, which
 * entries are disabled, what choosing one does, how a very long submenu is laid out and whether
 * the icons draw anything. MenuFixture joins a RouterFixture, whose store and router the menus act
 * on, with counters for the preview and dismiss callbacks. The test that triggers entries puts its
 * clips in the store first, picks each entry by title, then reads the effect from the counters,
 * the recorded component calls, the written clipboard texts or the store. Titles are compared
 * literally, so a change of wording or order has to be made here too.
 */
#include "ShelfTestSupport.h"

#include "shelf/ShelfItemMenu.h"

#include "appearance/ControlOutlineStyle.h"
#include "appearance/SymbolIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

// Takes the place of a separator in the title lists, so that the position of each separator is
// compared along with the titles.
const QString sep = QStringLiteral("-");

// Lists the top level only; submenu entries are not followed. Unless set separately, iconText() is
// the action's text without mnemonic ampersands and without three typed dots. The single character
// … is kept, which is why the expected titles carry it.
QStringList titles(const QMenu &menu)
{
    QStringList result;
    for (QAction *action : menu.actions())
        result << (action->isSeparator() ? sep : action->iconText());
    return result;
}

// Goes by isEnabled() at the top level and keeps the menu's order, so an expected list must name
// the disabled entries from top to bottom.
QStringList disabledTitles(const QMenu &menu)
{
    QStringList result;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator() && !action->isEnabled())
            result << action->iconText();
    }
    return result;
}

// Counts how often a menu asks for the preview or for the shelf to go. The counters add up until a
// test resets them.
struct MenuFixture {
    RouterFixture f;
    int dismissed = 0;
    int previewed = 0;

    // The order of the two lambdas matters: the preview callback comes first, the dismiss callback
    // second. Both hold this, so the fixture has to outlive the menus it makes; the tests declare
    // it before them.
    ShelfItemMenu::Actions actions()
    {
        return {[this] { ++previewed; }, [this] { ++dismissed; }};
    }
    // The clip as the store now holds it.
    ClipItem stored(const ClipItem &item) const
    {
        // Matched by fingerprint, so a clip built by the test finds its entry in the store with
        // the pin, favourite and other changes made since.
        for (const ClipItem &held : f.store.items()) {
            if (held.fingerprint == item.fingerprint)
                return held;
        }
        // A clip that is not in the store, because it was never put there or has been deleted,
        // comes back as the test built it.
        return item;
    }
    std::unique_ptr<QMenu> menuOf(const ClipItem &item, ShelfItemMenu::Place place)
    {
        auto menu = std::make_unique<QMenu>();
        ShelfItemMenu::populate(menu.get(), item, f.store, f.router, actions(), place);
        return menu;
    }
    // Chooses the entry with that title.
    void choose(const ClipItem &item, const QString &title, ShelfItemMenu::Place place = ShelfItemMenu::Place::cell)
    {
        // Built anew for each choice from the stored clip, because titles follow its state: after
        // 固定在晾衣架 has pinned it, the next menu offers 取消固定 instead.
        const auto menu = menuOf(stored(item), place);
        QAction *action = actionShowing(menu.get(), title);
        // A fatal assertion returns from choose() only. The calling test runs on, and its own
        // checks then fail as well.
        ASSERT_NE(action, nullptr) << title.toStdString();
        action->trigger();
    }
};

// The entries that open the menu of a text clip. The order counts twice: it is compared as a
// whole, and the link case cuts the list after its first entry to put 清理 URL second.
const QStringList textEntries = {
    QStringLiteral("复制为纯文本"), QStringLiteral("复制为表格"), QStringLiteral("分词（大爆炸）…"),
    QStringLiteral("导出为 Excel 文件…"), QStringLiteral("导出为图片"), QStringLiteral("导出 HTML"),
    QStringLiteral("导出 SVG"), QStringLiteral("导出 XMind 思维导图…"), QStringLiteral("预览 HTML"),
    QStringLiteral("预览 SVG"), QStringLiteral("复制为 Word 格式"), QStringLiteral("预览与导出…"),
};
// The leading separator belongs to the AI group, so blank text, which has no AI entries, has no
// separator at this point either.
const QStringList aiEntries = {sep, QStringLiteral("AI 总结"), QStringLiteral("AI 翻译"), QStringLiteral("AI 润色"),
                               QStringLiteral("自定义提示词")};
const QStringList noteEntries = {QStringLiteral("钉为便签"), QStringLiteral("保存到 Obsidian")};

TEST(ShelfItemMenuTest, EachKindOfClipGetsItsEntriesInOrder)
{
    // This clip is never put in the store, so the titles 取消收藏 and 取消固定 must come from the flags of
    // the clip handed to populate().
    ClipItem pinnedFavorite = textClip(QStringLiteral("kept words"));
    pinnedFavorite.pinned = true;
    pinnedFavorite.setFavorite(true);
    // The place changes only the title for pinning: 固定内容 in a cell, 固定在晾衣架 on a card. A pinned
    // clip on a card shows 取消固定.
    const struct Case {
        const char *name;
        ClipItem item;
        ShelfItemMenu::Place place;
        QStringList expected;
    } cases[] = {
        {"text in a grid", textClip(QStringLiteral("# Title\n\nbody")), ShelfItemMenu::Place::cell,
         textEntries + aiEntries + noteEntries
             + QStringList{QStringLiteral("收藏"), QStringLiteral("移到分组"), QStringLiteral("固定内容"), sep,
                           QStringLiteral("删除记录")}},
        {"text on the line", textClip(QStringLiteral("plain words")), ShelfItemMenu::Place::card,
         textEntries + aiEntries + noteEntries
             + QStringList{QStringLiteral("收藏"), QStringLiteral("移到分组"), QStringLiteral("固定在晾衣架"), sep,
                           QStringLiteral("删除记录")}},
        {"pinned favourite on the line", pinnedFavorite, ShelfItemMenu::Place::card,
         textEntries + aiEntries + noteEntries
             + QStringList{QStringLiteral("取消收藏"), QStringLiteral("移到分组"), QStringLiteral("取消固定"), sep,
                           QStringLiteral("删除记录")}},
        {"link with tracking", textClip(QStringLiteral("https://example.com/a?utm_source=x")),
         ShelfItemMenu::Place::cell,
         QStringList{QStringLiteral("复制为纯文本"), QStringLiteral("清理 URL")} + textEntries.mid(1) + aiEntries
             + noteEntries
             + QStringList{QStringLiteral("收藏"), QStringLiteral("移到分组"), QStringLiteral("固定内容"), sep,
                           QStringLiteral("删除记录")}},
        {"blank text has no AI", textClip(QStringLiteral("   ")), ShelfItemMenu::Place::cell,
         textEntries + noteEntries
             + QStringList{QStringLiteral("收藏"), QStringLiteral("移到分组"), QStringLiteral("固定内容"), sep,
                           QStringLiteral("删除记录")}},
        {"image", imageClip(), ShelfItemMenu::Place::cell,
         {QStringLiteral("复制内容"), QStringLiteral("识别并导出 Excel"), QStringLiteral("收藏"),
          QStringLiteral("移到分组"), QStringLiteral("固定内容"), sep, QStringLiteral("删除记录")}},
        {"files", filesClip({QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")}), ShelfItemMenu::Place::card,
         {QStringLiteral("复制内容"), QStringLiteral("收藏"), QStringLiteral("移到分组"),
          QStringLiteral("固定在晾衣架"), sep, QStringLiteral("删除记录")}},
    };
    // Each case gets a fresh fixture with every component connected, so the list of disabled
    // entries has to be empty for every kind of clip.
    for (const Case &c : cases) {
        MenuFixture m;
        m.f.connectAll();
        m.f.imageExport.styles = {{QStringLiteral("s1"), QStringLiteral("Paper")}};
        const auto menu = m.menuOf(c.item, c.place);
        EXPECT_EQ(titles(*menu), c.expected) << c.name;
        EXPECT_EQ(disabledTitles(*menu), QStringList()) << c.name;
    }
}

// A text card has 22 titled entries. With nothing connected 14 are disabled, and the other eight,
// such as the plain-text, table and Word copies, the preview, favourite, pin and delete, stay
// usable.
TEST(ShelfItemMenuTest, EntriesOfMissingComponentsStayVisibleButDisabled)
{
    MenuFixture m; // nothing connected
    const auto text = m.menuOf(textClip(QStringLiteral("words")), ShelfItemMenu::Place::card);
    EXPECT_EQ(disabledTitles(*text),
              (QStringList{QStringLiteral("分词（大爆炸）…"), QStringLiteral("导出为 Excel 文件…"),
                           QStringLiteral("导出为图片"), QStringLiteral("导出 HTML"), QStringLiteral("导出 SVG"),
                           QStringLiteral("导出 XMind 思维导图…"), QStringLiteral("预览 HTML"),
                           QStringLiteral("预览 SVG"), QStringLiteral("AI 总结"), QStringLiteral("AI 翻译"),
                           QStringLiteral("AI 润色"), QStringLiteral("自定义提示词"), QStringLiteral("钉为便签"),
                           QStringLiteral("保存到 Obsidian")}));
    const auto image = m.menuOf(imageClip(), ShelfItemMenu::Place::cell);
    EXPECT_EQ(disabledTitles(*image), QStringList{QStringLiteral("识别并导出 Excel")});
    // The sticky-note entry names the shelf's key for it.
    EXPECT_EQ(actionShowing(text.get(), QStringLiteral("钉为便签"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST(ShelfItemMenuTest, EntriesActThroughTheStoreAndTheRouterAndDismissOnlyAfterCopies)
{
    MenuFixture m;
    m.f.connectAll();
    m.f.imageExport.styles = {{QStringLiteral("s1"), QStringLiteral("Paper")}};
    // A Markdown table of three lines. Copied as a table it becomes two rows, a and b, then 1 and
    // 2; the |---|---| line is dropped.
    const ClipItem table = textClip(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"));
    const ClipItem other = textClip(QStringLiteral("other"));
    m.f.setHistory({table, other});

    // All cases run on one fixture and its store. The two copies stand last because the clipboard
    // check below reads the last two texts written, in this order.
    const struct Case {
        QString title;
        QString call; // what the components were asked, empty for none
        int dismissed;
        int previewed;
    } cases[] = {
        {QStringLiteral("分词（大爆炸）…"), QStringLiteral("splitter:") + *table.text, 0, 0},
        {QStringLiteral("导出为 Excel 文件…"), QStringLiteral("export.excel:") + *table.text, 0, 0},
        {QStringLiteral("导出 HTML"), QStringLiteral("export.html:") + *table.text, 0, 0},
        {QStringLiteral("导出 SVG"), QStringLiteral("export.svg:") + *table.text, 0, 0},
        {QStringLiteral("导出 XMind 思维导图…"), QStringLiteral("export.xmind:") + *table.text, 0, 0},
        {QStringLiteral("预览 HTML"), QStringLiteral("preview.html:") + *table.text, 0, 0},
        {QStringLiteral("预览 SVG"), QStringLiteral("preview.svg:") + *table.text, 0, 0},
        {QStringLiteral("钉为便签"), QStringLiteral("sticky:%1 from Editor").arg(*table.text), 0, 0},
        {QStringLiteral("保存到 Obsidian"), QStringLiteral("obsidian:") + *table.text, 0, 0},
        {QStringLiteral("预览与导出…"), QString(), 0, 1},
        {QStringLiteral("复制为纯文本"), QString(), 1, 0},
        {QStringLiteral("复制为表格"), QString(), 1, 0},
    };
    for (const Case &c : cases) {
        // Cleared before each choice, since the comparison is with the whole list of calls: an
        // entry that asked a second component would fail too.
        m.f.targets.calls.clear();
        m.dismissed = m.previewed = 0;
        m.choose(table, c.title);
        EXPECT_EQ(m.f.targets.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << c.title.toStdString();
        // Read as soon as the entry has been triggered, so copying as a table has to dismiss at
        // once, without waiting for the table to be found.
        EXPECT_EQ(m.dismissed, c.dismissed) << c.title.toStdString();
        EXPECT_EQ(m.previewed, c.previewed) << c.title.toStdString();
    }
    // The copies reached the clipboard: the text, then the table as tab-separated rows
    // (found off the main thread).
    ASSERT_TRUE(waitUntil([&] { return m.f.writtenTexts().value(m.f.writtenTexts().size() - 1) == QStringLiteral("a\tb\n1\t2"); }));
    // The wait above polls with value(), which gives an empty string for an index outside the
    // list, so it can start before anything has been written.
    const QStringList written = m.f.writtenTexts();
    ASSERT_GE(written.size(), 2);
    EXPECT_EQ(written[written.size() - 2], *table.text);
    EXPECT_EQ(written.last(), QStringLiteral("a\tb\n1\t2"));

    // The image styles each export in their style.
    m.f.targets.calls.clear();
    {
        // The submenu belongs to this menu, so the menu is kept until the style's entry has been
        // triggered.
        const auto menu = m.menuOf(m.stored(table), ShelfItemMenu::Place::cell);
        QMenu *images = actionShowing(menu.get(), QStringLiteral("导出为图片"))->menu();
        ASSERT_NE(images, nullptr);
        actionShowing(images, QStringLiteral("Paper"))->trigger();
    }
    // The submenu shows the style's name, Paper, while the component is asked with its id, s1.
    EXPECT_EQ(m.f.targets.calls, QStringList{QStringLiteral("exportImage.s1:") + *table.text});

    // Favourite, pin and delete act on the store at once.
    m.choose(other, QStringLiteral("收藏"));
    EXPECT_EQ(m.stored(other).favorite(), true);
    // The place must be card here, as a cell's menu has no entry titled 固定在晾衣架.
    m.choose(other, QStringLiteral("固定在晾衣架"), ShelfItemMenu::Place::card);
    EXPECT_TRUE(m.stored(other).pinned);
    m.choose(other, QStringLiteral("取消固定"), ShelfItemMenu::Place::card);
    EXPECT_FALSE(m.stored(other).pinned);
    m.choose(other, QStringLiteral("删除记录"));
    // Two clips went in; after the deletion only the table is left.
    EXPECT_EQ(m.f.store.items().size(), 1);
}

// A menu built from a list the user makes stays on the screen and scrolls: 2,011 image
// styles laid the export submenu out in columns across the whole screen.
TEST(ShelfItemMenuTest, AMenuOfThousandsOfImageStylesStaysOnTheScreenInOneColumn)
{
    // The application owns its style and deletes it when another is set.
    const QString before = QApplication::style()->name();
    // QMenu asks the style whether a menu too tall for the screen scrolls or wraps into columns,
    // so the layout checked below depends on the style set here. Only the old style's name is
    // kept, as the object itself is gone after this call.
    QApplication::setStyle(new ControlOutlineStyle);
    MenuFixture m;
    m.f.connectAll();
    for (int n = 1; n <= 2011; ++n)
        m.f.imageExport.styles.append({QStringLiteral("s%1").arg(n), QStringLiteral("风格 %1").arg(n)});
    const ClipItem text = textClip(QStringLiteral("words"));
    m.f.setHistory({text});
    const auto menu = m.menuOf(m.stored(text), ShelfItemMenu::Place::cell);
    QMenu *images = actionShowing(menu.get(), QStringLiteral("导出为图片"))->menu();
    ASSERT_NE(images, nullptr);
    // One entry for each style, with nothing left out or added.
    ASSERT_EQ(images->actions().size(), 2011);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // popup() returns at once, unlike exec(), so the test can go on to measure the open menu.
    images->popup(screen.topLeft() + QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return images->isVisible(); }));
    // Even at 10 pixels an entry the full list would be 20,110 pixels tall, so it fits only by
    // scrolling.
    EXPECT_TRUE(screen.contains(images->geometry())) << images->geometry().height() << " in " << screen.height();
    // One column: the first and the 2,011th entry start at the same left edge.
    EXPECT_EQ(images->actionGeometry(images->actions().first()).left(),
              images->actionGeometry(images->actions().last()).left());
    // The keyboard reaches the end of the list, which scrolls into sight.
    images->setActiveAction(images->actions().last());
    // actionGeometry() is in the menu's own coordinates and moves with the scrolling: the last
    // entry meets the menu's rectangle only once the list has scrolled down to it.
    EXPECT_TRUE(images->rect().intersects(images->actionGeometry(images->actions().last())));
    images->hide();
    // Made again from its name, so that later tests run under the style they would have had.
    QApplication::setStyle(QStyleFactory::create(before));
}

// Every entry shows a drawing of its symbol, submenus and their entries included; half
// of them had none where the icon theme lacked the symbol.
TEST(ShelfItemMenuTest, EveryEntryShowsItsSymbol)
{
    // As the program does at start, for the icons it takes from the desktop's theme.
    SymbolIcon::chooseFallbackTheme();
    MenuFixture m;
    m.f.connectAll();
    m.f.imageExport.styles = {{QStringLiteral("s1"), QStringLiteral("Paper")}};
    ClipGroup group;
    group.id = QUuid::createUuid();
    group.name = QStringLiteral("Shop");
    group.symbol = QStringLiteral("cart");
    // Saved before the menus are built, since they read the store they are given; the link below
    // carries this group's id.
    m.f.store.saveGroup(group);
    ClipItem grouped = textClip(QStringLiteral("https://example.com/a?utm_source=x"));
    grouped.setGroupID(group.id);
    // The two clips cover different entries: the link has the text entries and 清理 URL, the image
    // has 识别并导出 Excel.
    for (const ClipItem &item : {grouped, imageClip()}) {
        const auto menu = m.menuOf(item, ShelfItemMenu::Place::card);
        int checked = 0;
        // A std::function rather than a plain lambda, because it calls itself for each submenu. It
        // returns void, as the fatal assertion inside requires.
        std::function<void(const QMenu *)> check = [&](const QMenu *shown) {
            for (QAction *action : shown->actions()) {
                if (action->isSeparator())
                    continue;
                SCOPED_TRACE(action->iconText().toStdString());
                ASSERT_FALSE(action->icon().isNull());
                const QImage drawn = action->icon().pixmap(16, 16).toImage();
                // An icon that is not null can still draw nothing, so the pixels are counted:
                // those with an alpha above 64 of 255, about a quarter opaque.
                int inked = 0;
                for (int y = 0; y < drawn.height(); ++y) {
                    for (int x = 0; x < drawn.width(); ++x)
                        inked += qAlpha(drawn.pixel(x, y)) > 64 ? 1 : 0;
                }
                EXPECT_GT(inked, 12);
                ++checked;
                if (action->menu())
                    check(action->menu());
            }
        };
        check(menu.get());
        // The image's menu has six titled entries at its top level, so more than six proves that a
        // submenu was visited as well.
        EXPECT_GT(checked, 6);
    }
}

} // namespace
