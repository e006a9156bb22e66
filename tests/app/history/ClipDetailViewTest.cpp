#include "ColourTestSupport.h"
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "TextFitTestSupport.h"
#include "TimeZoneTestSupport.h"
#include "appearance/AppAppearance.h"
#include "appearance/ControlOutlineStyle.h"
#include "appearance/VastelBrandStyle.h"
#include "history/ClipDetailHeader.h"
#include "history/ClipDetailView.h"
#include "history/ClipFilesView.h"
#include "history/ClipImageView.h"
#include "preview/MarkdownPreview.h"

#include <QAction>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

// A detail pane on a real store (in memory) with every later component connected.
class ClipDetailViewTest : public ::testing::Test {
protected:
    void SetUp() override { f.connectAll(); }

    ClipDetailView &pane()
    {
        if (!m_pane)
            m_pane = std::make_unique<ClipDetailView>(f.store, f.router, f.workspace);
        return *m_pane;
    }

    // Shows the clip and waits for its first rendering.
    void show(const ClipItem &item)
    {
        const int applied = pane().appliedRenders();
        pane().showClip(item);
        ASSERT_TRUE(waitUntil([&] { return pane().appliedRenders() > applied && !pane().isRendering(); }));
    }

    QPushButton *button(const char *name) { return qobject_cast<QPushButton *>(pane().header()->control(QString::fromLatin1(name))); }

    // The history's clip of this text; the history orders by time, and clips made one
    // after the other may or may not share a millisecond, so never by position.
    ClipItem stored(const QString &text) const
    {
        for (const ClipItem &item : f.store.items())
            if (item.text == text)
                return item;
        ADD_FAILURE() << "no clip " << text.toStdString();
        return {};
    }

    RouterFixture f;
    std::unique_ptr<ClipDetailView> m_pane;
};

ClipItem withHTML(const QString &text, const QByteArray &html)
{
    ClipItem item = textClip(text);
    item.originalHTML = html;
    item.setOriginalRTF(QByteArrayLiteral("{\\rtf1 x}"));
    return item;
}

} // namespace

TEST_F(ClipDetailViewTest, ATextClipStartsInPreviewWithItsStoredTextAndEditsMakeItEdited)
{
    const ClipItem stored = withHTML(QStringLiteral("# 标题\n\n正文"), QByteArrayLiteral("<h1>标题</h1>"));
    f.setHistory({stored});
    show(f.store.items().first());
    ClipDetailView &p = pane();
    EXPECT_EQ(p.mode(), ClipDetailView::Mode::preview);
    EXPECT_EQ(p.source(), stored.text);
    EXPECT_FALSE(p.isEdited());
    EXPECT_TRUE(p.saveButton()->isHidden());
    EXPECT_TRUE(p.renderedHTML().contains(QStringLiteral("标题")));
    // Before an edit the clip keeps its web page for the table copy and the exports.
    EXPECT_EQ(p.editedItem().originalHTML, stored.originalHTML);

    p.setMode(ClipDetailView::Mode::source);
    EXPECT_EQ(p.editor()->toPlainText(), *stored.text);
    EXPECT_FALSE(p.isEdited()); // loading the editor is no edit
    p.editor()->moveCursor(QTextCursor::End);
    p.editor()->insertPlainText(QStringLiteral("！"));
    EXPECT_TRUE(p.isEdited());
    EXPECT_FALSE(p.saveButton()->isHidden());
    const ClipItem edited = p.editedItem();
    EXPECT_EQ(edited.text, *stored.text + QStringLiteral("！"));
    EXPECT_EQ(edited.originalHTML, std::nullopt);
    EXPECT_EQ(edited.originalRTF(), std::nullopt);
    EXPECT_EQ(edited.id, stored.id);

    // Typed back to the stored text: no longer edited, the HTML is there again.
    p.editor()->textCursor().deletePreviousChar();
    EXPECT_FALSE(p.isEdited());
    EXPECT_TRUE(p.saveButton()->isHidden());
    EXPECT_EQ(p.editedItem().originalHTML, stored.originalHTML);

    // A text clip without a stored text counts as edited at once.
    ClipItem textless = textClip(QStringLiteral("x"));
    textless.text.reset();
    p.showClip(textless);
    EXPECT_TRUE(p.isEdited());
    EXPECT_FALSE(p.saveButton()->isHidden());
    EXPECT_EQ(p.mode(), ClipDetailView::Mode::preview); // another clip starts afresh
}

TEST_F(ClipDetailViewTest, SavingStoresANewPlainClipAndSelectsTheClipTheHistoryHolds)
{
    ClipItem original = withHTML(QStringLiteral("draft"), QByteArrayLiteral("<p>draft</p>"));
    original.pinned = true;
    original.setFavorite(true);
    original.setGroupID(QUuid::createUuid());
    f.setHistory({original, textClip(QStringLiteral("already there"))});
    show(stored(QStringLiteral("draft")));
    pane().setSource(QStringLiteral("draft, edited"));
    pane().saveEdited();

    const ClipItem saved = f.store.items().first();
    EXPECT_EQ(saved.text, QStringLiteral("draft, edited"));
    EXPECT_NE(saved.id, original.id);
    EXPECT_EQ(saved.source, QStringLiteral("Vastel编辑"));
    EXPECT_FALSE(saved.pinned);
    EXPECT_EQ(saved.favorite(), std::nullopt);
    EXPECT_EQ(saved.groupID(), std::nullopt);
    EXPECT_EQ(saved.originalHTML, std::nullopt);
    EXPECT_EQ(saved.originalRTF(), std::nullopt);
    EXPECT_EQ(saved.fingerprint, ClipItem::digest(QByteArrayLiteral("draft, edited")));
    EXPECT_EQ(f.store.selectedID(), saved.id);
    EXPECT_EQ(f.store.items().size(), 3);

    // The edited text equals a clip the history holds: that clip moves to the top and
    // is the one selected; the id made for the new clip was never stored.
    const ClipItem existing = stored(QStringLiteral("already there"));
    show(saved);
    pane().setSource(QStringLiteral("already there"));
    pane().saveEdited();
    EXPECT_EQ(f.store.items().size(), 3);
    EXPECT_EQ(f.store.items().first().id, existing.id);
    EXPECT_EQ(f.store.selectedID(), existing.id);
    ASSERT_TRUE(f.store.selected());

    // An empty source is stored too.
    show(f.store.items().first());
    pane().setSource(QString());
    pane().saveEdited();
    EXPECT_EQ(f.store.items().first().text, QString());
    EXPECT_EQ(f.store.selectedID(), f.store.items().first().id);
}

// Clicking another clip used to throw the typed edits away ("另存为新条目" gone): they are
// the clip's draft until saved, typed back, discarded at the end or the clip is deleted.
TEST_F(ClipDetailViewTest, EditsAreKeptWhileAnotherClipIsShownAndComeBackWithTheirClip)
{
    f.setHistory({textClip(QStringLiteral("first")), textClip(QStringLiteral("second")), textClip(QStringLiteral("third"))});
    ClipDetailView &p = pane();
    show(stored(QStringLiteral("first")));
    p.setMode(ClipDetailView::Mode::source);
    p.editor()->moveCursor(QTextCursor::End);
    p.editor()->insertPlainText(QStringLiteral(" draft"));
    ASSERT_TRUE(p.isEdited());

    show(stored(QStringLiteral("second")));
    EXPECT_EQ(p.source(), QStringLiteral("second"));
    EXPECT_FALSE(p.isEdited());
    EXPECT_EQ(p.drafts().value(stored(QStringLiteral("first")).id), QStringLiteral("first draft"));
    // Looking at a clip without editing it keeps no draft of it.
    show(stored(QStringLiteral("third")));
    EXPECT_EQ(p.drafts().size(), 1);

    // Back to the first: the edit where it was typed, offered for saving.
    show(stored(QStringLiteral("first")));
    EXPECT_EQ(p.source(), QStringLiteral("first draft"));
    EXPECT_EQ(p.mode(), ClipDetailView::Mode::source);
    EXPECT_EQ(p.editor()->text(), QStringLiteral("first draft"));
    EXPECT_FALSE(p.saveButton()->isHidden());
    EXPECT_TRUE(p.renderedHTML().contains(QStringLiteral("first draft")));

    // Saved, the edit is a clip of its own and no draft is left behind.
    p.saveEdited();
    EXPECT_EQ(f.store.items().first().text, QStringLiteral("first draft"));
    show(stored(QStringLiteral("second")));
    EXPECT_TRUE(p.drafts().isEmpty());
    show(stored(QStringLiteral("first")));
    EXPECT_EQ(p.source(), QStringLiteral("first"));
    EXPECT_EQ(p.mode(), ClipDetailView::Mode::preview);

    // A clip deleted while it holds a draft takes the draft with it.
    p.setSource(QStringLiteral("first, again"));
    const ClipItem first = stored(QStringLiteral("first"));
    show(stored(QStringLiteral("second")));
    ASSERT_EQ(p.drafts().size(), 1);
    f.store.deleteItem(first);
    EXPECT_TRUE(p.drafts().isEmpty());

    // At the end: every draft saved as a new clip, or all dropped.
    p.setSource(QStringLiteral("second, edited"));
    show(stored(QStringLiteral("third")));
    p.setSource(QStringLiteral("third, edited"));
    EXPECT_EQ(p.drafts().size(), 2);
    const qsizetype before = f.store.items().size();
    p.saveDrafts();
    EXPECT_TRUE(p.drafts().isEmpty());
    EXPECT_EQ(f.store.items().size(), before + 2);
    QStringList texts;
    for (const ClipItem &clip : f.store.items())
        texts.append(clip.text.value_or(QString()));
    EXPECT_TRUE(texts.contains(QStringLiteral("second, edited")) && texts.contains(QStringLiteral("third, edited"))) << texts.join(u'|').toStdString();
    show(stored(QStringLiteral("second")));
    p.setSource(QStringLiteral("second, dropped"));
    p.discardDrafts();
    EXPECT_TRUE(p.drafts().isEmpty());
    EXPECT_EQ(p.source(), QStringLiteral("second"));
}

TEST_F(ClipDetailViewTest, ARenderingOverTakenByANewerTextOrClipIsDropped)
{
    f.setHistory({textClip(QStringLiteral("first")), textClip(QStringLiteral("other clip"))});
    ClipDetailView &p = pane();
    p.showClip(stored(QStringLiteral("first")));
    ASSERT_TRUE(p.isRendering());
    // Two edits before the first job is back: only the last text is ever shown.
    p.setSource(QStringLiteral("# older edit"));
    p.setSource(QStringLiteral("# newest edit"));
    ASSERT_TRUE(waitUntil([&] { return p.appliedRenders() == 1 && !p.isRendering(); }));
    EXPECT_EQ(p.droppedRenders(), 1);
    EXPECT_TRUE(p.renderedHTML().contains(QStringLiteral("newest edit")));
    EXPECT_FALSE(p.renderedHTML().contains(QStringLiteral("older edit")));

    // Another clip while the last one renders: the old page never reaches it.
    p.setSource(QStringLiteral("# about to be left"));
    p.showClip(stored(QStringLiteral("other clip")));
    ASSERT_TRUE(waitUntil([&] { return p.appliedRenders() == 2 && !p.isRendering(); }));
    EXPECT_TRUE(p.renderedHTML().contains(QStringLiteral("other clip")));
    EXPECT_FALSE(p.renderedHTML().contains(QStringLiteral("about to be left")));

    // A new font size renders again.
    f.preferences.setFontSize(f.preferences.fontSize() + 3);
    ASSERT_TRUE(waitUntil([&] { return p.appliedRenders() == 3 && !p.isRendering(); }));
}

TEST_F(ClipDetailViewTest, APaneThatGoesWhileItRendersReceivesNothing)
{
    // A long text keeps the job busy while the pane is destroyed under it.
    const QString longText = QStringLiteral("| a | b |\n|---|---|\n") + QStringLiteral("| 单元格 | cell |\n").repeated(40000);
    for (int round = 0; round < 3; ++round) {
        auto doomed = std::make_unique<ClipDetailView>(f.store, f.router, f.workspace);
        doomed->showClip(textClip(longText));
        ASSERT_TRUE(doomed->isRendering());
        doomed.reset();
        QThreadPool::globalInstance()->waitForDone();
        runEventLoopFor(20);
    }
    SUCCEED();
}

TEST_F(ClipDetailViewTest, WarningsOfTheDocumentShowInBothModes)
{
    show(textClip(QStringLiteral("Text with <b>raw</b> HTML and ![pic](https://example.com/p.png)")));
    ClipDetailView &p = pane();
    EXPECT_EQ(p.warnings().size(), 2);
    EXPECT_FALSE(p.warningsBar()->isHidden());
    p.setMode(ClipDetailView::Mode::source);
    EXPECT_FALSE(p.warningsBar()->isHidden());
    show(textClip(QStringLiteral("plain")));
    EXPECT_TRUE(p.warningsBar()->isHidden());
}

// A page of megabytes costs the main thread its hand-over to the engine: while the source
// is edited the preview is left as it was, and gets the newest page when it shows again.
TEST_F(ClipDetailViewTest, RenderingsWhileTheSourceIsEditedReachThePreviewWhenItShows)
{
    show(textClip(QStringLiteral("# First")));
    ClipDetailView &p = pane();
    ASSERT_TRUE(waitUntil([&] { return p.preview() && p.preview()->lastHTML().contains(QStringLiteral("First")); }));
    const int loads = p.preview()->loadCount();

    p.setMode(ClipDetailView::Mode::source);
    p.editor()->selectAll();
    p.editor()->insertPlainText(QStringLiteral("# Second"));
    ASSERT_TRUE(waitUntil([&] { return p.renderedHTML().contains(QStringLiteral("Second")) && !p.isRendering(); }));
    EXPECT_EQ(p.preview()->loadCount(), loads);
    EXPECT_TRUE(p.preview()->lastHTML().contains(QStringLiteral("First")));

    p.setMode(ClipDetailView::Mode::preview);
    EXPECT_TRUE(waitUntil([&] { return p.preview()->lastHTML().contains(QStringLiteral("Second")); }));
}

TEST_F(ClipDetailViewTest, TheActionBarWorksOnTheEditedText)
{
    const QString table = QStringLiteral("| A | B |\n|---|---|\n| 1 | 2 |");
    f.setHistory({withHTML(QStringLiteral("see below"),
                           QByteArrayLiteral("<table><tr><td>web</td><td>page</td></tr><tr><td>x</td><td>y</td></tr></table>"))});
    show(f.store.items().first());
    // Before an edit the table comes from the copied web page.
    button("copyTableButton")->click();
    ASSERT_TRUE(waitUntil([&] { return f.pasteboard.content().html.has_value(); }));
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("web\tpage\nx\ty"));

    // After an edit only the edited text is searched.
    pane().setSource(table);
    const qsizetype writes = f.pasteboard.writes().size();
    button("copyTableButton")->click();
    ASSERT_TRUE(waitUntil([&] { return f.pasteboard.writes().size() > writes; }));
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("A\tB\n1\t2"));

    button("copyPlainButton")->click();
    EXPECT_EQ(f.pasteboard.content().text, table);

    f.targets.calls.clear();
    button("exportDocxButton")->click();
    button("exportPDFButton")->click();
    button("exportExcelButton")->click();
    button("splitButton")->click();
    EXPECT_EQ(f.targets.calls, (QStringList{QStringLiteral("export.word:") + table, QStringLiteral("export.pdf:") + table,
                                            QStringLiteral("export.excel:") + table, QStringLiteral("splitter:") + table}));

    // Blanks are not empty; nothing at all disables every text action.
    pane().setSource(QStringLiteral("   "));
    for (const char *name : {"copyWordButton", "copyPlainButton", "exportDocxButton", "splitButton", "copyTableButton"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    pane().setSource(QString());
    for (const char *name : {"copyWordButton", "copyPlainButton", "exportDocxButton", "exportPDFButton",
                             "exportExcelButton", "splitButton", "copyTableButton"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    QMenu *more = pane().header()->moreExportMenu();
    Q_EMIT more->aboutToShow();
    for (QAction *action : more->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
}

TEST_F(ClipDetailViewTest, TheMoreMenuListsItsEntriesAndTheImageStyles)
{
    f.imageExport.styles = {{QStringLiteral("poster"), QStringLiteral("海报")}, {QStringLiteral("card"), QStringLiteral("卡片")}};
    show(textClip(QStringLiteral("# text")));
    QMenu *more = pane().header()->moreExportMenu();
    Q_EMIT more->aboutToShow();
    QStringList titles;
    for (QAction *action : more->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->iconText());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("预览 HTML"), QStringLiteral("预览 SVG"), QStringLiteral("-"),
                                   QStringLiteral("导出 HTML"), QStringLiteral("导出 SVG"), QStringLiteral("导出 Markdown"),
                                   QStringLiteral("导出 XMind 思维导图…"), QStringLiteral("-"), QStringLiteral("钉为便签"),
                                   QStringLiteral("保存到 Obsidian"), QStringLiteral("-"), QStringLiteral("导出图片：海报"),
                                   QStringLiteral("导出图片：卡片")}));
    f.targets.calls.clear();
    more->actions().at(0)->trigger();
    more->actions().at(8)->trigger();
    more->actions().last()->trigger();
    EXPECT_EQ(f.targets.calls, (QStringList{QStringLiteral("preview.html:# text"), QStringLiteral("sticky:# text from Editor"),
                                            QStringLiteral("exportImage.card:# text")}));
}

TEST_F(ClipDetailViewTest, CleanURLFollowsTheEditedText)
{
    show(textClip(QStringLiteral("no link yet")));
    QPushButton *clean = button("cleanURLButton");
    EXPECT_TRUE(clean->isHidden());
    pane().setSource(QStringLiteral("read https://example.com/a?utm_source=x&id=1 now"));
    ASSERT_TRUE(waitUntil([&] { return !clean->isHidden(); }));
    EXPECT_EQ(clean->toolTip(), QStringLiteral("清理后：https://example.com/a?id=1"));
    // A link of 2 MB: its tooltip by its first 500 characters, the link cleaned whole.
    const QString path = QStringLiteral("https://example.com/") + QString(2 * 1024 * 1024, u'a');
    pane().setSource(path + QStringLiteral("?utm_source=x&id=1"));
    ASSERT_TRUE(waitUntil([&] { return clean->toolTip().startsWith(QStringLiteral("清理后：https://example.com/aaa")); },
                          20000));
    EXPECT_EQ(clean->toolTip(), QStringLiteral("清理后：") + path.left(500) + QChar(0x2026));
    clean->click();
    EXPECT_EQ(f.pasteboard.content().text, path + QStringLiteral("?id=1"));
    pane().setSource(QStringLiteral("read https://example.com/a?utm_source=x&id=1 now"));
    ASSERT_TRUE(waitUntil([&] { return clean->toolTip() == QStringLiteral("清理后：https://example.com/a?id=1"); }));
    clean->click();
    EXPECT_EQ(f.pasteboard.content().text, QStringLiteral("https://example.com/a?id=1"));
    EXPECT_EQ(f.store.items().first().text, QStringLiteral("https://example.com/a?id=1"));
}

TEST_F(ClipDetailViewTest, TheWordButtonReadsConvertingWhileAConversionRuns)
{
    show(textClip(QStringLiteral("# Title\n\ntext")));
    QPushButton *word = button("copyWordButton");
    EXPECT_EQ(word->text(), QStringLiteral("复制为 Word 格式"));
    word->click();
    EXPECT_TRUE(f.clipboard.converting());
    EXPECT_EQ(word->text(), QStringLiteral("转换中…"));
    EXPECT_FALSE(word->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !f.clipboard.converting(); }));
    EXPECT_EQ(word->text(), QStringLiteral("复制为 Word 格式"));
    EXPECT_TRUE(word->isEnabled());
    EXPECT_TRUE(f.pasteboard.content().rtf.has_value());
}

TEST_F(ClipDetailViewTest, PicturesAndFilesShowTheirOwnContent)
{
    ClipDetailView &p = pane();
    p.showClip(imageClip());
    EXPECT_EQ(p.page(), QStringLiteral("image"));
    ASSERT_TRUE(waitUntil([&] { return !p.imageView()->image().isNull(); }));
    EXPECT_TRUE(p.header()->control(QStringLiteral("imageTableButton"))->isVisibleTo(&p));
    EXPECT_TRUE(p.header()->control(QStringLiteral("copyContentButton"))->isVisibleTo(&p));

    // A picture that cannot be shown says why where it would stand: a stored 30000 by
    // 30000 picture and bytes that are no picture (an empty pane said nothing).
    const struct {
        QByteArray bytes;
        QString notice;
    } unshown[] = {
        {pngClaiming(30'000, 30'000), QStringLiteral("图片过大，无法显示")},
        {QByteArrayLiteral("not a picture"), QStringLiteral("图片已损坏或格式无法识别，无法显示")},
    };
    for (const auto &c : unshown) {
        p.showClip(imageClip(c.bytes));
        ASSERT_TRUE(waitUntil([&] { return !p.imageView()->notice().isEmpty(); }));
        EXPECT_EQ(p.imageView()->notice(), c.notice);
        EXPECT_EQ(p.page(), QStringLiteral("image"));
    }
    // One copied as a file shows the file's path instead.
    ClipItem fromFile = imageClip(QByteArrayLiteral("not a picture"));
    fromFile.setFilePaths(QStringList{QStringLiteral("/tmp/broken.png")});
    p.showClip(fromFile);
    ASSERT_TRUE(waitUntil([&] { return p.page() == QStringLiteral("files"); }));
    EXPECT_EQ(p.filesView()->paths(), QStringList{QStringLiteral("/tmp/broken.png")});
    p.showClip(imageClip());
    ASSERT_TRUE(waitUntil([&] { return !p.imageView()->image().isNull(); }));
    EXPECT_TRUE(p.imageView()->notice().isEmpty());

    QTemporaryDir folder;
    const QString present = folder.filePath(QStringLiteral("present.txt"));
    QFile(present).open(QIODevice::WriteOnly);
    const QString missing = folder.filePath(QStringLiteral("missing.txt"));
    p.resize(600, 400);
    p.show();
    p.showClip(filesClip({present, missing}));
    EXPECT_EQ(p.page(), QStringLiteral("files"));
    EXPECT_FALSE(p.header()->control(QStringLiteral("imageTableButton"))->isVisibleTo(&p));
    ASSERT_TRUE(waitUntil([&] { return p.filesView()->exists(present); }));
    EXPECT_FALSE(p.filesView()->exists(missing));
    EXPECT_EQ(p.filesView()->paths(), (QStringList{present, missing}));
    for (int row : {0, 1})
        QTest::mouseClick(p.filesView()->viewport(), Qt::LeftButton, {}, p.filesView()->buttonRect(row).center());
    // Only the file that exists is shown in the file manager.
    EXPECT_EQ(f.workspace.revealed(), QStringList{present});

    f.targets.calls.clear();
    qobject_cast<QPushButton *>(p.header()->control(QStringLiteral("copyContentButton")))->click();
    EXPECT_EQ(f.pasteboard.content().fileURLs.value_or(QList<QUrl>()).size(), 2);
}

// A files clip's buttons from the keyboard alone: Tab reaches the list, whose row shows
// the keyboard on its button; the arrows move between the rows and Space or Enter shows
// the row's file, as a click on its button does (a missing file's does nothing).
TEST_F(ClipDetailViewTest, TheFilesButtonsWorkFromTheKeyboard)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.txt"));
    const QString missing = folder.filePath(QStringLiteral("missing.txt"));
    const QString last = folder.filePath(QStringLiteral("last.txt"));
    QFile(first).open(QIODevice::WriteOnly);
    QFile(last).open(QIODevice::WriteOnly);
    // The program's style, which draws the focus ring.
    QApplication::setStyle(new ControlOutlineStyle);
    const auto fusionAgain = qScopeGuard([] { QApplication::setStyle(QStringLiteral("Fusion")); });
    ClipDetailView &p = pane();
    p.resize(600, 400);
    p.show();
    QApplication::setActiveWindow(&p);
    p.showClip(filesClip({first, missing, last}));
    ClipFilesView *files = p.filesView();
    ASSERT_TRUE(waitUntil([&] { return files->exists(last); }));
    const QImage plain = drawn(files->viewport());

    for (int tab = 0; tab < 30 && QApplication::focusWidget() != files; ++tab)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &p, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), files) << "Tab never reached the files";
    EXPECT_EQ(files->currentIndex().row(), 0);
    const QImage focused = drawn(files->viewport());
    keepScreenshot(focused, QStringLiteral("detail-files-keyboard"));
    const QRect button = files->buttonRect(0).adjusted(-3, -3, 3, 3);
    EXPECT_GE(focusRingPixels(focused.copy(button), plain.copy(button), files->palette().color(QPalette::Window)),
              button.width())
        << "the first row's button does not show the keyboard";
    EXPECT_EQ(differingPixels(focused.copy(button), plain.copy(button)), differingPixels(focused, plain));

    QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Space);
    EXPECT_TRUE(f.workspace.revealed().isEmpty());
    QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Return);
    QTest::keyClick(files, Qt::Key_Home);
    QTest::keyClick(files, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f.workspace.revealed(), (QStringList{last, first}));
    // A click leaves the keyboard where it was.
    QTest::keyClick(files, Qt::Key_Tab);
    QWidget *after = QApplication::focusWidget();
    ASSERT_NE(after, files);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->buttonRect(2).center());
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(f.workspace.revealed(), (QStringList{last, first, last}));
    EXPECT_EQ(differingPixels(drawn(files->viewport()), plain), 0) << "a ring stayed without the keyboard";
}

// The chosen view of a text clip stands out from the other in a light and in a dark
// palette.
TEST_F(ClipDetailViewTest, TheChosenModeStandsOut)
{
    PaletteGuard guard;
    f.setHistory({textClip(QStringLiteral("# 标题\n\n正文"))});
    show(f.store.items().first());
    pane().resize(800, 600);
    pane().show();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        for (const ClipDetailView::Mode mode : {ClipDetailView::Mode::preview, ClipDetailView::Mode::source}) {
            pane().setMode(mode);
            const ClipDetailView::Mode otherMode = mode == ClipDetailView::Mode::preview ? ClipDetailView::Mode::source
                                                                                         : ClipDetailView::Mode::preview;
            const QImage chosen = drawn(pane().modeButton(mode));
            const QImage other = drawn(pane().modeButton(otherMode));
            const QColor chosenFill = chosen.pixelColor(5, chosen.height() / 2);
            EXPECT_GT(contrast(chosenFill, other.pixelColor(5, other.height() / 2)), 2.0);
            EXPECT_GT(strongestContrast(chosen, chosen.rect(), chosenFill), 3.0);
        }
    }
}

// The symbol on the prominent "复制为 Word 格式" reads on its blue face, as its title does.
TEST_F(ClipDetailViewTest, TheProminentButtonsSymbolIsWhite)
{
    PaletteGuard guard;
    f.setHistory({textClip(QStringLiteral("正文"))});
    show(f.store.items().first());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        const QIcon symbol = button("copyWordButton")->icon();
        ASSERT_FALSE(symbol.isNull());
        QImage face(16, 16, QImage::Format_RGB32);
        face.fill(VastelBrandStyle::blue());
        QPainter painter(&face);
        symbol.paint(&painter, face.rect());
        painter.end();
        EXPECT_GT(strongestContrast(face, face.rect(), VastelBrandStyle::blue()), 3.5);
    }
}


// The date beside the clip's source follows the computer's time zone changed while the
// clip is shown, and while the pane is hidden it waits to be shown again.
TEST_F(ClipDetailViewTest, TheDateFollowsATimeZoneChangedWhileTheClipIsShown)
{
    TimeZoneSwitch zone("UTC");
    ClipItem item = textClip(QStringLiteral("正文"));
    item.createdAt = QDateTime(QDate(2023, 11, 14), QTime(22, 13), Qt::UTC);
    f.setHistory({item});
    show(f.store.items().first());
    pane().resize(800, 600);
    pane().show();
    auto *date = pane().header()->findChild<QLabel *>(QStringLiteral("clipMetadata"));
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(date->text().contains(QStringLiteral("22:13"))) << date->text().toStdString();
    lookAtShownTimesEvery(pane(), 30);

    zone.set("Asia/Shanghai");
    EXPECT_TRUE(waitUntil([&] { return date->text().contains(QStringLiteral("06:13")); }, 3000)) << date->text().toStdString();
    EXPECT_EQ(date->text(), ClipDetailHeader::metadata(f.store.items().first()));

    pane().hide();
    zone.set("America/New_York");
    QTest::qWait(200);
    EXPECT_TRUE(date->text().contains(QStringLiteral("06:13")));
    pane().show();
    EXPECT_TRUE(date->text().contains(QStringLiteral("17:13"))) << date->text().toStdString();
}

// The header on a small screen and with a large desktop font: its title, the source and
// date and every button of each kind of clip stay whole and within reach (the header
// scrolls where the pane is too short for it and the clip), while the clip keeps room
// of its own. At an ordinary size nothing scrolls. A pane of 300 x 300 is what the
// window leaves it on 1366 x 768 at a scale of 2; 18 pt is a desktop font at 200 %.
TEST_F(ClipDetailViewTest, TheHeaderStaysWholeInASmallPaneAndWithALargeFont)
{
    TimeZoneSwitch zone("UTC");
    ClipItem text = textClip(QStringLiteral("A plain sentence of text copied from an editor, with a few more words."),
                             QStringLiteral("Long Source Application Name"));
    text.createdAt = QDateTime(QDate(2026, 12, 18), QTime(13, 2), Qt::UTC);
    f.setHistory({text});
    const struct {
        QSize size;
        qreal points;
        bool scrolls;
    } cases[] = {
        {{760, 620}, 9, false},
        {{300, 300}, 9, true},
        {{300, 300}, 18, true},
        {{1000, 760}, 18, false},
    };
    const ClipItem kinds[] = {f.store.items().first(), imageClip(), filesClip({QStringLiteral("/tmp/report.txt")})};
    ClipDetailView &p = pane();
    auto *scroll = p.findChild<QScrollArea *>(QStringLiteral("clipDetailHeaderScroll"));
    ASSERT_NE(scroll, nullptr);
    for (const auto &c : cases) {
        QFont font = QApplication::font();
        font.setPointSizeF(c.points);
        p.setFont(font);
        p.resize(c.size);
        p.show();
        for (const ClipItem &kind : kinds) {
            SCOPED_TRACE(QStringLiteral("%1x%2 at %3 pt, %4").arg(c.size.width()).arg(c.size.height()).arg(c.points)
                             .arg(kind.kind == ClipItem::Kind::text ? "text" : kind.kind == ClipItem::Kind::image ? "image" : "files")
                             .toStdString());
            p.showClip(kind);
            // The header is fitted once the pane has laid out the clip's rows, which a
            // loaded machine may take a while to come to.
            const auto settled = [&] {
                return (unreachableTexts(&p) + cutTexts(p.header())).isEmpty()
                    && (c.scrolls || !scroll->verticalScrollBar()->isVisible());
            };
            waitUntil(settled, 3000);
            const QStringList cut = unreachableTexts(&p) + cutTexts(p.header());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
            // Every line of the header can be scrolled to.
            EXPECT_GE(scroll->viewport()->height() + scroll->verticalScrollBar()->maximum(), p.header()->height());
            if (!c.scrolls) {
                EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
            }
            // The clip keeps at least a third of the pane.
            EXPECT_GE(p.height() - scroll->height(), p.height() / 3);
        }
    }
    keepScreenshot(p.grab().toImage(), QStringLiteral("detail-large-font"));
}
