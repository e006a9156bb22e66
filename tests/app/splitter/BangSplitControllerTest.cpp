#include "ColourTestSupport.h"
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "TextFitTestSupport.h"
#include "appearance/AppAppearance.h"
#include "desktop/WindowPresenter.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "settings/Localization.h"
#include "splitter/BangChipArea.h"
#include "splitter/BangSplitController.h"
#include "splitter/BangSplitView.h"
#include "support/TextCut.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString marker = QStringLiteral("app.vastel.internal");

class BangSplitControllerTest : public ::testing::Test {
protected:
    RouterFixture f;
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    BangSplitController splitter{f.clipboard, f.pasteboard, &presenter};

    BangSplitView *open(const QString &text)
    {
        splitter.show(textClip(text));
        return splitter.window();
    }
    QStringList notices() const
    {
        QStringList texts;
        for (const auto &[message, isError] : f.notices) {
            EXPECT_TRUE(isError);
            texts.append(message);
        }
        return texts;
    }
    // A left click on a chip as the window system delivers it.
    void click(BangSplitView *view, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        BangChipArea *area = view->chipArea();
        const QPointF at = area->chipRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
        QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(area, &press);
        QApplication::sendEvent(area, &release);
    }
    QString clipboardText() const { return f.pasteboard.content().text.value_or(QString()); }
    QByteArray clipboardMarker() const { return f.pasteboard.content().otherTypes.value(marker); }
};

TEST_F(BangSplitControllerTest, RefusesWhatHasNoTextToSplit)
{
    struct Case {
        const char *what;
        std::function<void()> open;
        QString notice;
    } cases[] = {
        {"an empty clipboard", [&] { f.copyNothing(); splitter.showCurrent(); }, QStringLiteral("剪贴板里没有可分的文字")},
        {"a clipboard of spaces", [&] { f.copyText(QStringLiteral(" \n\t ")); splitter.showCurrent(); },
         QStringLiteral("剪贴板里没有可分的文字")},
        {"a picture on the clipboard", [&] { f.copyImage(); splitter.showCurrent(); }, QStringLiteral("剪贴板里没有可分的文字")},
        {"an image clip", [&] { splitter.show(imageClip()); }, QStringLiteral("分词只支持文本内容")},
        {"a files clip", [&] { splitter.show(filesClip({QStringLiteral("/tmp/a.txt")})); }, QStringLiteral("分词只支持文本内容")},
        {"a text clip of white space", [&] { splitter.show(textClip(QStringLiteral("  \n \n"))); },
         QStringLiteral("这段内容里没有可分的文字")},
    };
    for (const Case &c : cases) {
        f.notices.clear();
        c.open();
        EXPECT_EQ(notices(), QStringList{c.notice}) << c.what;
        EXPECT_TRUE(splitter.windows().isEmpty()) << c.what;
    }
    EXPECT_TRUE(f.pasteboard.writes().isEmpty());
}

TEST_F(BangSplitControllerTest, OpensOnTheClipboardOrAClipWithItsHeader)
{
    f.copyText(QStringLiteral("Hello, world!"));
    splitter.showCurrent();
    BangSplitView *current = splitter.window();
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->isVisible());
    EXPECT_EQ(current->windowTitle(), QStringLiteral("大爆炸分词"));
    EXPECT_EQ(current->pieces(), (QStringList{QStringLiteral("Hello"), QStringLiteral("world")}));
    EXPECT_EQ(current->countLabel()->text(), QStringLiteral("剪贴板 · 共 2 块"));
    EXPECT_GE(current->minimumWidth(), 560);
    EXPECT_EQ(presenter.activationPolicy(), WindowPresenter::ActivationPolicy::regular);

    BangSplitView *clip = open(QStringLiteral("# 周报\n我们今天去北京"));
    ASSERT_NE(clip, current);
    EXPECT_EQ(clip->countLabel()->text(), QStringLiteral("Editor · 共 5 块"));
    EXPECT_EQ(splitter.windows(), (QList<BangSplitView *>{current, clip}));

    // Closing one window forgets only that one.
    current->close();
    runEventLoopFor(20);
    EXPECT_EQ(splitter.windows(), QList<BangSplitView *>{clip});
    EXPECT_EQ(splitter.window(), clip);
    clip->close();
    runEventLoopFor(20);
    EXPECT_TRUE(splitter.windows().isEmpty());
    EXPECT_EQ(presenter.activationPolicy(), WindowPresenter::ActivationPolicy::accessory);
}

TEST_F(BangSplitControllerTest, ALongTextIsCutToTwentyThousandCharacters)
{
    // Each "a👍🏽 " is three characters but five code units.
    QString text;
    for (int i = 0; i < 25'000 / 3 + 1; ++i)
        text += QStringLiteral("a👍🏽 ");
    f.copyText(text);
    splitter.showCurrent();
    BangSplitView *view = splitter.window();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), TextCut::prefix(text, 20'000));
    view->setGranularity(SplitGranularity::character);
    // Two of every three characters are chips; spaces are not.
    EXPECT_EQ(view->pieces().size(), 20'000 / 3 * 2 + 2);
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("剪贴板 · 共 %1 块").arg(view->pieces().size()));
    view->copyOriginalButton()->click();
    EXPECT_EQ(clipboardText(), view->text());
    EXPECT_EQ(clipboardMarker(), QByteArrayLiteral("bang"));
}

TEST_F(BangSplitControllerTest, AClickCopiesTheChipAndFlashesIt)
{
    BangSplitView *view = open(QStringLiteral("short abcdefghijklmnopqrstuvwx abcdefghijklmnopqrstuvwxyz1234"));
    ASSERT_EQ(view->pieces().size(), 3);
    click(view, 0);
    EXPECT_EQ(clipboardText(), QStringLiteral("short"));
    EXPECT_EQ(clipboardMarker(), QByteArrayLiteral("bang"));
    EXPECT_EQ(view->status(), QStringLiteral("已复制「short」"));
    EXPECT_EQ(view->copiedIndex(), 0);
    EXPECT_EQ(view->chipArea()->flashing(), 0);
    // Not captured back into the history.
    f.clipboard.poll();
    EXPECT_TRUE(f.store.items().isEmpty());

    // Exactly 24 characters are shown whole; 30 are cut to 24 and "…".
    click(view, 1);
    EXPECT_EQ(view->status(), QStringLiteral("已复制「abcdefghijklmnopqrstuvwx」"));
    QElapsedTimer sinceCopied;
    sinceCopied.start();
    click(view, 2);
    EXPECT_EQ(view->status(), QStringLiteral("已复制「abcdefghijklmnopqrstuvwx…」"));
    // Only the latest flashes, until 0.9 s after it (a coarse timer may end up to 5 %
    // early; a loaded machine may end it late, never earlier).
    EXPECT_EQ(view->copiedIndex(), 2);
    EXPECT_TRUE(waitUntil([&] { return !view->copiedIndex(); }, 3000));
    EXPECT_GE(sinceCopied.elapsed(), 900 * 94 / 100);
    EXPECT_EQ(view->chipArea()->flashing(), std::nullopt);
    EXPECT_EQ(view->statusLine(), QStringLiteral("已复制「abcdefghijklmnopqrstuvwx…」"));

    // Copying nothing does nothing.
    const qsizetype writes = f.pasteboard.writes().size();
    view->copy(QString(), 1);
    EXPECT_EQ(f.pasteboard.writes().size(), writes);
}

// Two sentences of emoji (two code units each) chosen make a composition longer than a
// line field's 32,767 characters: the field holds it whole, and an edit at its end keeps
// the rest (the field cut it, and its next edit dropped all past the cut).
TEST_F(BangSplitControllerTest, ALongCompositionIsHeldWhole)
{
    const QString sentence = QStringLiteral("👍").repeated(9'000) + QStringLiteral("。");
    BangSplitView *view = open(sentence + u'\n' + sentence);
    view->setGranularity(SplitGranularity::sentence);
    ASSERT_EQ(view->pieces().size(), 2);
    click(view, 0, Qt::ControlModifier);
    click(view, 1, Qt::ControlModifier);
    const QString composed = view->composed();
    ASSERT_GT(composed.size(), 32'767);
    EXPECT_EQ(view->composeField()->text(), composed);
    view->composeField()->setFocus();
    view->composeField()->end(false);
    QTest::keyClick(view->composeField(), Qt::Key_Backspace);
    EXPECT_EQ(view->composed(), composed.chopped(1));
    QTest::keyClicks(view->composeField(), QStringLiteral("!"));
    EXPECT_EQ(view->composed(), composed.chopped(1) + u'!');
    view->copyButton()->click();
    EXPECT_EQ(clipboardText(), composed.chopped(1) + u'!');
}

TEST_F(BangSplitControllerTest, CtrlClicksComposeInTextOrder)
{
    BangSplitView *view = open(QStringLiteral("zero one two three four five six"));
    ASSERT_EQ(view->pieces().size(), 7);
    const qsizetype writes = f.pasteboard.writes().size();
    click(view, 5, Qt::ControlModifier);
    click(view, 2, Qt::ControlModifier);
    EXPECT_EQ(view->composed(), QStringLiteral("two five"));
    EXPECT_EQ(view->statusLine(), QStringLiteral("已选 2 块"));
    EXPECT_EQ(view->composeField()->text(), QStringLiteral("two five"));
    EXPECT_EQ(view->chipArea()->selection(), (QSet<int>{2, 5}));
    // Selecting copies nothing.
    EXPECT_EQ(f.pasteboard.writes().size(), writes);

    click(view, 5, Qt::ControlModifier);
    EXPECT_EQ(view->composed(), QStringLiteral("two"));
    click(view, 2, Qt::ControlModifier);
    EXPECT_EQ(view->composed(), QString());
    EXPECT_EQ(view->statusLine(), QString());

    // An edit of the field gives way to the next pick.
    click(view, 1, Qt::ControlModifier);
    view->setComposed(QStringLiteral("my own words"));
    click(view, 3, Qt::ControlModifier);
    EXPECT_EQ(view->composed(), QStringLiteral("one three"));

    // "复制" copies the composition; while chips are selected the copy is not announced.
    view->copyButton()->click();
    EXPECT_EQ(clipboardText(), QStringLiteral("one three"));
    EXPECT_EQ(clipboardMarker(), QByteArrayLiteral("bang"));
    EXPECT_EQ(view->statusLine(), QStringLiteral("已选 2 块"));
    view->clearButton()->click();
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(view->composed(), QString());
    EXPECT_EQ(view->statusLine(), QString());
    EXPECT_FALSE(view->clearButton()->isEnabled());

    // Typed text alone enables "清空"; spaces alone do not enable "复制".
    view->setComposed(QStringLiteral("   "));
    EXPECT_FALSE(view->copyButton()->isEnabled());
    EXPECT_TRUE(view->clearButton()->isEnabled());
    view->setComposed(QStringLiteral(" typed "));
    EXPECT_TRUE(view->copyButton()->isEnabled());
    view->copyButton()->click();
    // Copied untrimmed, and announced now that nothing is selected.
    EXPECT_EQ(clipboardText(), QStringLiteral(" typed "));
    EXPECT_EQ(view->statusLine(), QStringLiteral("已复制「 typed 」"));
}

TEST_F(BangSplitControllerTest, ChangingTheUnitStartsAfresh)
{
    BangSplitView *view = open(QStringLiteral("你好，世界。Hi there."));
    EXPECT_EQ(view->pieces(), (QStringList{QStringLiteral("你好"), QStringLiteral("世界"), QStringLiteral("Hi"),
                                           QStringLiteral("there")}));
    click(view, 1, Qt::ControlModifier);
    ASSERT_FALSE(view->selection().isEmpty());
    view->setKeepPunctuation(true);
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(view->composed(), QString());
    EXPECT_EQ(view->pieces().size(), 7);
    click(view, 0);
    ASSERT_FALSE(view->status().isEmpty());
    view->setGranularity(SplitGranularity::sentence);
    EXPECT_EQ(view->status(), QString());
    EXPECT_EQ(view->pieces(), (QStringList{QStringLiteral("你好，世界。"), QStringLiteral("Hi there.")}));
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("Editor · 共 2 块"));
}

TEST_F(BangSplitControllerTest, AChipsMenuCopiesOrToggles)
{
    BangSplitView *view = open(QStringLiteral("alpha beta"));
    QList<QMenu *> before = view->findChildren<QMenu *>();
    QContextMenuEvent event(QContextMenuEvent::Mouse, view->chipArea()->chipRect(1).center(),
                            view->chipArea()->mapToGlobal(view->chipArea()->chipRect(1).center()));
    QApplication::sendEvent(view->chipArea(), &event);
    QMenu *menu = nullptr;
    for (QMenu *candidate : view->findChildren<QMenu *>()) {
        if (!before.contains(candidate))
            menu = candidate;
    }
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("复制「beta」"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("加入拼接"));
    menu->actions()[1]->trigger();
    EXPECT_EQ(view->selection(), QSet<int>{1});
    menu->actions()[0]->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral("beta"));
    EXPECT_EQ(view->copiedIndex(), 1);
    menu->close();
}

// The chips from the keyboard alone: the window opens with the keyboard on the first chip,
// ringed; the arrows move along the text and between rows; Space and Enter copy, with Ctrl
// they compose; the menu key opens the chip's menu; Tab goes on to the composition.
TEST_F(BangSplitControllerTest, TheChipsWorkFromTheKeyboard)
{
    BangSplitView *view = open(QStringLiteral("alpha beta\ngamma delta\nepsilon"));
    ASSERT_EQ(view->pieces().size(), 5);
    QApplication::setActiveWindow(view->window());
    runEventLoopFor(50);
    BangChipArea *area = view->chipArea();
    ASSERT_EQ(QApplication::focusWidget(), area);
    EXPECT_EQ(area->current(), 0);

    // Along the text, then between the lines' rows to the chip nearest across.
    const struct {
        Qt::Key key;
        int current;
    } moves[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 3}, {Qt::Key_Down, 4}, {Qt::Key_Down, 4}, {Qt::Key_Up, 2},
                 {Qt::Key_Left, 1}, {Qt::Key_Up, 1},     {Qt::Key_End, 4},  {Qt::Key_Right, 4}, {Qt::Key_Home, 0},
                 {Qt::Key_Left, 0}, {Qt::Key_PageDown, 4}, {Qt::Key_PageUp, 0}};
    for (const auto &move : moves) {
        QTest::keyClick(area, move.key);
        EXPECT_EQ(area->current(), move.current) << QKeySequence(move.key).toString().toStdString();
    }

    // Space copies the current chip as a click does; Ctrl with Space or Enter composes.
    QTest::keyClick(area, Qt::Key_Right);
    QTest::keyClick(area, Qt::Key_Space);
    EXPECT_EQ(clipboardText(), QStringLiteral("beta"));
    EXPECT_EQ(view->copiedIndex(), 1);
    QTest::keyClick(area, Qt::Key_Down);
    QTest::keyClick(area, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Home);
    QTest::keyClick(area, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(view->composed(), QStringLiteral("alpha delta"));
    QTest::keyClick(area, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(view->composed(), QStringLiteral("delta"));
    EXPECT_EQ(clipboardText(), QStringLiteral("beta"));

    // The menu key opens the current chip's menu.
    QTest::keyClick(area, Qt::Key_End);
    const QList<QMenu *> before = view->findChildren<QMenu *>();
    const QPoint middle(area->width() / 2, area->height() / 2);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, middle, area->mapToGlobal(middle));
    QApplication::sendEvent(area, &menuKey);
    QMenu *menu = nullptr;
    for (QMenu *candidate : view->findChildren<QMenu *>()) {
        if (!before.contains(candidate))
            menu = candidate;
    }
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("复制「epsilon」"));
    menu->close();

    // The current chip is ringed while the area has the keyboard, and only then; Tab goes
    // on to the composition's field and Shift+Tab comes back to the same chip.
    const QImage focused = drawn(area);
    keepScreenshot(view->grab().toImage(), QStringLiteral("splitter-keyboard-on-a-chip"));
    QTest::keyClick(area, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->composeField());
    const QImage plain = drawn(area);
    const QRect ring = area->chipRect(4).adjusted(-3, -3, 3, 3);
    EXPECT_GE(focusRingPixels(focused.copy(ring), plain.copy(ring), area->palette().color(QPalette::Window)),
              ring.width());
    EXPECT_EQ(differingPixels(focused.copy(ring), plain.copy(ring)), differingPixels(focused, plain));
    QTest::keyClick(view->composeField(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), area);
    EXPECT_EQ(area->current(), 4);
}

// A long text's chips scroll into sight as the keyboard reaches them.
TEST_F(BangSplitControllerTest, TheChipTheKeyboardIsOnIsInSight)
{
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("line%1 words").arg(i);
    BangSplitView *view = open(lines.join(u'\n'));
    QApplication::setActiveWindow(view->window());
    runEventLoopFor(50);
    BangChipArea *area = view->chipArea();
    ASSERT_EQ(QApplication::focusWidget(), area);
    const auto inSight = [&](int index) {
        return area->visibleRegion().boundingRect().contains(area->chipRect(index));
    };
    QTest::keyClick(area, Qt::Key_End);
    EXPECT_EQ(area->current(), 159);
    EXPECT_TRUE(inSight(159));
    QTest::keyClick(area, Qt::Key_PageUp);
    ASSERT_TRUE(area->current());
    EXPECT_LT(*area->current(), 159);
    EXPECT_GT(*area->current(), 100);
    EXPECT_TRUE(inSight(*area->current()));
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(area, Qt::Key_Up);
    EXPECT_TRUE(inSight(*area->current()));
    QTest::keyClick(area, Qt::Key_Home);
    EXPECT_TRUE(inSight(0));
}

TEST_F(BangSplitControllerTest, ChipsWrapWithinTheWindowAndLinesStack)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    text += QStringLiteral("\nsecond line\n") + QString(300, u'x');
    BangSplitView *view = open(text);
    view->resize(600, 500);
    runEventLoopFor(20);
    BangChipArea *area = view->chipArea();
    ASSERT_EQ(area->chipCount(), 63);
    const QRect first = area->chipRect(0);
    EXPECT_EQ(first.topLeft(), QPoint(BangChipArea::inset, BangChipArea::inset));
    // Rows wrap inside the area; chips keep the flow layout's spacing.
    int rows = 1;
    for (int i = 1; i < 60; ++i) {
        const QRect chip = area->chipRect(i);
        EXPECT_LE(chip.right(), area->width() - BangChipArea::inset) << i;
        if (chip.top() == area->chipRect(i - 1).top())
            EXPECT_EQ(chip.left(), area->chipRect(i - 1).right() + 1 + BangChipArea::chipSpacing) << i;
        else
            ++rows;
    }
    EXPECT_GT(rows, 2);
    // The next line starts a block of its own below the first.
    EXPECT_EQ(area->chipRect(60).left(), BangChipArea::inset);
    EXPECT_EQ(area->chipRect(60).top(), area->chipRect(59).bottom() + 1 + BangChipArea::sectionSpacing);
    // A piece wider than the area is cut to its width.
    EXPECT_EQ(area->chipRect(62).width(), area->width() - 2 * BangChipArea::inset);
    EXPECT_EQ(area->chipAt(area->chipRect(61).center()), 61);
    EXPECT_EQ(area->chipAt(QPoint(2, 2)), std::nullopt);
    // The area is as tall as its blocks, so it scrolls.
    EXPECT_EQ(area->height(), area->chipRect(62).bottom() + 1 + BangChipArea::inset);
}

// A clip's title is the start of its first line: the header says that the line goes on
// instead of ending in the middle of a word, and elides it to the window's width.
TEST_F(BangSplitControllerTest, TheHeaderTitleIsElidedNotCut)
{
    const QString sentence = QStringLiteral("The quarterly report covers revenue, costs and the plans for next year");
    const QString longLine = sentence + QStringLiteral(" in every region we sell in, with the numbers");
    const struct Case {
        const char *what;
        QString text;
        QString title;
    } cases[] = {
        {"a short line", QStringLiteral("# 周报\n我们今天去北京"), QStringLiteral("周报")},
        {"a line longer than a title", longLine + QStringLiteral("\nsecond"), longLine.left(70) + QStringLiteral("…")},
        {"a line of exactly a title", sentence.left(70) + QStringLiteral("  \nmore"), sentence.left(70)},
        {"decoration after a full title", QStringLiteral("## Plans ##\nbody"), QStringLiteral("Plans")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BangSplitController::shownTitle(textClip(c.text)), c.title);
        BangSplitView *view = open(c.text);
        view->resize(1400, 500);
        runEventLoopFor(20);
        EXPECT_EQ(view->titleLabel()->text(), c.title);
        view->close();
    }

    // Narrow, the cut title is elided once, at its end, and fits its label.
    BangSplitView *view = open(longLine);
    view->resize(view->minimumWidth(), 500);
    runEventLoopFor(20);
    const QLabel *title = view->titleLabel();
    EXPECT_TRUE(title->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(title->text().count(QStringLiteral("…")), 1);
    EXPECT_TRUE(title->text().startsWith(QStringLiteral("The quarterly")));
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
}

// Linux keyboards have Ctrl where the Mac has the command key, in both languages.
TEST_F(BangSplitControllerTest, HintsNameTheCtrlKey)
{
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        Localization::install(language);
        BangSplitView *view = open(QStringLiteral("alpha beta"));
        for (const QString &hint : {view->hintLabel()->text(), BangChipArea::chipToolTip(QStringLiteral("beta"))}) {
            EXPECT_TRUE(hint.contains(QStringLiteral("Ctrl"))) << hint.toStdString();
            EXPECT_FALSE(hint.contains(QStringLiteral("⌘"))) << hint.toStdString();
        }
        // Nothing of the window is cut in either language.
        runEventLoopFor(20);
        const QStringList cut = cutTexts(view);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
        keepScreenshot(view->grab().toImage(), QStringLiteral("splitter-") + language);
        view->close();
    }
    Localization::install(Localization::sourceLanguage);
}

// The chosen unit stands out from the others in a light and in a dark palette.
TEST_F(BangSplitControllerTest, TheChosenUnitStandsOut)
{
    PaletteGuard guard;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        BangSplitView *view = open(QStringLiteral("alpha beta"));
        view->resize(700, 400);
        runEventLoopFor(20);
        QAbstractButton *chosen = nullptr;
        QAbstractButton *other = nullptr;
        for (QAbstractButton *button : view->findChildren<QAbstractButton *>()) {
            if (button->text() == QStringLiteral("按词"))
                chosen = button;
            if (button->text() == QStringLiteral("按字"))
                other = button;
        }
        ASSERT_TRUE(chosen && other);
        ASSERT_TRUE(chosen->isChecked());
        const QImage chosenFace = drawn(chosen);
        const QImage otherFace = drawn(other);
        const QColor chosenFill = chosenFace.pixelColor(5, chosenFace.height() / 2);
        const QColor otherFill = otherFace.pixelColor(5, otherFace.height() / 2);
        EXPECT_GT(contrast(chosenFill, otherFill), 2.0) << chosenFill.name().toStdString() << " "
                                                        << otherFill.name().toStdString();
        // Its title reads on its fill.
        EXPECT_GT(strongestContrast(chosenFace, chosenFace.rect(), chosenFill), 3.0);
        view->close();
    }
}

} // namespace
