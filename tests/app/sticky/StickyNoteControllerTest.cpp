#include "ColourTestSupport.h"
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "appearance/AppAppearance.h"
#include "platform/fake/FakeFileChooser.h"
#include "sticky/StickyNoteController.h"
#include "sticky/StickyNoteModel.h"
#include "sticky/StickyNotePanel.h"
#include "sticky/StickyNoteTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class StickyNoteControllerTest : public ::testing::Test {
protected:
    RouterFixture f;
    std::unique_ptr<StickyNoteController> notes = std::make_unique<StickyNoteController>(f.defaults, &f.store, f.floating);

    // The notes as stored now.
    QList<StickyNote> stored() const
    {
        return StickyNote::decodeList(f.defaults.data(StickyNote::defaultsKey).value_or(QByteArray())).items;
    }
    QStringList storedTexts() const
    {
        QStringList texts;
        for (const StickyNote &note : stored())
            texts.append(note.text);
        return texts;
    }
    QUuid pinOne(const QString &text = QStringLiteral("note"))
    {
        const QList<QUuid> before = notes->openNotes();
        notes->pin(text, QStringLiteral("Mail"));
        for (const QUuid &id : notes->openNotes()) {
            if (!before.contains(id))
                return id;
        }
        return {};
    }
    StickyNoteTextView *textView(const QUuid &id) const
    {
        return notes->panel(id)->findChild<StickyNoteTextView *>();
    }
    // Types at the end of the note's text.
    void type(const QUuid &id, const QString &text)
    {
        textView(id)->moveCursor(QTextCursor::End);
        textView(id)->insertPlainText(text);
    }
    // A key pressed in the note's text, as the window system delivers it.
    bool press(const QUuid &id, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(textView(id), &event);
        return event.isAccepted();
    }
    // The user closes the note and confirms that it goes with its text.
    void deleteNote(const QUuid &id)
    {
        notes->panel(id)->close();
        if (QMessageBox *question = notes->closeQuestion(id))
            question->findChild<QPushButton *>(QStringLiteral("deleteNoteButton"))->click();
    }
    void seed(const QJsonArray &notesArray)
    {
        f.defaults.setData(StickyNote::defaultsKey, QJsonDocument(notesArray).toJson(QJsonDocument::Compact));
    }
};

TEST_F(StickyNoteControllerTest, PinningOpensAFloatingNoteAndStoresIt)
{
    const QUuid first = pinOne(QStringLiteral("  买牛奶\n"));
    ASSERT_FALSE(first.isNull());
    StickyNotePanel *panel = notes->panel(first);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->staysOnTop());
    EXPECT_EQ(panel->background(), StickyNoteController::palette()[0].color);
    EXPECT_EQ(textView(first)->toPlainText(), QStringLiteral("  买牛奶\n"));

    // Stored at once, the text as it was given, with every style key.
    ASSERT_EQ(stored().size(), 1);
    const StickyNote note = stored().first();
    EXPECT_EQ(note.id, first);
    EXPECT_EQ(note.text, QStringLiteral("  买牛奶\n"));
    EXPECT_EQ(note.source, QStringLiteral("Mail"));
    EXPECT_EQ(note.colorIndex, 0);
    EXPECT_EQ(note.fontSize, 13.0);
    EXPECT_EQ(note.floating, true);
    EXPECT_EQ(note.translucent, false);

    // The same text again is a second note.
    pinOne(QStringLiteral("  买牛奶\n"));
    EXPECT_EQ(notes->openNotes().size(), 2);
    EXPECT_TRUE(f.notices.isEmpty());

    // White space is refused with a notice; nothing opens.
    notes->pin(QStringLiteral(" \n\t"), QString());
    EXPECT_EQ(notes->openNotes().size(), 2);
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_EQ(f.notices.first(), qMakePair(QStringLiteral("便签只支持文本内容"), true));
    // A text that would take the open notes together over 2 MB is refused: the
    // preferences file holds them and is rewritten on every change.
    f.notices.clear();
    notes->pin(QString(2'000'001, u'x'), QString());
    // 666,667 CJK characters are 2,000,001 bytes.
    notes->pin(QString(666'667, u'中'), QString());
    EXPECT_EQ(notes->openNotes().size(), 2);
    EXPECT_EQ(f.notices.size(), 2);
    EXPECT_EQ(f.notices.first(), qMakePair(QStringLiteral("文字太长，无法钉为便签"), true));
    // One line of a megabyte is a note like any other; a second one is too much.
    const QString line(1'000'000, u'y');
    notes->pin(line, QString());
    EXPECT_EQ(notes->openNotes().size(), 3);
    notes->pin(line, QString());
    EXPECT_EQ(notes->openNotes().size(), 3);
    EXPECT_EQ(f.notices.size(), 3);
    // Without a store to report to, nothing at all happens.
    StickyNoteController silent(f.defaults, nullptr, f.floating);
    silent.pin(QString(), QString());
    EXPECT_TRUE(silent.openNotes().isEmpty());
}

// A note holds a long line in pieces as every long text does: one line of a megabyte
// pasted into a note is taken, stored and opened again at the next launch at once (as a
// plain text view it stopped the program for minutes, and again at every launch). A paste
// past the notes' room is refused with a word, and nothing changes.
TEST_F(StickyNoteControllerTest, AMegabyteLinePastedIntoANoteIsHeldInPiecesAndComesBack)
{
    const QUuid id = pinOne(QStringLiteral("start "));
    QString line;
    line.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        line += QChar(char16_t(u'a' + i % 26));
    QApplication::clipboard()->setText(line);
    StickyNoteTextView *view = textView(id);
    view->moveCursor(QTextCursor::End);
    view->paste();
    const QString expected = QStringLiteral("start ") + line;
    EXPECT_TRUE(view->text() == expected);
    EXPECT_GE(view->paragraphCount(), 1'000'000 / LongLineTextEdit::pieceLength);
    ASSERT_TRUE(waitUntil([&] { return !notes->hasPendingSave(id); }));
    ASSERT_EQ(storedTexts().size(), 1);
    EXPECT_TRUE(storedTexts().first() == expected);
    EXPECT_TRUE(f.notices.isEmpty());

    // No room for a second megabyte: refused, said once, the note as it was.
    QApplication::clipboard()->setText(QString(1'000'000, u'w'));
    view->paste();
    EXPECT_TRUE(view->text() == expected);
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_EQ(f.notices.first(), qMakePair(QStringLiteral("粘贴的文字太长，便签放不下"), true));
    // A short paste still goes in.
    QApplication::clipboard()->setText(QStringLiteral("!"));
    view->paste();
    EXPECT_TRUE(view->text() == expected + u'!');

    // The next launch opens it as it was, in pieces.
    notes.reset();
    notes = std::make_unique<StickyNoteController>(f.defaults, &f.store, f.floating);
    notes->restoreAll();
    ASSERT_EQ(notes->openNotes().size(), 1);
    StickyNoteTextView *reopened = textView(notes->openNotes().first());
    EXPECT_TRUE(reopened->text() == expected + u'!');
    EXPECT_GE(reopened->paragraphCount(), 1'000'000 / LongLineTextEdit::pieceLength);
    EXPECT_EQ(reopened->textCursor().position(), reopened->document()->characterCount() - 1);
}

// A note stays light in a dark appearance, and so does what is drawn on it: the close
// button was nearly invisible and the scroll bar dark on the light note.
TEST_F(StickyNoteControllerTest, TheCloseButtonAndScrollBarSuitTheLightNote)
{
    PaletteGuard guard;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        const QUuid id = pinOne(QStringLiteral("一行\n").repeated(40));
        StickyNotePanel *panel = notes->panel(id);
        ASSERT_TRUE(panel);
        panel->resize(240, 200);
        runEventLoopFor(20);
        const QColor note = panel->background();

        // Seen as the panel draws them, on the note's colour.
        const QImage whole = drawn(panel);
        const qreal ratio = whole.devicePixelRatio();
        const auto area = [&](QWidget *child) {
            const QRect rect(child->mapTo(panel, QPoint(0, 0)), child->size());
            return QRect((rect.topLeft() * ratio), rect.size() * ratio);
        };
        EXPECT_GT(strongestContrast(whole, area(panel->closeButton()), note), 7.0);

        QScrollBar *bar = textView(id)->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        const QImage scroll = whole.copy(area(bar));
        double luminance = 0;
        for (int y = 0; y < scroll.height(); ++y) {
            for (int x = 0; x < scroll.width(); ++x)
                luminance += relativeLuminance(scroll.pixelColor(x, y));
        }
        luminance /= scroll.width() * scroll.height();
        // Close to the note's own lightness, not a dark band across it.
        EXPECT_GT(luminance, relativeLuminance(note) * 0.6);
        // Its handle still shows.
        EXPECT_GT(strongestContrast(scroll, scroll.rect(), note), 1.5);
        deleteNote(id);
    }
}

TEST_F(StickyNoteControllerTest, PlacesPanelsFromTheStoredFrameElseInACascade)
{
    const QRect area(0, 30, 1280, 770);
    const QList<QRect> screens{area};
    const auto at = [&](const std::optional<QString> &frame, int open) {
        StickyNote note;
        note.frame = frame;
        return StickyNoteController::initialFrame(note, open, area, screens);
    };
    const QRect first(48, 130, 260, 220);
    struct Case {
        const char *what;
        std::optional<QString> frame;
        int open;
        QRect expected;
    } cases[] = {
        {"no frame, nothing open", std::nullopt, 0, first},
        {"the third note is 52 right of and lower than the first", std::nullopt, 2, first.translated(52, 52)},
        {"the ninth starts again", std::nullopt, 8, first},
        {"a stored frame is used as it is", QStringLiteral("100,200,300,400"), 0, QRect(100, 200, 300, 400)},
        {"decimals are rounded", QStringLiteral("100.4,200.6,300,400"), 3, QRect(100, 201, 300, 400)},
        {"a piece that is no number is skipped", QStringLiteral("100,a,200,300,400"), 0, QRect(100, 200, 300, 400)},
        {"too narrow", QStringLiteral("100,200,100,400"), 0, first},
        {"too low", QStringLiteral("100,200,300,79"), 1, first.translated(26, 26)},
        {"three numbers", QStringLiteral("100,200,300"), 0, first},
        {"garbage", QStringLiteral("left,top"), 0, first},
        // A screen that has gone: the note would be out of reach.
        {"off every screen", QStringLiteral("5000,5000,300,400"), 0, first},
        // A window costs memory for each of its pixels: none larger than its screen.
        {"30000 square", QStringLiteral("0,0,30000,30000"), 0, area},
        {"a million square", QStringLiteral("-5,-5,1e6,1e6"), 0, area},
        {"too wide only", QStringLiteral("100,200,5000,400"), 0, QRect(0, 200, 1280, 400)},
        {"partly off the right edge", QStringLiteral("1200,100,300,400"), 0, QRect(980, 100, 300, 400)},
        {"partly above the top", QStringLiteral("100,-100,300,400"), 0, QRect(100, 30, 300, 400)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(at(c.frame, c.open), c.expected) << c.what;
    EXPECT_EQ(StickyNoteController::frameFromText(StickyNoteController::frameText(QRect(-20, 5, 300, 240))),
              QRect(-20, 5, 300, 240));

    // Two screens side by side: the one that shows most of the frame holds it.
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
    struct Fit {
        const char *what;
        QRect frame;
        std::optional<QRect> expected;
    } fits[] = {
        {"on the left screen", QRect(100, 100, 300, 200), QRect(100, 100, 300, 200)},
        {"mostly on the right", QRect(1800, 100, 600, 200), QRect(1920, 100, 600, 200)},
        {"mostly on the left", QRect(1500, 100, 600, 200), QRect(1320, 100, 600, 200)},
        // The right screen shows more of it (1280 x 1024 against 920 x 1080).
        {"across both, larger than either", QRect(1000, 0, 4000, 3000), QRect(1920, 0, 1280, 1024)},
        {"below both", QRect(100, 2000, 300, 200), std::nullopt},
    };
    for (const Fit &c : fits)
        EXPECT_EQ(StickyNoteController::fitToScreens(c.frame, {left, right}), c.expected) << c.what;
}

TEST_F(StickyNoteControllerTest, AHugeStoredFrameOpensOnTheScreenWithItsText)
{
    for (const char *size : {"30000", "1e6"}) {
        seed(QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("keep me")},
                                    {QStringLiteral("frame"), QStringLiteral("0,0,%1,%1").arg(QLatin1String(size))}}});
        StickyNoteController restored(f.defaults, &f.store, f.floating);
        restored.restoreAll();
        ASSERT_EQ(restored.openNotes().size(), 1) << size;
        const QUuid id = restored.openNotes().first();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect panel = restored.panel(id)->geometry();
        EXPECT_TRUE(screen.contains(panel)) << size << " " << panel.width() << "x" << panel.height();
        EXPECT_EQ(restored.model(id)->text(), QStringLiteral("keep me"));
        // Stored as it opened.
        const QList<StickyNote> now = stored();
        ASSERT_EQ(now.size(), 1);
        EXPECT_EQ(now.first().frame, StickyNoteController::frameText(panel)) << size;
        EXPECT_EQ(now.first().text, QStringLiteral("keep me"));
        restored.stop();
    }
}

TEST_F(StickyNoteControllerTest, ANoteLeftWhereItOpenedComesBackThere)
{
    notes->start();
    const QUuid first = pinOne(QStringLiteral("first"));
    const QUuid second = pinOne(QStringLiteral("second"));
    const QRect place = notes->panel(second)->geometry();
    ASSERT_NE(place, notes->panel(first)->geometry());
    // Recorded as it showed, without any move.
    for (const StickyNote &note : stored())
        EXPECT_EQ(note.frame, StickyNoteController::frameText(notes->panel(note.id)->geometry())) << note.text.toStdString();

    // With the first one gone the cascade would put the second where the first was.
    deleteNote(first);
    ASSERT_EQ(notes->openNotes(), QList<QUuid>{second});
    notes.reset();
    StickyNoteController next(f.defaults, &f.store, f.floating);
    next.restoreAll();
    ASSERT_EQ(next.openNotes(), QList<QUuid>{second});
    EXPECT_EQ(next.panel(second)->geometry(), place);
}

TEST_F(StickyNoteControllerTest, KeysRestyleTheNoteAndStoreIt)
{
    notes->start();
    const QUuid id = pinOne(QStringLiteral("text stays"));
    StickyNoteModel *model = notes->model(id);
    StickyNotePanel *panel = notes->panel(id);
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

    EXPECT_TRUE(press(id, Qt::Key_B, ctrl));
    EXPECT_TRUE(model->bold());
    EXPECT_EQ(textView(id)->font().weight(), QFont::Bold);
    EXPECT_EQ(stored().first().bold, true);
    press(id, Qt::Key_I, ctrl);
    press(id, Qt::Key_U, ctrl);
    EXPECT_TRUE(textView(id)->font().italic());
    EXPECT_TRUE(textView(id)->font().underline());
    EXPECT_EQ(stored().first().italic, true);
    EXPECT_EQ(stored().first().underline, true);
    EXPECT_EQ(textView(id)->toPlainText(), QStringLiteral("text stays"));

    // Colours by digit: 4 pink, 5 purple, 6 grey.
    for (const auto &[key, index] : {std::pair{Qt::Key_4, 3}, {Qt::Key_5, 4}, {Qt::Key_6, 5}, {Qt::Key_1, 0}}) {
        press(id, key, ctrl);
        EXPECT_EQ(model->colorIndex(), index);
        EXPECT_EQ(panel->background(), StickyNoteController::palette()[index].color);
        EXPECT_EQ(stored().first().colorIndex, index);
    }

    // Sizes: each key limits only the side it moves towards.
    struct Size { double from; Qt::Key key; double to; } sizes[] = {
        {13, Qt::Key_Equal, 14}, {48, Qt::Key_Equal, 48}, {5, Qt::Key_Equal, 6},
        {10, Qt::Key_Minus, 9}, {9, Qt::Key_Minus, 9}, {60, Qt::Key_Minus, 59},
    };
    for (const Size &s : sizes) {
        model->setFontSize(s.from);
        press(id, s.key, ctrl);
        EXPECT_EQ(model->fontSize(), s.to) << s.from;
        EXPECT_EQ(stored().first().fontSize, s.to) << s.from;
    }

    // Window flags with Ctrl+Alt.
    press(id, Qt::Key_F, ctrl | Qt::AltModifier);
    EXPECT_FALSE(model->floating());
    EXPECT_FALSE(panel->staysOnTop());
    EXPECT_EQ(stored().first().floating, false);
    press(id, Qt::Key_T, ctrl | Qt::AltModifier);
    EXPECT_TRUE(model->translucent());
    EXPECT_NEAR(panel->windowOpacity(), 0.82, 0.005);

    // Other modifiers leave the note alone, and the key reaches the text.
    const StickyNote before = stored().first();
    press(id, Qt::Key_B, ctrl | Qt::ShiftModifier);
    press(id, Qt::Key_F, ctrl);
    textView(id)->moveCursor(QTextCursor::End);
    press(id, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_TRUE(model->bold());
    EXPECT_EQ(textView(id)->toPlainText(), QStringLiteral("text staysb"));
    EXPECT_EQ(stored().first().floating, before.floating);

    // Stopped, the keys are the text's again.
    notes->stop();
    press(id, Qt::Key_B, ctrl);
    EXPECT_TRUE(model->bold());
}

TEST_F(StickyNoteControllerTest, TheContextMenuLeadsWithTheNotesCommands)
{
    const QUuid id = pinOne();
    QMenu *menu = textView(id)->makeContextMenu(QPoint(1, 1));
    const QList<QAction *> actions = menu->actions();
    ASSERT_GT(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("颜色"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("字体"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("浮动在最前面"));
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("半透明"));
    EXPECT_FALSE(actions[4]->isChecked());
    EXPECT_TRUE(actions[5]->isSeparator());
    // Then the text view's own entries.
    EXPECT_FALSE(actions[6]->text().isEmpty());

    QMenu *colors = actions[0]->menu();
    ASSERT_TRUE(colors);
    QStringList names;
    for (QAction *item : colors->actions())
        names.append(item->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("黄色"), QStringLiteral("蓝色"), QStringLiteral("绿色"),
                                  QStringLiteral("粉红色"), QStringLiteral("紫色"), QStringLiteral("灰色")}));
    EXPECT_TRUE(colors->actions()[0]->isChecked());
    EXPECT_EQ(colors->actions()[2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));
    colors->actions()[2]->trigger();
    EXPECT_EQ(notes->model(id)->colorIndex(), 2);
    EXPECT_EQ(stored().first().colorIndex, 2);

    QMenu *fonts = actions[1]->menu();
    ASSERT_TRUE(fonts);
    QStringList fontTitles;
    for (QAction *item : fonts->actions())
        fontTitles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(fontTitles, (QStringList{QStringLiteral("粗体"), QStringLiteral("斜体"), QStringLiteral("下划线"),
                                       QStringLiteral("删除线"), QStringLiteral("-"), QStringLiteral("调大"),
                                       QStringLiteral("调小")}));
    fonts->actions()[3]->trigger();
    EXPECT_TRUE(notes->model(id)->strikethrough());
    EXPECT_TRUE(textView(id)->font().strikeOut());
    notes->model(id)->setFontSize(47);
    fonts->actions()[5]->trigger();
    EXPECT_EQ(notes->model(id)->fontSize(), 48);
    notes->model(id)->setFontSize(10);
    fonts->actions()[6]->trigger();
    EXPECT_EQ(notes->model(id)->fontSize(), 9);
    actions[3]->trigger();
    EXPECT_FALSE(notes->panel(id)->staysOnTop());
    delete menu;

    // A menu entry whose target is malformed or gone does nothing.
    QMenu other;
    QList<QAction *> items = notes->menuItems(id, &other);
    QAction *bold = items[1]->menu()->actions()[0];
    for (const QVariant &data : {QVariant(QStringLiteral("no bar")), QVariant(QStringLiteral("nouuid|bold")), QVariant(42)}) {
        bold->setData(data);
        bold->trigger();
        EXPECT_FALSE(notes->model(id)->bold());
    }
    EXPECT_TRUE(notes->menuItems(QUuid::createUuid(), &other).isEmpty());
}

TEST_F(StickyNoteControllerTest, TypingIsStoredOnceAfterTheLastChange)
{
    const QUuid id = pinOne(QStringLiteral("a"));
    int writes = 0;
    // Each write of the preferences replaces the stored value; count the distinct ones.
    QByteArray last = f.defaults.data(StickyNote::defaultsKey).value_or(QByteArray());
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QByteArray now = f.defaults.data(StickyNote::defaultsKey).value_or(QByteArray());
        if (now != last) {
            ++writes;
            last = now;
        }
    });
    watch.start(5);
    for (int i = 0; i < 8; ++i) {
        type(id, QStringLiteral("x"));
        runEventLoopFor(60);
    }
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(notes->hasPendingSave(id));
    EXPECT_TRUE(waitUntil([&] { return storedTexts() == QStringList{QStringLiteral("axxxxxxxx")}; }, 2000));
    runEventLoopFor(450);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(notes->hasPendingSave(id));
}

// Closing a note deletes it with its text for good: a close by the user (the note's button
// or the window manager's) asks first, and "取消" or Escape keeps the note and its typing as
// they were. A note without text goes at once.
TEST_F(StickyNoteControllerTest, ClosingANoteWithTextAsksFirstAndDeletesOnlyWhenConfirmed)
{
    const QUuid keep = pinOne(QStringLiteral("keep"));
    const QUuid gone = pinOne(QStringLiteral("gone"));
    type(gone, QStringLiteral(" typed"));
    ASSERT_TRUE(notes->hasPendingSave(gone));

    const struct Refusal {
        const char *what;
        std::function<void()> close;
        std::function<void(QMessageBox *)> answer;
    } refusals[] = {
        {"the close button, then 取消", [&] { notes->panel(gone)->closeButton()->click(); },
         [](QMessageBox *question) { question->defaultButton()->click(); }},
        {"the window manager's close, then Escape", [&] { notes->panel(gone)->close(); },
         [](QMessageBox *question) { QTest::keyClick(question, Qt::Key_Escape); }},
    };
    for (const Refusal &refusal : refusals) {
        refusal.close();
        QMessageBox *question = notes->closeQuestion(gone);
        ASSERT_NE(question, nullptr) << refusal.what;
        EXPECT_EQ(question->text(), QStringLiteral("删除这张便签？")) << refusal.what;
        EXPECT_EQ(question->defaultButton()->text(), QStringLiteral("取消")) << refusal.what;
        EXPECT_TRUE(notes->panel(gone)->isVisible()) << refusal.what;
        // A second close while it asks brings the same question forward.
        notes->panel(gone)->close();
        EXPECT_EQ(notes->closeQuestion(gone), question) << refusal.what;
        refusal.answer(question);
        EXPECT_EQ(notes->closeQuestion(gone), nullptr) << refusal.what;
        EXPECT_EQ(notes->openNotes().size(), 2) << refusal.what;
        EXPECT_TRUE(notes->panel(gone)->isVisible()) << refusal.what;
    }
    // The typing goes on to the file as it would have.
    EXPECT_TRUE(waitUntil([&] { return storedTexts().contains(QStringLiteral("gone typed")); }, 2000));

    // Confirmed, it goes; a write still pending does not bring it back.
    type(gone, QStringLiteral(" more"));
    ASSERT_TRUE(notes->hasPendingSave(gone));
    deleteNote(gone);
    EXPECT_EQ(notes->openNotes(), QList<QUuid>{keep});
    EXPECT_FALSE(notes->hasPendingSave(gone));
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("keep")});
    runEventLoopFor(500);
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("keep")});
    // Commands for a closed note do nothing.
    notes->toggleBold(gone);
    notes->setColor(3, gone);
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("keep")});

    // A note whose text was all taken out (white space left) has nothing to lose.
    textView(keep)->selectAll();
    textView(keep)->insertPlainText(QStringLiteral(" \n "));
    notes->panel(keep)->closeButton()->click();
    EXPECT_EQ(notes->closeQuestion(keep), nullptr);
    EXPECT_TRUE(notes->openNotes().isEmpty());
    EXPECT_TRUE(storedTexts().isEmpty());
}

TEST_F(StickyNoteControllerTest, StoppingWritesWhatIsPendingAndKeepsEveryNote)
{
    const QUuid id = pinOne(QStringLiteral("draft"));
    notes->start();
    type(id, QStringLiteral(" final"));
    ASSERT_TRUE(notes->hasPendingSave(id));
    notes->stop();
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("draft final")});
    // Windows going away as the program ends are no user's closing.
    notes->panel(id)->close();
    notes.reset();
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("draft final")});

    // The next launch brings it back as it was.
    StickyNoteController next(f.defaults, &f.store, f.floating);
    next.restoreAll();
    ASSERT_EQ(next.openNotes(), QList<QUuid>{id});
    EXPECT_EQ(next.model(id)->text(), QStringLiteral("draft final"));
}

TEST_F(StickyNoteControllerTest, RestoringOpensEachStoredNoteOnce)
{
    const QString twin = QStringLiteral("22222222-2222-2222-2222-222222222222");
    seed(QJsonArray{
        QJsonObject{{QStringLiteral("text"), QStringLiteral("only text")}},
        QJsonObject{{QStringLiteral("id"), twin}, {QStringLiteral("text"), QStringLiteral("first twin")},
                    {QStringLiteral("floating"), false}, {QStringLiteral("colorIndex"), -1},
                    {QStringLiteral("fontSize"), 20}, {QStringLiteral("italic"), true},
                    {QStringLiteral("frame"), QStringLiteral("100,150,300,240")}},
        QJsonObject{{QStringLiteral("id"), twin}, {QStringLiteral("text"), QStringLiteral("second twin")}},
        QJsonObject{{QStringLiteral("text"), QStringLiteral("bad")}, {QStringLiteral("fontSize"), QStringLiteral("big")}},
    });
    notes->restoreAll();
    notes->restoreAll();
    // The note whose font size is not a number keeps its text, at the default size.
    ASSERT_EQ(notes->openNotes().size(), 3);
    QStringList texts;
    for (const QUuid &id : notes->openNotes())
        texts.append(notes->model(id)->text());
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("bad"), QStringLiteral("first twin"), QStringLiteral("only text")}));

    const QUuid id = QUuid::fromString(twin);
    StickyNotePanel *panel = notes->panel(id);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->staysOnTop());
    // -1 counts round to the last colour.
    EXPECT_EQ(panel->background(), StickyNoteController::palette()[5].color);
    EXPECT_TRUE(textView(id)->font().italic());
    EXPECT_EQ(textView(id)->font().pixelSize(), 20);
    EXPECT_EQ(panel->geometry(), QRect(100, 150, 300, 240));

    // The list as stored, with its mistyped field, is kept aside before it is rewritten
    // with that field at its default; the twin is written once.
    notes->toggleBold(id);
    ASSERT_EQ(f.defaults.preservedValues().size(), 1);
    EXPECT_EQ(f.defaults.preservedValues().first().first, StickyNote::defaultsKey);
    EXPECT_EQ(stored().size(), 3);
}

// The preferences of a note that can no longer be written: a file takes their folder's
// place, as a full disk refuses every write.
class UnsavedNotesTest : public StickyNoteControllerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults.setRetryDelay(50);
    }
    void breakDisk()
    {
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void mendDisk() { ASSERT_TRUE(QFile::remove(folder)); }
    void typeInto(StickyNoteController &c, const QUuid &id, const QString &text)
    {
        auto *view = c.panel(id)->findChild<StickyNoteTextView *>();
        view->moveCursor(QTextCursor::End);
        view->insertPlainText(text);
    }
    QString fileText(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Vastel"));
    UserDefaults defaults{QDir(folder).filePath(QStringLiteral("preferences.json"))};
    StickyNoteController controller{defaults, &f.store, f.floating};
    const QString notSaved = QStringLiteral("便签未能保存：路径中有一项不是文件夹");
};

TEST_F(UnsavedNotesTest, TextThatCannotBeSavedIsSaidOnTheNoteAndAskedAboutBeforeQuitting)
{
    controller.pin(QStringLiteral("first words"), QString());
    const QUuid id = controller.openNotes().first();
    EXPECT_TRUE(controller.panel(id)->warning().isEmpty());

    breakDisk();
    // A failed write of something else loses no note text: nothing to say on the note.
    controller.setColor(2, id);
    EXPECT_EQ(defaults.saveError(), QStringLiteral("设置未能保存：路径中有一项不是文件夹"));
    EXPECT_FALSE(controller.hasUnsavedText());
    EXPECT_TRUE(controller.panel(id)->warning().isEmpty());

    typeInto(controller, id, QStringLiteral(" and more"));
    ASSERT_TRUE(waitUntil([&] { return controller.panel(id)->warning() == notSaved; }, 2000));
    EXPECT_TRUE(controller.hasUnsavedText());

    // The user's quit asks first. Staying changes nothing; Escape is staying.
    FakeFileChooser chooser;
    int quits = 0;
    const auto ask = [&] {
        controller.confirmQuit(chooser, [&] { ++quits; });
        return controller.quitQuestion();
    };
    QMessageBox *question = ask();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->informativeText().contains(QStringLiteral("路径中有一项不是文件夹")));
    EXPECT_EQ(question->escapeButton(), question->findChild<QPushButton *>(QStringLiteral("stayButton")));
    question->findChild<QPushButton *>(QStringLiteral("stayButton"))->click();
    runEventLoopFor(20);
    EXPECT_EQ(quits, 0);

    // Saving the text elsewhere, then quitting; a cancelled save dialog stays.
    chooser.answerSaves(std::nullopt);
    ask()->findChild<QPushButton *>(QStringLiteral("saveNotesButton"))->click();
    runEventLoopFor(20);
    EXPECT_EQ(quits, 0);
    const QString copy = dir.filePath(QStringLiteral("notes.txt"));
    chooser.answerSaves(copy);
    ask()->findChild<QPushButton *>(QStringLiteral("saveNotesButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }, 2000));
    EXPECT_EQ(fileText(copy), QStringLiteral("first words and more\n"));

    // The disk comes back: the retry writes everything without another change.
    mendDisk();
    ASSERT_TRUE(waitUntil([&] { return defaults.saveError().isEmpty(); }, 2000));
    EXPECT_TRUE(controller.panel(id)->warning().isEmpty());
    UserDefaults reread(defaults.filePath());
    const QList<StickyNote> onDisk = StickyNote::decodeList(reread.data(StickyNote::defaultsKey).value_or(QByteArray())).items;
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk.first().text, QStringLiteral("first words and more"));
    EXPECT_EQ(onDisk.first().colorIndex, 2);
    // Nothing to lose: no question.
    controller.confirmQuit(chooser, [&] { ++quits; });
    EXPECT_EQ(quits, 2);
    EXPECT_FALSE(controller.quitQuestion());
}

TEST_F(UnsavedNotesTest, AnEndNobodyWasAskedAboutKeepsTheTextInAFileOfItsOwn)
{
    controller.pin(QStringLiteral("older note"), QString());
    QThread::msleep(5); // a later creation time
    breakDisk();
    controller.pin(QStringLiteral("written while the disk was full"), QString());
    ASSERT_TRUE(controller.hasUnsavedText());
    // A termination signal: the program ends without asking.
    controller.stop();
    const QString rescued = controller.rescuedTextsPath();
    ASSERT_FALSE(rescued.isEmpty());
    EXPECT_EQ(fileText(rescued), QStringLiteral("older note\n\n----------\n\nwritten while the disk was full\n"));
    EXPECT_TRUE(QFile::remove(rescued));

    // Quitting after the user was asked and chose to lose it writes no such file.
    StickyNoteController answered(defaults, &f.store, f.floating);
    answered.pin(QStringLiteral("let go"), QString());
    FakeFileChooser chooser;
    bool quit = false;
    answered.confirmQuit(chooser, [&] { quit = true; });
    ASSERT_TRUE(answered.quitQuestion());
    answered.quitQuestion()->findChild<QPushButton *>(QStringLiteral("quitAnywayButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return quit; }, 2000));
    answered.stop();
    EXPECT_TRUE(answered.rescuedTextsPath().isEmpty());
}

TEST_F(StickyNoteControllerTest, AnAbsurdStoredSizeIsDrawnWithinReason)
{
    seed(QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("huge")}, {QStringLiteral("fontSize"), 1e9}}});
    notes->restoreAll();
    ASSERT_EQ(notes->openNotes().size(), 1);
    const QUuid id = notes->openNotes().first();
    EXPECT_EQ(textView(id)->font().pixelSize(), 512);
    // Kept as stored until the user changes it.
    EXPECT_EQ(stored().first().fontSize, 1e9);
}

} // namespace

namespace {

TEST_F(StickyNoteControllerTest, QuittingClosesThePanelsButKeepsTheNotes)
{
    notes->start();
    const QUuid id = pinOne(QStringLiteral("survives the quit"));
    ASSERT_TRUE(notes->panel(id)->isVisible());
    // The application's quit closes every window first.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_FALSE(notes->panel(id)->isVisible());
    EXPECT_EQ(notes->openNotes(), QList<QUuid>{id});
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("survives the quit")});
    EXPECT_EQ(notes->closeQuestion(id), nullptr);
    // Here the program goes on (no event loop ended): the note shows again and a
    // close by the user deletes it as before.
    ASSERT_TRUE(waitUntil([&] { return notes->panel(id)->isVisible(); }));
    deleteNote(id);
    EXPECT_TRUE(notes->openNotes().isEmpty());
    EXPECT_TRUE(storedTexts().isEmpty());
}

} // namespace
