/*
 * Tests the general settings page against real preferences and a real clip store. Tests set the
 * preferences and the history first, then open the page, act on its controls and read back the
 * preferences, the stored defaults and the remaining clips. Much of it concerns timing: the
 * retention slider and the history limit picker apply a value only once the user has settled on
 * it, and a value that would delete clips opens a question first. Many checks therefore come in
 * pairs, one that nothing has happened yet and one that waits for the result.
 */
#include "SettingsTestSupport.h"

#include "appearance/SystemColor.h"
#include "clips/HistoryRetention.h"
#include "settings/EnumTitles.h"
#include "settings/Localization.h"
#include "settingswindow/GeneralSettingsPage.h"
#include "settingswindow/SettlingPicker.h"
#include "settingswindow/SettlingSlider.h"
#include "views/ThemePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The page belongs to the derived part and is destroyed before the members of SettingsFixture, so
// it never outlives the services it was made from. open() comes after the preferences and the
// history are set, so that the page starts from them.
struct PageFixture : SettingsFixture {
    std::unique_ptr<GeneralSettingsPage> page;
    void open()
    {
        page = std::make_unique<GeneralSettingsPage>(services);
        page->resize(596, 900);
        page->show();
        QCoreApplication::processEvents();
    }
    // Finds a control by object name and type together and returns null when there is none, which
    // some tests use to check that a control is absent.
    template <typename T>
    T *control(const char *name) const
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    // Chooses the entry of a pop-up as the user does.
    static void choose(QComboBox *box, int index)
    {
        // QComboBox emits activated only for a choice made by the user. setCurrentIndex alone
        // would not reach code that listens for that signal, so it is sent by hand.
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
};

TEST(GeneralSettingsPageTest, TheRetentionSliderMapsItsFivePositionsToStoredDays)
{
    // Zero days stands for "for ever" and sits at the right end, so the stored numbers do not rise
    // along with the positions.
    const struct Stored {
        qint64 days;
        int position;
    } stored[] = {{1, 0}, {7, 1}, {30, 2}, {365, 3}, {0, 4},
                  // Every other number shows "for ever", at the right end.
                  {14, 4}, {-1, 4}, {366, 4}, {std::numeric_limits<qint64>::max(), 4}};
    for (const Stored &c : stored)
        EXPECT_EQ(GeneralSettingsPage::retentionPosition(c.days), c.position) << c.days;

    // Rounding comes before the range check. 0.5 becomes 1 and gives 7 days, 3.5 becomes 4 and
    // gives 0, and -0.4 becomes 0 and gives 1. But -0.5 becomes -1 and 4.5 becomes 5, both outside
    // 0 to 4, so they give no value, as do NaN and infinity.
    const struct Moved {
        double position;
        std::optional<qint64> days;
    } moved[] = {{0, 1}, {1, 7}, {2, 30}, {3, 365}, {4, 0},
                 // Rounded to the nearest step, halves away from zero.
                 {0.49, 1}, {0.5, 7}, {2.5, 365}, {3.5, 0}, {-0.4, 1}, {4.4, 0},
                 // Outside the slider: not accepted.
                 {-0.5, std::nullopt}, {4.5, std::nullopt}, {9, std::nullopt}, {std::nan(""), std::nullopt},
                 {std::numeric_limits<double>::infinity(), std::nullopt}};
    for (const Moved &c : moved)
        EXPECT_EQ(GeneralSettingsPage::retentionDays(c.position), c.days) << c.position;
}

TEST(GeneralSettingsPageTest, TheRetentionSliderAndItsSummaryFollowTheStoredPeriod)
{
    PageFixture f;
    f.preferences.setHistoryRetentionDays(0);
    f.open();
    SettlingSlider *slider = f.page->retentionSlider();
    EXPECT_EQ(slider->value(), 4);
    EXPECT_EQ(f.page->retentionSummary()->text(), QStringLiteral("永久保留历史"));
    // One step to the left keeps a year, once the keys rest.
    QTest::keyClick(slider, Qt::Key_Left);
    // The key moves the slider from 4 to 3 at once, but the period is stored only after the rest,
    // so the test has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return f.preferences.historyRetentionDays() == 365; }));
    EXPECT_EQ(f.page->retentionSummary()->text(), QStringLiteral("保留最近一年"));
    slider->setValue(0);
    // settle() applies the value straight away, which is why the next line reads the preference
    // without waiting.
    slider->settle();
    EXPECT_EQ(f.preferences.historyRetentionDays(), 1);
    EXPECT_EQ(f.page->retentionSummary()->text(), QStringLiteral("保留最近一天"));
    // A change from elsewhere moves the slider and stores nothing more.
    f.preferences.setHistoryRetentionDays(30);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(f.page->retentionSummary()->text(), QStringLiteral("保留最近一个月"));
    // Reads the stored number itself: were the slider's move written back as a choice of its own,
    // this is where another value would show.
    EXPECT_EQ(f.defaults.integer(QStringLiteral("historyRetentionDays")), 30);
}

// The retention period applies to the position the user settles on: a drag when the
// handle is let go, steps with the keys once the keys rest. Every position passed on the
// way used to be applied, and each removed the clips older than it.
TEST(GeneralSettingsPageTest, TheRetentionSliderAppliesOnlyThePeriodSettledOn)
{
    // The three ways to move the handle, which settle at different moments: a drag on release,
    // single key steps after the rest, and a held key only once it is let go.
    enum class By { drag, keys, heldKey };
    const struct Case {
        const char *what;
        By by;
        QList<int> path; // the positions passed, the last one settled on
        qint64 days;
        int kept;
    } cases[] = {
        {"dragged to the left end and back", By::drag, {3, 2, 1, 0, 1, 2, 3, 4}, 0, 5},
        {"dragged to the left end", By::drag, {2, 0}, 1, 1},
        {"dragged past a day to a month", By::drag, {0, 2}, 30, 3},
        {"stepped to the left end and back", By::keys, {0, 4}, 0, 5},
        {"stepped two to the left", By::keys, {2}, 30, 3},
        {"held down to the left end", By::heldKey, {0}, 1, 1},
    };
    const qint64 hour = 3600, day = 24 * hour;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture f;
        f.preferences.setHistoryRetentionDays(0);
        QList<ClipItem> clips;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // One clip for each stretch between the periods. A month keeps the ages of one hour, 2
        // days and 14 days, so 3 of 5; a day keeps only the first; "for ever" keeps all five.
        for (qint64 age : {hour, 2 * day, 14 * day, 60 * day, 730 * day}) {
            ClipItem clip = textClip(QStringLiteral("%1 s old").arg(age));
            clip.createdAt = now.addSecs(-age);
            clips.append(clip);
        }
        f.setHistory(clips);
        f.open();
        SettlingSlider *slider = f.page->retentionSlider();
        ASSERT_EQ(slider->value(), 4);
        // Nothing is applied or removed on the way (the store trims on the next turn of
        // the event loop, as it does for the user).
        const auto nothingYet = [&] {
            QCoreApplication::processEvents();
            EXPECT_EQ(f.preferences.historyRetentionDays(), 0);
            EXPECT_EQ(f.store.items().size(), 5);
        };
        // The length of the handle in the current style. Mouse positions depend on it, so it is
        // asked for and not assumed.
        const int length = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
        // The point at the middle of the handle for a position. The handle travels the width less
        // its own length, and half that length is added back: with a width of 200 and a handle of
        // 20, position 2 of 0 to 4 lies at 90 + 10 = 100.
        const auto at = [&](int position) {
            return QPoint(QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), position,
                                                          slider->width() - length)
                              + length / 2,
                          slider->height() / 2);
        };
        if (c.by == By::drag) {
            // Pressed where the handle stands, so that the drag begins without a jump.
            QTest::mousePress(slider, Qt::LeftButton, {}, at(4));
            for (int position : c.path) {
                QTest::mouseMove(slider, at(position));
                // sliderPosition() is where the handle stands during a drag, whether or not
                // value() already follows it.
                EXPECT_EQ(slider->sliderPosition(), position);
                nothingYet();
            }
            QTest::mouseRelease(slider, Qt::LeftButton, {}, at(c.path.last()));
        } else {
            for (int position : c.path) {
                // One key press at a time until the position is reached, so {0, 4} from 4 takes
                // four steps to the left and four back. The steps have to follow each other faster
                // than the rest, or the slider would settle on the way.
                while (slider->value() != position) {
                    const Qt::Key key = slider->value() > position ? Qt::Key_Left : Qt::Key_Right;
                    if (c.by == By::keys) {
                        QTest::keyClick(slider, key);
                    } else {
                        // Held down, the key repeats as the desktop repeats it.
                        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), slider->value() != 4);
                        // Sent as a bare event, because QTest::keyClick would add a release after
                        // every press and the key would not be held.
                        QApplication::sendEvent(slider, &press);
                    }
                    nothingYet();
                }
            }
            if (c.by == By::heldKey) {
                // Held past the rest, it is still moving.
                QTest::qWait(SettlingSlider::restMilliseconds + 200);
                nothingYet();
                // The only case with a held key moves to the left, so Left is the key to let go.
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
                QApplication::sendEvent(slider, &release);
            }
        }
        // Fewer than five kept means that the period deletes something. A month keeps 3, so the
        // question must name 5 - 3 = 2 clips.
        if (c.kept < 5) {
            // Settled on a period that deletes clips: asked first, with their number.
            ASSERT_TRUE(waitUntil([&] { return f.page->retentionAlert() != nullptr; }));
            EXPECT_EQ(f.page->retentionAlert()->informativeText(),
                      Localization::format("将删除 %@ 条超出期限的普通记录；固定、收藏和分组中的记录保留。此操作无法撤销。",
                                           qint64(5 - c.kept)));
            // The open question must not have applied the period already.
            nothingYet();
            f.page->retentionAlert()->findChild<QPushButton *>(QStringLiteral("confirmRetention"))->click();
        }
        ASSERT_TRUE(waitUntil([&] { return f.preferences.historyRetentionDays() == c.days; }));
        // Settled, and nothing more comes after the rest.
        QTest::qWait(SettlingSlider::restMilliseconds + 200);
        EXPECT_EQ(f.preferences.historyRetentionDays(), c.days);
        EXPECT_EQ(slider->value(), GeneralSettingsPage::retentionPosition(c.days));
        EXPECT_EQ(f.store.items().size(), c.kept);
    }
}

// A shorter period that deletes clips says how many and asks first, as the history limit
// does: two Left presses on the slider used to delete 31 of 150 clips without a word.
TEST(GeneralSettingsPageTest, AShorterRetentionThatDeletesClipsAsksFirst)
{
    // Escape and the cancel button are answers of their own here, since both have to leave
    // everything as it was.
    enum class Answer { cancel, escape, confirm };
    const struct Case {
        const char *what;
        // From position 4, one press leads to 3 (a year) and two lead to 2 (a month).
        int lefts;         // Left presses from "for ever"
        QList<bool> marks; // per clip of the old ones: pinned (protected) or not
        qint64 asked;      // the clips the question names; 0: no question
        Answer answer;
        qint64 days;       // stored in the end
        int kept;
    } cases[] = {
        {"two steps, cancelled", 2, {false, false, false}, 3, Answer::cancel, 0, 5},
        {"two steps, Escape", 2, {false, false, false}, 3, Answer::escape, 0, 5},
        {"two steps, confirmed", 2, {false, false, false}, 3, Answer::confirm, 30, 2},
        {"pinned old clips stay and are not counted", 2, {true, false, true}, 1, Answer::confirm, 30, 4},
        {"a step that deletes nothing asks nothing", 1, {true, true, true}, 0, Answer::confirm, 365, 5},
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture f;
        f.preferences.setHistoryRetentionDays(0);
        QList<ClipItem> clips{textClip(QStringLiteral("today")), textClip(QStringLiteral("last week"))};
        clips[1].createdAt = now.addDays(-7);
        for (int i = 0; i < c.marks.size(); ++i) {
            ClipItem old = textClip(QStringLiteral("old %1").arg(i));
            // More than 400 days is past both the month and the year used here, so only the pin
            // decides whether an old clip goes. With the marks true, false, true one clip is named
            // and deleted, and 4 of 5 stay.
            old.createdAt = now.addDays(-400 - i);
            old.pinned = c.marks[i];
            clips.append(old);
        }
        f.setHistory(clips);
        f.open();
        SettlingSlider *slider = f.page->retentionSlider();
        slider->setFocus();
        for (int i = 0; i < c.lefts; ++i)
            QTest::keyClick(slider, Qt::Key_Left);
        // With all old clips pinned nothing would be deleted, so the period is stored without a
        // question.
        if (c.asked == 0) {
            ASSERT_TRUE(waitUntil([&] { return f.preferences.historyRetentionDays() == c.days; }));
            EXPECT_EQ(f.page->retentionAlert(), nullptr);
        } else {
            ASSERT_TRUE(waitUntil([&] { return f.page->retentionAlert() != nullptr; }));
            QMessageBox *alert = f.page->retentionAlert();
            EXPECT_EQ(alert->text(), QStringLiteral("改为保留最近一个月？"));
            EXPECT_EQ(alert->informativeText(),
                      Localization::format("将删除 %@ 条超出期限的普通记录；固定、收藏和分组中的记录保留。此操作无法撤销。", c.asked));
            // Cancel is the default button, so pressing Enter without reading deletes nothing.
            EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("取消"));
            // Asked, nothing is gone yet.
            QCoreApplication::processEvents();
            EXPECT_EQ(f.store.items().size(), 5);
            EXPECT_EQ(f.preferences.historyRetentionDays(), 0);
            if (c.answer == Answer::confirm)
                alert->findChild<QPushButton *>(QStringLiteral("confirmRetention"))->click();
            else if (c.answer == Answer::escape)
                QTest::keyClick(alert, Qt::Key_Escape);
            else
                alert->defaultButton()->click();
            // The page drops its pointer once the question is answered. The local alert pointer
            // must not be used from here on.
            ASSERT_TRUE(waitUntil([&] { return f.page->retentionAlert() == nullptr; }));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(f.preferences.historyRetentionDays(), c.days);
        // After a cancel the stored period is still 0, so the slider has to be back at 4 although
        // the keys had moved it to 2.
        EXPECT_EQ(slider->value(), GeneralSettingsPage::retentionPosition(c.days));
        EXPECT_EQ(f.page->retentionSummary()->text(),
                  summary(historyRetentionFromDays(c.days).value_or(HistoryRetention::forever)));
        EXPECT_EQ(f.store.items().size(), c.kept);
    }
}

// A limit written into the file by hand is shown as it is, in its place among the
// three; choosing one of them replaces it, and it is no longer offered.
TEST(GeneralSettingsPageTest, TheHistoryLimitPickerOffersThreeLimitsAndShowsAnyOtherStoredOneToo)
{
    // A stored limit other than the three is put in by size: 75 comes between 50 and 100 at index
    // 1, 1 goes to the front and 1000 to the end.
    const struct Case {
        qint64 stored;
        QStringList entries;
        int shown;
    } cases[] = {
        {50, {QStringLiteral("50 条"), QStringLiteral("100 条"), QStringLiteral("200 条")}, 0},
        {100, {QStringLiteral("50 条"), QStringLiteral("100 条"), QStringLiteral("200 条")}, 1},
        {200, {QStringLiteral("50 条"), QStringLiteral("100 条"), QStringLiteral("200 条")}, 2},
        {75, {QStringLiteral("50 条"), QStringLiteral("75 条"), QStringLiteral("100 条"), QStringLiteral("200 条")}, 1},
        {1, {QStringLiteral("1 条"), QStringLiteral("50 条"), QStringLiteral("100 条"), QStringLiteral("200 条")}, 0},
        {1000, {QStringLiteral("50 条"), QStringLiteral("100 条"), QStringLiteral("200 条"), QStringLiteral("1000 条")}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        PageFixture f;
        f.preferences.setHistoryLimit(c.stored);
        f.open();
        QComboBox *picker = f.page->historyLimitPicker();
        QStringList entries;
        for (int i = 0; i < picker->count(); ++i)
            entries.append(picker->itemText(i));
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(picker->width(), 150);
        EXPECT_EQ(picker->currentIndex(), c.shown);
        EXPECT_EQ(picker->currentText(), Localization::format("%@ 条", c.stored));
        // The index is taken from the expected entries, which were just compared with the picker's
        // own. It differs from case to case: 2 with three entries or with 1000, but 3 with 75 or
        // 1.
        PageFixture::choose(picker, int(c.entries.indexOf(QStringLiteral("200 条"))));
        EXPECT_EQ(f.preferences.historyLimit(), 200);
        EXPECT_EQ(f.defaults.integer(QStringLiteral("historyLimit")), 200);
        // Back to three entries: a limit that is no longer stored is not offered again. This ends
        // the test if it fails.
        ASSERT_EQ(picker->count(), 3);
        EXPECT_EQ(picker->currentText(), QStringLiteral("200 条"));
    }
}

// The history limit applies what the user settles on, and a limit that deletes clips
// asks first with their number. Steps with the keys on the closed picker used to apply
// each entry passed: Up then Down from 200 with 150 clips read 200 again and had deleted 50.
TEST(GeneralSettingsPageTest, TheHistoryLimitAppliesTheSettledChoiceAndAsksBeforeItDeletes)
{
    // Keys step through the closed picker and settle after a rest; a choice in the open list is
    // final at once.
    enum class By { keys, list };
    enum class Answer { none, cancel, confirm };
    // The entries are 50, 100 and 200 from top to bottom, so Up lowers the limit. From 200 with
    // 150 clips, one Up leads to 100 and would delete 50, two lead to 50 and would delete 100.
    // With 40 clips the same step deletes nothing and is applied without a question.
    const struct Case {
        const char *what;
        qint64 stored;
        int clips;
        By by;
        QList<Qt::Key> keys; // the keys, or for the list the one entry chosen (Key_0 + index)
        qint64 asked;        // the clips the question names; 0: no question
        Answer answer;
        qint64 limit;        // stored in the end
        int kept;
    } cases[] = {
        {"Up and Down back to where it was", 200, 150, By::keys, {Qt::Key_Up, Qt::Key_Down}, 0, Answer::none, 200, 150},
        {"Home and End back to where it was", 200, 150, By::keys, {Qt::Key_Home, Qt::Key_End}, 0, Answer::none, 200, 150},
        {"Up, then cancelled", 200, 150, By::keys, {Qt::Key_Up}, 50, Answer::cancel, 200, 150},
        {"Up, then confirmed", 200, 150, By::keys, {Qt::Key_Up}, 50, Answer::confirm, 100, 100},
        {"Up twice, then confirmed", 200, 150, By::keys, {Qt::Key_Up, Qt::Key_Up}, 100, Answer::confirm, 50, 50},
        {"Up with room to spare: no question", 200, 40, By::keys, {Qt::Key_Up}, 0, Answer::none, 100, 40},
        {"Down, a higher limit: no question", 50, 50, By::keys, {Qt::Key_Down}, 0, Answer::none, 100, 50},
        {"50 chosen in the list, cancelled", 200, 150, By::list, {Qt::Key(Qt::Key_0 + 0)}, 100, Answer::cancel, 200, 150},
        {"100 chosen in the list, confirmed", 200, 150, By::list, {Qt::Key(Qt::Key_0 + 1)}, 50, Answer::confirm, 100, 100},
        {"200 chosen in the list", 100, 100, By::list, {Qt::Key(Qt::Key_0 + 2)}, 0, Answer::none, 200, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PageFixture f;
        f.preferences.setHistoryLimit(c.stored);
        QList<ClipItem> clips;
        for (int i = 0; i < c.clips; ++i)
            clips.append(textClip(QStringLiteral("clip %1").arg(i)));
        f.setHistory(clips);
        // All clips have to fit under the stored limit to begin with, or the counts below would
        // mean nothing.
        ASSERT_EQ(f.store.items().size(), c.clips);
        f.open();
        SettlingPicker *picker = f.page->historyLimitPicker();
        picker->setFocus();
        // Run after each key: neither the limit nor the clips may have changed, and no question
        // may be open, because the steps that follow can still lead back to the start. Events are
        // processed first so that anything due at once has its chance to show.
        const auto nothingYet = [&] {
            QCoreApplication::processEvents();
            EXPECT_EQ(f.preferences.historyLimit(), c.stored);
            EXPECT_EQ(f.store.items().size(), c.clips);
            EXPECT_EQ(f.page->historyLimitAlert(), nullptr);
        };
        if (c.by == By::keys) {
            for (Qt::Key key : c.keys) {
                QTest::keyClick(picker, key);
                nothingYet();
            }
        } else {
            // As a click in the open list reports it.
            const int index = c.keys.first() - Qt::Key_0;
            // The key field holds Key_0 plus an index here, so Key_0 + 1 gives index 1, the entry
            // for 100.
            picker->setCurrentIndex(index);
            Q_EMIT picker->activated(index);
        }
        if (c.asked > 0) {
            ASSERT_TRUE(waitUntil([&] { return f.page->historyLimitAlert() != nullptr; }));
            QMessageBox *alert = f.page->historyLimitAlert();
            EXPECT_EQ(alert->informativeText(),
                      Localization::format("将删除最早的 %@ 条普通记录；固定、收藏和分组中的记录保留。此操作无法撤销。", c.asked));
            // Asked, nothing is gone yet.
            EXPECT_EQ(f.store.items().size(), c.clips);
            EXPECT_EQ(f.preferences.historyLimit(), c.stored);
            if (c.answer == Answer::confirm)
                alert->findChild<QPushButton *>(QStringLiteral("confirmHistoryLimit"))->click();
            else
                QTest::keyClick(alert, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return f.page->historyLimitAlert() == nullptr; }));
        } else {
            // Settled after the rest, without a question.
            QTest::qWait(SettlingPicker::restMilliseconds + 200);
            EXPECT_EQ(f.page->historyLimitAlert(), nullptr);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(f.preferences.historyLimit(), c.limit);
        EXPECT_EQ(f.store.items().size(), c.kept);
        // After a cancel the picker has to show the stored limit again and not the entry the keys
        // had reached.
        EXPECT_EQ(picker->currentText(), Localization::format("%@ 条", c.limit));
    }
}

// Steps with the keys settle when the picker loses the keyboard, before the rest.
TEST(GeneralSettingsPageTest, TheHistoryLimitSettlesWhenThePickerLosesTheKeyboard)
{
    PageFixture f;
    f.preferences.setHistoryLimit(50);
    f.open();
    SettlingPicker *picker = f.page->historyLimitPicker();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    // Right after the key the old limit still stands; the rest is not over.
    EXPECT_EQ(f.preferences.historyLimit(), 50);
    // Moving the focus away settles the picker within this call, so the new limit is read without
    // waiting. Going from 50 to 100 raises the limit, so no question comes between.
    f.page->clearHistoryButton()->setFocus();
    EXPECT_EQ(f.preferences.historyLimit(), 100);
}

// While the handle is dragged the summary names the period under it; the period itself
// applies when the handle is let go.
TEST(GeneralSettingsPageTest, TheRetentionSummaryFollowsTheHandleWhileItIsDragged)
{
    PageFixture f;
    f.preferences.setHistoryRetentionDays(0);
    f.open();
    SettlingSlider *slider = f.page->retentionSlider();
    const int length = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    // The same reckoning as in the drag test above, with the slider's range of 0 to 4 written out.
    const auto at = [&](int position) {
        return QPoint(QStyle::sliderPositionFromValue(0, 4, position, slider->width() - length) + length / 2,
                      slider->height() / 2);
    };
    QTest::mousePress(slider, Qt::LeftButton, {}, at(4));
    // The handle jumps over positions and turns back, so the summary has to come from where it is
    // now and not from counting steps. The stored period stays 0 throughout.
    const struct Step {
        int position;
        const char *summary;
    } steps[] = {{3, "保留最近一年"}, {1, "保留最近一周"}, {0, "保留最近一天"}, {2, "保留最近一个月"}};
    for (const Step &step : steps) {
        QTest::mouseMove(slider, at(step.position));
        EXPECT_EQ(f.page->retentionSummary()->text(), QString::fromUtf8(step.summary));
        EXPECT_EQ(f.preferences.historyRetentionDays(), 0);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(2));
    // Letting go applies the period at once, so unlike after a key step there is nothing to wait
    // for.
    EXPECT_EQ(f.preferences.historyRetentionDays(), 30);
    EXPECT_EQ(f.page->retentionSummary()->text(), QStringLiteral("保留最近一个月"));
    // A key step shows its period at once and applies after the rest.
    slider->setFocus();
    // From 2 to 1, which is a week: the summary changes with the key, the preference only after
    // the rest.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(f.page->retentionSummary()->text(), QStringLiteral("保留最近一周"));
    EXPECT_EQ(f.preferences.historyRetentionDays(), 30);
    ASSERT_TRUE(waitUntil([&] { return f.preferences.historyRetentionDays() == 7; }));
}

// The theme and the recording toggle are checked in both directions, from the control to the
// preference and back. The click action is checked from the picker to the stored text.
TEST(GeneralSettingsPageTest, ThemeRecordingAndClickActionAreBoundToTheirPreferences)
{
    PageFixture f;
    f.open();
    auto *themes = f.control<ThemePicker>("themePicker");
    QTest::mouseClick(themes->button(AppTheme::dark), Qt::LeftButton);
    EXPECT_EQ(f.preferences.theme(), AppTheme::dark);
    f.preferences.setTheme(AppTheme::light);
    EXPECT_EQ(themes->selection(), AppTheme::light);

    auto *recording = f.control<QCheckBox>("recordingToggle");
    EXPECT_TRUE(recording->isChecked());
    recording->click();
    EXPECT_FALSE(f.preferences.recording());
    f.preferences.setRecording(true);
    EXPECT_TRUE(recording->isChecked());

    auto *click = f.control<QComboBox>("clickActionPicker");
    ASSERT_EQ(click->count(), 4);
    EXPECT_EQ(click->itemText(3), QStringLiteral("复制 + 预览"));
    EXPECT_EQ(click->currentText(), QStringLiteral("复制"));
    PageFixture::choose(click, 1);
    EXPECT_EQ(f.preferences.cardClickAction(), CardClickAction::preview);
    // Pins the text written for the choice, which is independent of the title shown in the picker.
    EXPECT_EQ(f.defaults.string(QStringLiteral("cardClickAction")), QStringLiteral("preview"));
}

TEST(GeneralSettingsPageTest, TheLoginToggleShowsTheRealStateAndTheReasonOfAFailure)
{
    PageFixture f;
    // The counter shows whether the page has tried to change the login item. Opening the page may
    // only read its state.
    f.open();
    // Showing the page changes nothing and asks nothing.
    EXPECT_EQ(f.loginItem.calls, 0);
    EXPECT_EQ(openAlert(QStringLiteral("restartAlert")), nullptr);
    QCheckBox *login = f.page->loginToggle();
    EXPECT_FALSE(login->isChecked());
    EXPECT_EQ(login->text(), QStringLiteral("登录时启动Vastel"));

    login->click();
    EXPECT_TRUE(f.loginItem.isEnabled());
    EXPECT_TRUE(login->isChecked());
    // isHidden() asks about the label alone, while isVisible() would also depend on the window
    // being shown.
    EXPECT_TRUE(f.page->loginError()->isHidden());

    f.loginItem.failure = QStringLiteral("无法删除自启动项：磁盘是只读的");
    // A click unticks the box by itself before the change is tried. When the change fails, the
    // page has to set the tick again from the real state. The failed attempt counts too, hence two
    // calls.
    login->click();
    EXPECT_EQ(f.loginItem.calls, 2);
    // Still on, as the desktop will start it; the reason in place, in orange.
    EXPECT_TRUE(login->isChecked());
    EXPECT_FALSE(f.page->loginError()->isHidden());
    EXPECT_EQ(f.page->loginError()->text(), QStringLiteral("无法删除自启动项：磁盘是只读的"));
    // Compared with the colour worked out from the page's own palette, so the check holds in a
    // light and a dark appearance.
    EXPECT_EQ(f.page->loginError()->palette().color(QPalette::WindowText),
              SystemColor::warningText(f.page->palette()));

    f.loginItem.failure.reset();
    // The next attempt succeeds, and it must also take away the reason left by the failed one.
    login->click();
    EXPECT_FALSE(login->isChecked());
    EXPECT_TRUE(f.page->loginError()->isHidden());
}

TEST(GeneralSettingsPageTest, DeletingTheHistoryAsksFirstAndThenRemovesPinnedClipsToo)
{
    PageFixture f;
    f.setHistory({textClip(QStringLiteral("a")), textClip(QStringLiteral("b")), textClip(QStringLiteral("c"))});
    // One clip is pinned because pinned clips outlive the limits but not this button.
    f.store.togglePin(f.store.items().first());
    f.open();
    f.page->clearHistoryButton()->click();
    // The question is open as soon as click() returns, with no wait in between.
    QMessageBox *alert = f.page->clearHistoryAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), QStringLiteral("删除所有剪贴板历史？"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("固定的记录也会删除。此操作无法撤销。"));
    // Not blocking: the page goes on while it asks. Cancel keeps every clip.
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == QStringLiteral("取消"))
            button->click();
    }
    EXPECT_TRUE(waitUntil([&] { return f.page->clearHistoryAlert() == nullptr; }));
    EXPECT_EQ(f.store.items().size(), 3);

    f.page->clearHistoryButton()->click();
    // Fetched anew, since the first question is gone after the cancel and its pointer is no longer
    // valid.
    alert = f.page->clearHistoryAlert();
    ASSERT_NE(alert, nullptr);
    alert->findChild<QPushButton *>(QStringLiteral("confirmClearHistory"))->click();
    // The store is empty as soon as the confirm button's click returns, the pinned clip included.
    EXPECT_TRUE(f.store.items().isEmpty());
    // The button says that it deletes, as other destructive buttons do.
    EXPECT_EQ(f.page->clearHistoryButton()->property("buttonRole").toString(), QStringLiteral("destructive"));
    EXPECT_EQ(f.page->clearHistoryButton()->palette().color(QPalette::ButtonText),
              SystemColor::destructive(f.page->palette()));
}

TEST(GeneralSettingsPageTest, WithSyncOnTheQuestionSaysTheOtherComputersLoseTheClipsToo)
{
    const struct Case {
        const char *language;
        bool syncOn;
        const char *informative;
    } cases[] = {
        {"zh-Hans", true, "固定的记录也会删除。同步已开启，其他电脑上的这些记录也会一并删除。此操作无法撤销。"},
        {"en", true, "Pinned clips are deleted too. Sync is on, so these clips are deleted on your other computers as well. "
                     "This cannot be undone."},
        {"zh-Hans", false, "固定的记录也会删除。此操作无法撤销。"},
        {"en", false, "Pinned clips are deleted too. This cannot be undone."},
    };
    for (const Case &c : cases) {
        // Installed before the fixture and the page are made, so that the whole page and its
        // question use the language of the case.
        Localization::install(QString::fromLatin1(c.language));
        PageFixture f;
        f.setHistory({textClip(QStringLiteral("a")), textClip(QStringLiteral("b"))});
        f.preferences.setICloudSync(c.syncOn);
        f.open();
        f.page->clearHistoryButton()->click();
        QMessageBox *alert = f.page->clearHistoryAlert();
        ASSERT_NE(alert, nullptr) << c.language;
        // Copied before the click, since the alert may be gone afterwards. The comparison comes
        // after the source language is back in place.
        const QString informative = alert->informativeText();
        alert->findChild<QPushButton *>(QStringLiteral("confirmClearHistory"))->click();
        Localization::install(Localization::sourceLanguage);
        EXPECT_EQ(informative, QString::fromUtf8(c.informative)) << c.language << c.syncOn;
        // The warning changes nothing of what the answer does.
        EXPECT_TRUE(f.store.items().isEmpty()) << c.language << c.syncOn;
    }
}

// Favourites and grouped clips outlive every limit; where there are any, the question says
// that clearing the history takes them too.
TEST(GeneralSettingsPageTest, WithFavouritesOrGroupsTheQuestionSaysTheyGoToo)
{
    // Either mark alone is enough for the longer wording, and the sentence about sync is added
    // independently of it. The third clip has no marks in any case.
    const struct Case {
        const char *marks;
        bool favourite;
        bool grouped;
        bool syncOn;
        const char *informative;
    } cases[] = {
        {"a favourite", true, false, false, "固定、收藏和分组中的记录也会删除。此操作无法撤销。"},
        {"a grouped clip", false, true, false, "固定、收藏和分组中的记录也会删除。此操作无法撤销。"},
        {"both, with sync", true, true, true,
         "固定、收藏和分组中的记录也会删除。同步已开启，其他电脑上的这些记录也会一并删除。此操作无法撤销。"},
        {"neither", false, false, false, "固定的记录也会删除。此操作无法撤销。"},
    };
    for (const Case &c : cases) {
        PageFixture f;
        ClipItem favourite = textClip(QStringLiteral("a"));
        if (c.favourite)
            favourite.setFavorite(true);
        ClipItem grouped = textClip(QStringLiteral("b"));
        // No group is made for this id: that the clip carries one is enough.
        if (c.grouped)
            grouped.setGroupID(QUuid::createUuid());
        f.setHistory({favourite, grouped, textClip(QStringLiteral("c"))});
        f.preferences.setICloudSync(c.syncOn);
        f.open();
        f.page->clearHistoryButton()->click();
        QMessageBox *alert = f.page->clearHistoryAlert();
        ASSERT_NE(alert, nullptr) << c.marks;
        EXPECT_EQ(alert->informativeText(), QString::fromUtf8(c.informative)) << c.marks;
        alert->findChild<QPushButton *>(QStringLiteral("confirmClearHistory"))->click();
        EXPECT_TRUE(f.store.items().isEmpty()) << c.marks;
    }
}

TEST(GeneralSettingsPageTest, ALanguageChangeOffersARelaunchThatQuitsOnlyWhenTheNewProgramStarted)
{
    PageFixture f;
    f.open();
    auto *languages = f.control<QComboBox>("languagePicker");
    ASSERT_EQ(languages->count(), 3);
    EXPECT_EQ(languages->itemText(0), QStringLiteral("跟随系统"));
    EXPECT_EQ(languages->itemText(1), QStringLiteral("简体中文"));
    EXPECT_EQ(languages->itemText(2), QStringLiteral("English"));

    // "稍后": the choice is kept for the next start, nothing else happens.
    bool answered = false;
    // Arranged before the choice is made, so that the answer is ready when the question opens.
    answerAlertWhenOpen(QStringLiteral("restartAlert"), QStringLiteral("稍后"), &answered);
    PageFixture::choose(languages, 2);
    EXPECT_EQ(f.preferences.language(), AppLanguage::english);
    // The choice is stored as a list of language codes, even for a single language.
    EXPECT_EQ(f.defaults.stringList(QStringLiteral("AppleLanguages")), QStringList{QStringLiteral("en")});
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(f.relaunches, 0);
    EXPECT_EQ(f.quitCalls, 0);

    // The same entry again asks nothing.
    PageFixture::choose(languages, 2);
    // choose() emits activated even though the index stays the same, so the page itself has to
    // notice that the language is unchanged. The events are processed to give a question the
    // chance to open.
    QCoreApplication::processEvents();
    EXPECT_EQ(openAlert(QStringLiteral("restartAlert")), nullptr);

    // "立即重启" whose new program cannot start: the reason is shown and this one runs on.
    f.relaunchFailure = QStringLiteral("找不到程序 /gone/vastel。");
    answered = false;
    bool acknowledged = false;
    answerAlertWhenOpen(QStringLiteral("restartAlert"), QStringLiteral("立即重启"), &answered);
    QString failureText;
    // The failure is reported in a second alert that opens only after the first is answered, so a
    // timer looks for it every 20 ms, keeps its text and closes it.
    auto *watch = new QTimer(f.page.get());
    QObject::connect(watch, &QTimer::timeout, [&] {
        if (QMessageBox *failed = openAlert(QStringLiteral("relaunchFailedAlert"))) {
            failureText = failed->text() + QLatin1Char('|') + failed->informativeText();
            failed->buttons().first()->click();
            acknowledged = true;
        }
    });
    watch->start(20);
    PageFixture::choose(languages, 1);
    ASSERT_TRUE(waitUntil([&] { return acknowledged; }));
    EXPECT_EQ(failureText, QStringLiteral("无法重新启动Vastel|找不到程序 /gone/vastel。 新的语言将在下次启动时使用。"));
    // The counter goes up for a failed attempt as well, so the one that succeeds below makes it
    // two.
    EXPECT_EQ(f.relaunches, 1);
    EXPECT_EQ(f.quitCalls, 0);
    // The timer belongs to the page, which is destroyed after the local variables its lambda
    // refers to. It has to stop before they go out of scope.
    watch->stop();

    // It started: this program quits for it.
    f.relaunchFailure.reset();
    answered = false;
    answerAlertWhenOpen(QStringLiteral("restartAlert"), QStringLiteral("立即重启"), &answered);
    PageFixture::choose(languages, 0);
    // Only a relaunch that worked leads to a quit: the count was still 0 after the failed one.
    ASSERT_TRUE(waitUntil([&] { return f.quitCalls == 1; }));
    EXPECT_EQ(f.relaunches, 2);
    EXPECT_EQ(f.preferences.language(), AppLanguage::system);
}

TEST(GeneralSettingsPageTest, TheObsidianRowOffersTheChooserUntilAVaultIsSet)
{
    PageFixture f;
    f.preferences.setObsidianFolder(QStringLiteral("Clips"));
    f.open();

    auto *choose = f.control<QPushButton>("chooseVaultButton");
    ASSERT_NE(choose, nullptr);
    choose->click();
    EXPECT_EQ(f.vaultChoices, 1);
    EXPECT_EQ(f.control<QLineEdit>("obsidianFolderField"), nullptr);

    const QString vault = TestEnvironment::home() + QStringLiteral("/Notes/Vault");
    // This test makes no folder at the path; the row goes by the preference alone.
    f.preferences.setObsidianVaultPath(vault);
    // The row changes its controls after the preference does, so the test waits for the new one.
    // The pointer to the chooser button must not be used after this, as that button is gone.
    ASSERT_TRUE(waitUntil([&] { return f.control<QLineEdit>("obsidianFolderField") != nullptr; }));
    EXPECT_EQ(f.control<QPushButton>("chooseVaultButton"), nullptr);
    // Written as paths are shown, the full path in the tooltip.
    EXPECT_EQ(f.control<QLabel>("vaultPath")->text(), QStringLiteral("~/Notes/Vault"));
    EXPECT_EQ(f.control<QLabel>("vaultPath")->toolTip(), vault);
    auto *folder = f.control<QLineEdit>("obsidianFolderField");
    EXPECT_EQ(folder->text(), QStringLiteral("Clips"));
    EXPECT_EQ(folder->width(), 160);
    // Selecting the text first makes the typed word replace "Clips" and not add to it.
    folder->selectAll();
    QTest::keyClicks(folder, QStringLiteral("Inbox"));
    // Neither Enter nor a change of focus came before this: what is typed is stored as it is
    // typed.
    EXPECT_EQ(f.preferences.obsidianFolder(), QStringLiteral("Inbox"));

    f.control<QPushButton>("removeVaultButton")->click();
    EXPECT_EQ(f.preferences.obsidianVaultPath(), QString());
    ASSERT_TRUE(waitUntil([&] { return f.control<QPushButton>("chooseVaultButton") != nullptr; }));
    // Removing the vault clears its path only. The folder name is kept for the next vault.
    EXPECT_EQ(f.preferences.obsidianFolder(), QStringLiteral("Inbox"));
}

} // namespace
