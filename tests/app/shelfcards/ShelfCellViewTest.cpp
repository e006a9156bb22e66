/*
 * Drives a real shelf view through synthetic mouse, leave and context menu events and checks the
 * result in the model, the pasteboard, the store and the shared shelf filter. The fixture keeps
 * one view over one set of services; a test loads clips, picks grid or list mode and then asks the
 * current page for cell rectangles to aim at. Geometry and relative times are also tested directly
 * through static functions, without events. The last test listens for paint events to show that a
 * card's age moves on by itself.
 */
#include "ShelfTestSupport.h"
#include "PlatformTestSupport.h"

#include "shelf/ShelfView.h"
#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ShelfGridView.h"
#include "shelfcards/ShelfItemsModel.h"
#include "shelfcards/ShelfListView.h"

#include <QDir>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ShelfCellViewTest : public ::testing::Test {
protected:
    // The two callbacks only record what the view asks for, so a test can count openings and
    // dismissals without a history window or a real shelf to hide. A call without an id is stored
    // as a null QUuid, which keeps it visible in the list. The size is set before showing because
    // later expectations, such as five grid columns, are worked out from a width of 1196.
    void SetUp() override
    {
        view.resize(1196, 560);
        view.openHistory = [this](const std::optional<QUuid> &id) { opened.append(id.value_or(QUuid())); };
        view.dismissAfterAction = [this] { ++dismissed; };
        view.show();
        view.setActive(true);
    }

    // "clip 1" ... newest first, then a picture, a group's clip and files.
    void fill(ShelfMode mode)
    {
        // The nine numbered clips take indexes 0 to 8, so the picture is at 9, the markdown at 10
        // and the files at 11, twelve clips in all. Tests rely on these positions.
        QList<ClipItem> clips = numberedClips(9);
        ClipItem picture = imageClip(pngBytes(Qt::darkCyan));
        picture.createdAt = QDateTime::currentDateTimeUtc().addSecs(-30);
        ClipItem markdown = textClip(QStringLiteral("# 周报\n\n- **下一步**：晾衣架网格"));
        markdown.createdAt = QDateTime::currentDateTimeUtc().addSecs(-40);
        ClipItem files = filesClip({QStringLiteral("/tmp/报告.docx"), QStringLiteral("/tmp/b.txt")});
        files.createdAt = QDateTime::currentDateTimeUtc().addSecs(-50);
        clips << picture << markdown << files;
        f.setHistory(clips);
        f.preferences.setShelfMode(mode);
        QCoreApplication::processEvents();
        // Waits until no thumbnail is still being decoded, so that a late picture cannot disturb
        // what the test looks at next. A failed ASSERT here leaves only this helper, and the
        // calling test carries on.
        ASSERT_TRUE(waitUntil([&] { return ClipThumbnailCache::shared().pending() == 0; }));
    }

    // Gives the page on show at the time of the call, so a pointer taken before a mode change
    // still names the old page. The casts are needed because the two branches of the conditional
    // have different types and must meet in their common base.
    ShelfCellView *cells() const
    {
        return view.page() == ShelfView::Page::grid ? static_cast<ShelfCellView *>(view.grid())
                                                    : static_cast<ShelfCellView *>(view.list());
    }
    ClipItem clip(int row) const { return view.model()->clip(row); }
    // Saves a picture of the view only when the environment variable names a folder; otherwise it
    // does nothing. It asserts nothing, so a failed save does not fail a test.
    void shoot(const QString &name)
    {
        const QByteArray dir = qgetenv("VASTEL_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            view.grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
        }
    }

    // Must stay above the view, which is built from its members: members are constructed in the
    // order of declaration and destroyed in reverse, so the view goes first.
    RouterFixture f;
    ShelfView view{f.shelfFilter, f.clipboard, f.shortcuts, f.preferences};
    // Ids handed to openHistory, in the order of the calls.
    QList<QUuid> opened;
    int dismissed = 0;
};

TEST(ShelfGridColumnsTest, ColumnsFollowTheWidthBetween196And240)
{
    // The numbers fit a gap of 14 between columns. Two columns need 2 * 196 + 14 = 406, so 405
    // still gives one, capped at 240. At 1196 five columns share 1196 - 4 * 14 = 1140, which is
    // 228 each; at 1400 six share 1330, which rounds down to 221. A width of 100 still gets one
    // column of the minimum 196.
    const struct {
        int width;
        int count;
        int column;
    } cases[] = {
        {100, 1, 196},  {196, 1, 196}, {405, 1, 240}, {406, 2, 196},
        {494, 2, 240},  {1168, 5, 222}, {1196, 5, 228}, {1400, 6, 221},
    };
    for (const auto &c : cases) {
        const ShelfGridView::Columns columns = ShelfGridView::columns(c.width);
        EXPECT_EQ(columns.count, c.count) << c.width;
        EXPECT_EQ(columns.width, c.column) << c.width;
    }
}

TEST_F(ShelfCellViewTest, GridAndListShowEveryClipLazilyAndSwitchWithTheMode)
{
    fill(ShelfMode::grid);
    EXPECT_EQ(view.page(), ShelfView::Page::grid);
    EXPECT_EQ(view.model()->rowCount(), 12);
    // Five columns across 1196 less the padding; the second row starts below the first.
    const QRect first = view.grid()->cellRect(0);
    // A cell is the card plus the 14 of the gap, so cells tile the grid without space between
    // them. That is why the checks below expect neighbours to touch.
    EXPECT_EQ(first.size(), QSize(ShelfGridView::columns(view.grid()->viewport()->width() - 14).width + 14, 190));
    // With five columns, index 5 is the first cell of the second row. QRect::bottom() and right()
    // name the last pixel inside the rectangle, hence the + 1.
    EXPECT_EQ(view.grid()->cellRect(5).top(), first.bottom() + 1);
    EXPECT_EQ(view.grid()->cellRect(1).left(), first.right() + 1);
    shoot(QStringLiteral("shelf-grid-light"));

    f.preferences.setShelfMode(ShelfMode::list);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.page(), ShelfView::Page::list);
    const QRect row0 = view.list()->cellRect(0);
    EXPECT_EQ(row0.height(), ShelfListView::rowHeight);
    // Unlike grid cells, list rows leave the spacing outside their rectangles. The - 1 makes up
    // for bottom() being the last pixel inside the row.
    EXPECT_EQ(view.list()->cellRect(1).top() - row0.bottom() - 1, ShelfListView::rowSpacing);
    // The row has to fill the view but for its margins: at least 1196 - 24 - 24 - 2 = 1146.
    EXPECT_GE(row0.width(), 1196 - 2 * 12 - 2 * 12 - 2);
    shoot(QStringLiteral("shelf-list-light"));
}

TEST_F(ShelfCellViewTest, ClicksFollowTheCardClickPreferenceAndButtonsActOnTheirClip)
{
    // Both passes share the fixture, so the counters are put back at the end of each one.
    for (ShelfMode mode : {ShelfMode::grid, ShelfMode::list}) {
        fill(mode);
        ShelfCellView *v = cells();
        // A quarter of the way in from the cell's left edge. The point has to hit the card itself
        // and none of its buttons, or the card click preference would not be what decides.
        const QPoint middle = v->cellRect(1).center() - QPoint(v->cellRect(1).width() / 4, 0);
        // Copy: the clip goes to the clipboard and the shelf is dismissed.
        f.preferences.setCardClickAction(CardClickAction::copy);
        // Counted relative to the start, since the pasteboard keeps its writes from the earlier
        // pass.
        const qsizetype writes = f.pasteboard.writes().size();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, middle);
        ASSERT_EQ(f.pasteboard.writes().size(), writes + 1);
        EXPECT_EQ(f.pasteboard.writes().last().text, clip(1).text);
        EXPECT_EQ(dismissed, 1);
        // Preview: the history window on that clip; none: nothing at all.
        f.preferences.setCardClickAction(CardClickAction::preview);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, middle);
        EXPECT_EQ(opened, QList<QUuid>{clip(1).id});
        f.preferences.setCardClickAction(CardClickAction::none);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, middle);
        // Still the one opening from the preview click, so the click under none added nothing. The
        // write count below likewise shows that neither preview nor none copied.
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(f.pasteboard.writes().size(), writes + 1);

        // The star and the Word button of the first cell.
        const QRect cell = v->cellRect(0);
        const QRectF star = mode == ShelfMode::grid ? ShelfGridView::favoriteRect(cell) : ShelfListView::favoriteRect(cell);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, star.center().toPoint());
        // With nothing pinned, row 0 shows the store's first item, so the star must change that
        // one. The wait allows for a change that does not arrive within the click itself.
        ASSERT_TRUE(waitUntil([&] { return f.store.items().first().favorite() == true; }));
        const QRectF word = mode == ShelfMode::grid ? ShelfGridView::wordRect(cell) : ShelfListView::wordRect(cell, false);
        ShelfCellView::Part part = ShelfCellView::Part::none;
        // Only hit testing is checked here: rowAt reports the part under the point through its
        // second argument, and nothing is clicked.
        v->rowAt(word.center().toPoint(), &part);
        EXPECT_EQ(part, ShelfCellView::Part::word);
        // A picture has no Word button.
        const int picture = int(*view.model()->row(f.store.items()[9].id));
        // The row was looked up by the clip's id, so the test does not assume that store order and
        // shelf order agree.
        const QRect pictureCell = v->cellRect(picture);
        v->rowAt((mode == ShelfMode::grid ? ShelfGridView::wordRect(pictureCell)
                                          : ShelfListView::wordRect(pictureCell, false)).center().toPoint(), &part);
        // The variable still held word from the check above, so rowAt must write the part for a
        // plain cell as well.
        EXPECT_EQ(part, ShelfCellView::Part::cell);
        // Without this the list pass would fail, as it expects exactly one dismissal and one
        // opening of its own.
        dismissed = 0;
        opened.clear();
        f.preferences.setCardClickAction(CardClickAction::copy);
    }
    // The list's pin button pins the clip, which then leads the list.
    const QUuid third = clip(2).id;
    // The loop ended in list mode, so the list is the page on show. The id was taken beforehand
    // because pinning changes which clip row 2 holds.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                      ShelfListView::pinRect(view.list()->cellRect(2)).center().toPoint());
    // The row count is tested first so that clip(0) is not read from an empty model while the list
    // is being refreshed.
    ASSERT_TRUE(waitUntil([&] { return view.model()->rowCount() > 0 && clip(0).id == third; }));
    EXPECT_TRUE(clip(0).pinned);
}

TEST_F(ShelfCellViewTest, HoverFollowsThePointerAndTheMenuOpensOnTheCell)
{
    fill(ShelfMode::grid);
    // The action's text carries both arguments, the clip's text and a sign for the place, so the
    // single comparison with "clip 3+" below checks both.
    view.fillItemMenu = [](QMenu *menu, const ClipItem &item, ShelfItemMenu::Place place) {
        menu->addAction(item.text.value_or(QString()) + (place == ShelfItemMenu::Place::cell ? u'+' : u'-'));
    };
    ShelfGridView *grid = view.grid();
    QTest::mouseMove(grid->viewport(), grid->cellRect(0).center());
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), clip(0).id);
    QTest::mouseMove(grid->viewport(), grid->cellRect(1).center());
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), clip(1).id);
    // Another view set the hovered clip meanwhile: leaving does not clear it.
    f.shelfFilter.setShelfHoveredID(clip(4).id);
    // Sent straight to the viewport, which handles it before sendEvent returns, so the result can
    // be read at once.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(grid->viewport(), &leave);
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), clip(4).id);
    // The shelf hid meanwhile (which forgets the hovered clip) and shows again under the
    // same cell: a move of a pixel on it names it again.
    QTest::mouseMove(grid->viewport(), grid->cellRect(1).center() + QPoint(2, 2));
    ASSERT_EQ(f.shelfFilter.shelfHoveredID(), clip(1).id);
    // Stands in for the shelf hiding. The pointer has not left cell 1, so a view that only
    // reported a change of row would stay silent on the next move.
    f.shelfFilter.setShelfHoveredID(std::nullopt);
    QTest::mouseMove(grid->viewport(), grid->cellRect(1).center() + QPoint(3, 2));
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), clip(1).id);

    QContextMenuEvent event(QContextMenuEvent::Mouse, grid->cellRect(2).center(),
                            grid->viewport()->mapToGlobal(grid->cellRect(2).center()));
    QCoreApplication::sendEvent(grid->viewport(), &event);
    // The menu is found by its object name among the view's children, so both the name and the
    // parent matter.
    QMenu *menu = view.findChild<QMenu *>(QStringLiteral("shelfItemMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("clip 3+"));
    menu->close();
}

TEST_F(ShelfCellViewTest, RelativeTimesReadNaturally)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(ShelfCellView::relativeTime(now.addSecs(-5), now), QStringLiteral("刚刚"));
    // A creation time slightly ahead of the clock reads as just now, not as a negative age.
    EXPECT_EQ(ShelfCellView::relativeTime(now.addSecs(5), now), QStringLiteral("刚刚"));
    // Only whole units count: 125 seconds are two minutes and five seconds, shown as two minutes.
    EXPECT_EQ(ShelfCellView::relativeTime(now.addSecs(-125), now), QStringLiteral("2 分钟前"));
    EXPECT_EQ(ShelfCellView::relativeTime(now.addSecs(-3 * 3600), now), QStringLiteral("3 小时前"));
    EXPECT_EQ(ShelfCellView::relativeTime(now.addDays(-4), now), QStringLiteral("4 天前"));
}

TEST_F(ShelfCellViewTest, RelativeTimesTurnExactlyWhenTheirTextDoes)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Ages in milliseconds: ahead of the clock, fresh, on and around each turn.
    const qint64 ages[] = {-90'000, -5'000, 0, 5'000, 59'999, 60'000, 125'000, 3'599'999, 3'600'000,
                           3 * 3'600'000 + 10'000, 86'399'999, 86'400'000, 4 * 86'400'000 + 1'000};
    // Each age is checked from both sides: one millisecond before the announced turn the text must
    // be unchanged, and at the turn it must differ. For 125,000 ms, shown as two minutes, a change
    // at 180,000 means a turn of 55,000. A turn that is too early fails the second check, one that
    // is too late the first.
    for (qint64 age : ages) {
        const QDateTime created = now.addMSecs(-age);
        const qint64 turn = ShelfCellView::relativeTimeChangesIn(created, now);
        ASSERT_GT(turn, 0) << age;
        const QString shown = ShelfCellView::relativeTime(created, now);
        EXPECT_EQ(ShelfCellView::relativeTime(created, now.addMSecs(turn - 1)), shown) << age;
        EXPECT_NE(ShelfCellView::relativeTime(created, now.addMSecs(turn)), shown) << age;
    }
}

// Counts the redraws a widget receives.
class PaintCounter : public QObject {
public:
    using QObject::QObject;
    int paints = 0;

protected:
    // Passes the event on through the base class, which returns false, so the watched widget still
    // paints. It has to be installed on the viewport, since that is where a scroll area's contents
    // are painted.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(ShelfCellViewTest, CardTimesMoveOnWhileTheShelfStaysOpen)
{
    for (ShelfMode mode : {ShelfMode::grid, ShelfMode::list}) {
        ClipItem clip = textClip(QStringLiteral("almost a minute old"));
        // One second short of a minute, so the text is due to change about a second from now.
        clip.createdAt = QDateTime::currentDateTimeUtc().addMSecs(-59'000);
        f.setHistory({clip});
        f.preferences.setShelfMode(mode);
        ShelfCellView *v = cells();
        ASSERT_TRUE(waitUntil([&] { return v->isVisible() && v->model()->rowCount() == 1; }));
        PaintCounter counter;
        // Lets the paints caused by showing the page and loading the clip go by uncounted.
        // Together with the setup it must fit in the one second left, or the turn would pass
        // before counting starts.
        QTest::qWait(200);
        v->viewport()->installEventFilter(&counter);
        // Nothing else asks for a redraw: the card's "刚刚" turns to "1 分钟前" by itself.
        EXPECT_TRUE(waitUntil([&] { return counter.paints > 0; }, 3000)) << int(mode);
        const int turned = counter.paints;
        // And then waits for the next turn rather than redrawing all the time.
        QTest::qWait(1500);
        // The next change is a minute away, so any paint in these 1.5 seconds would come from a
        // timer that runs too often.
        EXPECT_EQ(counter.paints, turned) << int(mode);
        v->viewport()->removeEventFilter(&counter);
    }
}

} // namespace
