/*
 * Builds the status menu as plain entry data and compares it with what a given program state
 * should give. A test first puts the shared fixture's history, preferences, shortcuts, components
 * or language into some state, then asks for a fresh list and checks titles, commands, enablement,
 * check marks and symbols. Entries are found by exact title or by position, so the Chinese source
 * titles and their order are part of what is checked. A list describes the state at the time it
 * was built, which is why tests ask for a new one after a change.
 */
#include "CommandTestSupport.h"
#include "appearance/SymbolIcon.h"
#include "settings/Localization.h"
#include "shell/StatusMenuModel.h"

#include <gtest/gtest.h>

namespace {

// One entry as the tests compare it: the title ("—" for a separator), the command's
// name and whether it is enabled.
QStringList titles(const QList<MenuEntry> &entries)
{
    // Gives one string per top level entry, so index i here is entry i in the list. Separators get
    // a dash instead of being skipped, which keeps the positions aligned. The children of a
    // submenu are not visited.
    QStringList result;
    for (const MenuEntry &entry : entries)
        result.append(entry.kind == MenuEntry::Kind::separator ? QStringLiteral("—") : entry.title);
    return result;
}

// Returns a copy of the first entry with exactly this title, so the result stays valid after a
// temporary list passed in is gone. A hot key is part of the title and has to be given with it.
// Submenus are not searched.
std::optional<MenuEntry> find(const QList<MenuEntry> &entries, const QString &title)
{
    // Looks at the top level only; to check a submenu's entries, find the submenu and read its
    // children.
    for (const MenuEntry &entry : entries) {
        if (entry.title == title)
            return entry;
    }
    return std::nullopt;
}

ClipItem clipAt(const QString &text, qint64 minutesAgo, bool pinned = false)
{
    ClipItem item = textClip(text);
    // Larger values are older: 3 gives a time 180 seconds back. Steps of whole minutes outweigh
    // the tiny differences between the clock readings of successive calls, so the order of the
    // clips is certain.
    item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    item.pinned = pinned;
    return item;
}

class StatusMenuModelTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that switched the language cannot leave later
    // tests comparing Chinese titles with translated ones.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    // Builds the list anew on each call, so a change to the fixture shows up in the next call.
    QList<MenuEntry> menu() { return StatusMenuModel::make(f.router, f.shortcuts); }

    // GoogleTest makes a new fixture object for each test, so history, preferences and shortcuts
    // set in one test do not reach the next.
    RouterFixture f;
};

TEST_F(StatusMenuModelTest, EntriesInOrderWithHotKeysShownTheLinuxWay)
{
    f.connectAll();
    // One clip is enough to bring in the recent clips submenu. With an empty history that entry is
    // left out and the indices from 25 on would no longer fit.
    f.setHistory({clipAt(QStringLiteral("第一条"), 1)});
    // A hot key follows its title after three spaces. The list also supplies the titles for the
    // cases below by index, so an entry added or removed here means renumbering them.
    const QStringList expected = {
        QStringLiteral("Vastel · 剪贴板"),
        QStringLiteral("—"),
        QStringLiteral("转换为 Word   Ctrl+Alt+Super+W"),
        QStringLiteral("转为无格式文本   Ctrl+Alt+Super+V"),
        QStringLiteral("清理剪贴板中的 URL"),
        QStringLiteral("分词（大爆炸）…"),
        QStringLiteral("AI 总结   Ctrl+Alt+Super+S"),
        QStringLiteral("AI 翻译   Ctrl+Alt+Super+T"),
        QStringLiteral("AI 润色   Ctrl+Alt+Super+P"),
        QStringLiteral("自定义提示词"),
        QStringLiteral("导出当前内容为 Word…"),
        QStringLiteral("导出当前内容为 PDF…"),
        QStringLiteral("导出当前内容为 Excel…"),
        QStringLiteral("图片表格转 Excel   Ctrl+Alt+Super+I"),
        QStringLiteral("导出当前内容为 HTML…"),
        QStringLiteral("导出当前内容为 SVG…"),
        QStringLiteral("导出当前内容为 XMind…"),
        QStringLiteral("导出当前内容为图片…"),
        QStringLiteral("钉为便签"),
        QStringLiteral("保存到 Obsidian"),
        QStringLiteral("预览当前内容为 HTML"),
        QStringLiteral("预览当前内容为 SVG"),
        QStringLiteral("—"),
        QStringLiteral("显示晾衣架   Ctrl+Alt+Space"),
        QStringLiteral("历史记录与导出…"),
        QStringLiteral("最近记录"),
        QStringLiteral("—"),
        QStringLiteral("停止剪贴板监控"),
        QStringLiteral("设置…"),
        QStringLiteral("关于Vastel"),
        QStringLiteral("—"),
        QStringLiteral("退出Vastel"),
    };
    const QList<MenuEntry> entries = menu();
    EXPECT_EQ(titles(entries), expected);

    // What each entry runs, and its icon.
    struct Case { QString title; AppCommand command; QString symbol; };
    // Covers the 25 command entries: of the 32 above, four are separators, one is the label and
    // two are submenus. Quitting is the one command expected to have no symbol.
    const Case cases[] = {
        {expected[2], AppCommand::convert, QStringLiteral("doc.richtext")},
        {expected[3], AppCommand::plainText, QStringLiteral("text.alignleft")},
        {expected[4], AppCommand::cleanClipboardURL, QStringLiteral("link.badge.plus")},
        {expected[5], AppCommand::splitClipboardWords, QStringLiteral("textformat.abc")},
        {expected[6], AppCommand::aiSummarize, QStringLiteral("sparkles")},
        {expected[7], AppCommand::aiTranslate, QStringLiteral("globe")},
        {expected[8], AppCommand::aiPolish, QStringLiteral("wand.and.sparkles")},
        {expected[10], AppCommand::exportCurrentWord, QStringLiteral("square.and.arrow.up")},
        {expected[11], AppCommand::exportCurrentPDF, QStringLiteral("doc.text")},
        {expected[12], AppCommand::exportCurrentExcel, QStringLiteral("tablecells")},
        {expected[13], AppCommand::recognizeImageTable, QStringLiteral("text.viewfinder")},
        {expected[14], AppCommand::exportCurrentHTML, QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {expected[15], AppCommand::exportCurrentSVG, QStringLiteral("scribble.variable")},
        {expected[16], AppCommand::exportCurrentXMind, QStringLiteral("brain")},
        {expected[17], AppCommand::exportCurrentImage, QStringLiteral("photo")},
        {expected[18], AppCommand::pinStickyFromClipboard, QStringLiteral("note.text")},
        {expected[19], AppCommand::saveToObsidian, QStringLiteral("book")},
        {expected[20], AppCommand::previewCurrentHTML, QStringLiteral("eye")},
        {expected[21], AppCommand::previewCurrentSVG, QStringLiteral("eye")},
        {expected[23], AppCommand::toggleShelf, QStringLiteral("pin")},
        {expected[24], AppCommand::history, QStringLiteral("clock")},
        {expected[27], AppCommand::toggleRecording, QStringLiteral("record.circle")},
        {expected[28], AppCommand::settings, QStringLiteral("gearshape")},
        {expected[29], AppCommand::about, QStringLiteral("info.circle")},
        {expected[31], AppCommand::quit, QString()},
    };
    for (const Case &c : cases) {
        // Searching by title instead of position lets a failure name the entry concerned.
        const std::optional<MenuEntry> entry = find(entries, c.title);
        ASSERT_TRUE(entry) << c.title.toStdString();
        EXPECT_EQ(entry->kind, MenuEntry::Kind::command) << c.title.toStdString();
        EXPECT_EQ(entry->command, c.command) << c.title.toStdString();
        EXPECT_EQ(entry->symbol, c.symbol) << c.title.toStdString();
        // The status menu has no keys of its own: the hot keys are in the titles.
        EXPECT_TRUE(entry->keys.isEmpty()) << c.title.toStdString();
    }
    // The heading is a label that cannot be chosen, so it is expected disabled even with all
    // components connected.
    EXPECT_EQ(entries[0].kind, MenuEntry::Kind::label);
    EXPECT_FALSE(entries[0].enabled);
    EXPECT_EQ(entries[9].kind, MenuEntry::Kind::submenu);
    EXPECT_EQ(entries[25].kind, MenuEntry::Kind::submenu);
}

TEST_F(StatusMenuModelTest, CommandsWithoutTheirComponentAreDisabled)
{
    // The flag says whether the command is enabled before connectAll(); afterwards the test
    // expects every listed command enabled.
    struct Case { AppCommand command; bool withoutComponents; };
    // Before any later component exists only the store's own commands, recording and
    // quitting work; once all are connected every entry does.
    const Case cases[] = {
        {AppCommand::convert, true},
        {AppCommand::plainText, true},
        {AppCommand::cleanClipboardURL, true},
        {AppCommand::splitClipboardWords, false},
        {AppCommand::aiSummarize, false},
        {AppCommand::aiTranslate, false},
        {AppCommand::aiPolish, false},
        {AppCommand::exportCurrentWord, false},
        {AppCommand::exportCurrentPDF, false},
        {AppCommand::exportCurrentExcel, false},
        {AppCommand::recognizeImageTable, false},
        {AppCommand::exportCurrentHTML, false},
        {AppCommand::exportCurrentSVG, false},
        {AppCommand::exportCurrentXMind, false},
        {AppCommand::exportCurrentImage, false},
        {AppCommand::pinStickyFromClipboard, false},
        {AppCommand::saveToObsidian, false},
        {AppCommand::previewCurrentHTML, false},
        {AppCommand::previewCurrentSVG, false},
        {AppCommand::toggleShelf, false},
        {AppCommand::history, false},
        {AppCommand::toggleRecording, true},
        {AppCommand::settings, false},
        {AppCommand::about, false},
        {AppCommand::quit, true},
    };
    const auto enabledByCommand = [this] {
        QHash<AppCommand, bool> result;
        for (const MenuEntry &entry : menu()) {
            // Separators, the label and submenus carry no command of interest; without this test
            // their field could overwrite a real command's state in the hash.
            if (entry.kind == MenuEntry::Kind::command)
                result.insert(entry.command, entry.enabled);
        }
        return result;
    };

    // Taken before connectAll(), so this is the state with no later component present.
    QHash<AppCommand, bool> enabled = enabledByCommand();
    // The fallback is the opposite of what is expected, so a command missing from the menu fails
    // too: convert expects true and would get false, settings expects false and would get true.
    for (const Case &c : cases)
        EXPECT_EQ(enabled.value(c.command, !c.withoutComponents), c.withoutComponents) << int(c.command);
    // The prompt templates run through the AI component too.
    const std::optional<MenuEntry> prompts = find(menu(), QStringLiteral("自定义提示词"));
    // The submenu has to exist even while it is disabled. It does so because the preferences, as
    // the fixture leaves them, hold at least one enabled template.
    ASSERT_TRUE(prompts);
    EXPECT_FALSE(prompts->enabled);
    // The children are disabled along with their submenu, so their state does not depend on the
    // parent's alone.
    for (const MenuEntry &entry : prompts->children)
        EXPECT_FALSE(entry.enabled);

    f.connectAll();
    enabled = enabledByCommand();
    // Here the fallback is false, so a command that has dropped out of the menu fails as well.
    for (const Case &c : cases)
        EXPECT_TRUE(enabled.value(c.command, false)) << int(c.command);
    EXPECT_TRUE(find(menu(), QStringLiteral("自定义提示词"))->enabled);
}

TEST_F(StatusMenuModelTest, HotKeyTitlesFollowTheCurrentShortcuts)
{
    // Ctrl+Shift+K (macOS key code 40 is K).
    const KeyboardShortcut changed{40, KeyboardShortcut::control | KeyboardShortcut::shift, QStringLiteral("k")};
    // The shortcuts were never started, yet the update is accepted and the next menu shows it.
    // Control and shift without command give Ctrl+Shift with no Super, and the stored "k" is shown
    // as "K".
    ASSERT_TRUE(f.shortcuts.update(changed, ShortcutSlot::convert));
    const QStringList all = titles(menu());
    EXPECT_EQ(all[2], QStringLiteral("转换为 Word   Ctrl+Shift+K"));
}

TEST_F(StatusMenuModelTest, PromptTemplateSubmenuListsEnabledTemplatesOrLeavesItOut)
{
    f.connectAll();
    // The ampersand stays as it is in the entry's title. Qt menus read a single one as a mnemonic
    // mark, so code that puts the title into a QAction has to deal with that itself.
    PromptTemplate withKey{QStringLiteral("custom.a"), QStringLiteral("envelope"), QStringLiteral("Mail & reply"),
                           QStringLiteral("Answer politely."), true,
                           KeyboardShortcut{40, KeyboardShortcut::control | KeyboardShortcut::option, QStringLiteral("k")}};
    PromptTemplate disabled{QStringLiteral("custom.b"), QStringLiteral("globe"), QStringLiteral("Off"),
                            QStringLiteral("-"), false, std::nullopt};
    // The unknown symbol does not keep the template out of the submenu.
    PromptTemplate plain{QStringLiteral("custom.c"), QStringLiteral("no.such.symbol"), QStringLiteral("提取要点"),
                         QStringLiteral("-"), true, std::nullopt};
    f.preferences.setPromptTemplates({withKey, disabled, plain});

    const std::optional<MenuEntry> prompts = find(menu(), QStringLiteral("自定义提示词"));
    ASSERT_TRUE(prompts);
    EXPECT_EQ(prompts->symbol, QStringLiteral("text.badge.checkmark"));
    // Three templates less the disabled one leave two, in list order. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(prompts->children.size(), 2);
    // A template's own title is never translated; its hot key follows after three spaces.
    EXPECT_EQ(prompts->children[0].title, QStringLiteral("Mail & reply   Ctrl+Alt+K"));
    // Both children run the same command, so the argument, the template's id, is what tells them
    // apart.
    EXPECT_EQ(prompts->children[0].argument, QStringLiteral("custom.a"));
    EXPECT_EQ(prompts->children[0].symbol, QStringLiteral("envelope"));
    EXPECT_EQ(prompts->children[0].command, AppCommand::runPrompt);
    EXPECT_EQ(prompts->children[1].title, QStringLiteral("提取要点"));
    EXPECT_EQ(prompts->children[1].argument, QStringLiteral("custom.c"));

    // With no enabled template left the submenu goes away altogether instead of staying empty.
    f.preferences.setPromptTemplates({disabled});
    const QStringList all = titles(menu());
    EXPECT_FALSE(all.contains(QStringLiteral("自定义提示词")));
    // The export entry must come directly after the polish entry, so no separator or blank entry
    // is left where the submenu was.
    EXPECT_EQ(all[all.indexOf(QStringLiteral("AI 润色   Ctrl+Alt+Super+P")) + 1], QStringLiteral("导出当前内容为 Word…"));
}

TEST_F(StatusMenuModelTest, RecentClipsAreTheFiveNewestByCreationTime)
{
    // Two old pinned clips among seven: pins play no part.
    const QList<ClipItem> clips = {
        clipAt(QStringLiteral("pinned old"), 100, true), clipAt(QStringLiteral("c3"), 3),
        clipAt(QStringLiteral("c1"), 1),  clipAt(QStringLiteral("pinned older"), 200, true),
        clipAt(QStringLiteral("c5"), 5),  clipAt(QStringLiteral("c2"), 2),
        clipAt(QStringLiteral("c4"), 4),
    };
    // Of the ages 100, 3, 1, 200, 5, 2 and 4 minutes, the five smallest are 1 to 5, newest first.
    // The two pinned clips fall out by age.
    const QStringList newestFive = {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"),
                                    QStringLiteral("c4"), QStringLiteral("c5")};
    // The list is checked directly first, then again through the whole menu, so a failure shows
    // whether the selection or its use in the menu is at fault.
    EXPECT_EQ(titles(StatusMenuModel::recentClips(clips)), newestFive);

    f.setHistory(clips);
    const std::optional<MenuEntry> recent = find(menu(), QStringLiteral("最近记录"));
    ASSERT_TRUE(recent);
    EXPECT_EQ(titles(recent->children), newestFive);
    for (const MenuEntry &entry : recent->children) {
        EXPECT_EQ(entry.command, AppCommand::copyRecent);
        // No component has been connected in this test: copying a recent clip has to work without
        // any.
        EXPECT_TRUE(entry.enabled);
    }
    // The id as upper-case UUID text.
    EXPECT_EQ(recent->children[0].argument, clips[2].id.toString(QUuid::WithoutBraces).toUpper());

    // Equal times keep the history's order; fewer than five give fewer entries.
    const QDateTime same = QDateTime::currentDateTimeUtc();
    QList<ClipItem> tied = {textClip(QStringLiteral("x")), textClip(QStringLiteral("y"))};
    // Both clips get one clock reading. Two separate readings could differ and would then decide
    // the order instead of the tie.
    for (ClipItem &item : tied)
        item.createdAt = same;
    EXPECT_EQ(titles(StatusMenuModel::recentClips(tied)), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // An empty history leaves the submenu out, as an empty template list does with the prompts.
    f.setHistory({});
    EXPECT_FALSE(find(menu(), QStringLiteral("最近记录")));
}

TEST_F(StatusMenuModelTest, LongTitlesAreCutTo22Characters)
{
    struct Case { QString title; QString shown; };
    // Exactly at the limit, so it stays whole. One more character makes 23, of which 21 are kept
    // and the ellipsis is the 22nd.
    const QString twentyTwo = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二");
    // Length is counted in visible characters, not UTF-16 units. The flag, twenty letters and the
    // accented letter are 22 characters but 4 + 20 + 2 = 26 units, and still fit. Cutting by units
    // could split a flag or separate an accent from its letter.
    const Case cases[] = {
        {twentyTwo, twentyTwo},
        {twentyTwo + QStringLiteral("三"), twentyTwo.first(21) + QStringLiteral("…")},
        {QString(), QString()},
        // A flag and a letter with its combining accent are one character each.
        {QStringLiteral("🇨🇳") + QString(20, u'a') + QStringLiteral("e\u0301"),
         QStringLiteral("🇨🇳") + QString(20, u'a') + QStringLiteral("e\u0301")},
        {QString(21, u'a') + QStringLiteral("🇨🇳") + QStringLiteral("b"), QString(21, u'a') + QStringLiteral("…")},
        {QStringLiteral("e\u0301") + QString(30, u'b'), QStringLiteral("e\u0301") + QString(20, u'b') + QStringLiteral("…")},
        // The 21st character is a space: the ellipsis stands against the word before it.
        {QStringLiteral("Meeting notes for it and more"), QStringLiteral("Meeting notes for it…")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusMenuModel::shortTitle(c.title), c.shown) << c.title.toStdString();

    ClipItem long23 = textClip(twentyTwo + QStringLiteral("三"));
    // Shows that recent clips go through the same shortening. size() counts UTF-16 units, which
    // equals the character count here because each of these characters takes one unit.
    EXPECT_EQ(StatusMenuModel::recentClips({long23}).first().title.size(), 22);
}

TEST_F(StatusMenuModelTest, RecentClipIconsByMarkdownThenCaptureType)
{
    struct Case { ClipItem item; QString symbol; };
    // The first two are both text clips, and the Markdown one must not get the plain text symbol.
    // With several files the symbol stands for the group, whatever the types of the single files.
    const Case cases[] = {
        {textClip(QStringLiteral("# Title\n\n- one\n- two")), QStringLiteral("text.document")},
        {textClip(QStringLiteral("just words")), QStringLiteral("text.alignleft")},
        {textClip(QStringLiteral("https://example.org/page")), QStringLiteral("link")},
        {imageClip(), QStringLiteral("photo")},
        {filesClip({QStringLiteral("/tmp/clip.mp4")}), QStringLiteral("play.rectangle")},
        {filesClip({QStringLiteral("/tmp/report.pdf")}), QStringLiteral("doc.richtext")},
        {filesClip({QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.png")}), QStringLiteral("doc.on.doc")},
        {filesClip({QStringLiteral("/tmp/song.mp3")}), QStringLiteral("music.note")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusMenuModel::symbol(c.item), c.symbol) << c.item.title().toStdString();
}

TEST_F(StatusMenuModelTest, RecordingEntryNamesWhatChoosingItDoes)
{
    // The title names the action and the check mark the present state, so with recording off the
    // entry offers to start it and is unchecked.
    f.preferences.setRecording(false);
    const QStringList off = titles(menu());
    const std::optional<MenuEntry> start = find(menu(), QStringLiteral("启动剪贴板监控"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->checked, false);
    EXPECT_FALSE(off.contains(QStringLiteral("停止剪贴板监控")));

    // Runs the command taken from the entry itself, so the whole round is covered: the entry's
    // command changes the preference, and the next menu shows the opposite title.
    f.router.run(start->command);
    const std::optional<MenuEntry> stop = find(menu(), QStringLiteral("停止剪贴板监控"));
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->checked, true);
}

TEST_F(StatusMenuModelTest, EnglishTitlesKeepTheHotKeys)
{
    // Installed before the menu is built, because the titles are compared as they come out of that
    // build.
    Localization::install(QStringLiteral("en"));
    f.preferences.setPromptTemplates({});
    const QStringList all = titles(menu());
    EXPECT_EQ(all[0], QStringLiteral("Vastel · Clipboard"));
    EXPECT_EQ(all[2], QStringLiteral("Convert to Word   Ctrl+Alt+Super+W"));
    EXPECT_TRUE(all.contains(QStringLiteral("Show clothesline   Ctrl+Alt+Space")));
    EXPECT_TRUE(all.contains(QStringLiteral("Quit Vastel")));
}

TEST_F(StatusMenuModelTest, EverySymbolIsDrawn)
{
    f.connectAll();
    QStringList symbols;
    // A std::function held in a named variable, since the lambda has to call itself for the
    // children. It captures itself by reference and is used only while this test runs.
    std::function<void(const QList<MenuEntry> &)> collect = [&](const QList<MenuEntry> &entries) {
        for (const MenuEntry &entry : entries) {
            // Separators and quitting have no symbol, and an empty name is not something to look
            // up.
            if (!entry.symbol.isEmpty())
                symbols.append(entry.symbol);
            collect(entry.children);
        }
    };
    collect(menu());
    // The history is empty here, so the menu has no recent clips to collect from. These are the
    // eight symbols that the test of recent clip icons expects and have to be kept in step with
    // it.
    for (const char *recent : {"text.document", "text.alignleft", "link", "photo", "play.rectangle", "doc.richtext",
                               "doc.on.doc", "music.note"})
        symbols.append(QString::fromLatin1(recent));
    // The icons from iconChoices() are added as well, since the templates in the current menu need
    // not use all of them.
    symbols.append(PromptTemplate::iconChoices());
    for (const QString &symbol : symbols) {
        // The name must be known and the icon must also come out non-null; either check alone
        // could miss a symbol that is listed but not drawn.
        EXPECT_TRUE(SymbolIcon::has(symbol)) << symbol.toStdString();
        EXPECT_FALSE(SymbolIcon::icon(symbol).isNull()) << symbol.toStdString();
    }
    // An unknown symbol gives no icon, and the entry still works.
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol")).isNull());
}

} // namespace
