#include "views/FlowLayout.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {
// A child that wants exactly its given size.
class Box final : public QWidget {
public:
    Box(int width, int height) : m_size(width, height) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

QList<QPoint> positions(const QList<Box *> &boxes)
{
    QList<QPoint> out;
    for (const Box *box : boxes)
        out.append(box->pos());
    return out;
}
} // namespace

TEST(FlowLayoutTest, ArrangesRowsByTheWidthLimit)
{
    const int unbounded = std::numeric_limits<int>::max();
    struct Case {
        const char *what;
        int limit;
        int spacing;
        QList<QSize> sizes;
        QList<QPoint> origins;
        QSize size;
    } cases[] = {
        {"no children", 100, 8, {}, {}, QSize(0, 0)},
        {"one child is its own size whatever the limit", 10, 8, {QSize(40, 20)}, {QPoint(0, 0)}, QSize(40, 20)},
        {"the worked example", 100, 8, {QSize(40, 20), QSize(40, 20), QSize(30, 20)},
         {QPoint(0, 0), QPoint(48, 0), QPoint(0, 28)}, QSize(88, 48)},
        // 40 + 8 + 52 = 100: a right edge exactly on the limit stays on the row.
        {"ending exactly on the limit", 100, 8, {QSize(40, 20), QSize(52, 10)}, {QPoint(0, 0), QPoint(48, 0)},
         QSize(100, 20)},
        {"width 0 puts each child on its own row", 0, 6, {QSize(30, 10), QSize(50, 12), QSize(20, 8)},
         {QPoint(0, 0), QPoint(0, 16), QPoint(0, 34)}, QSize(50, 42)},
        {"an unbounded width keeps one row", unbounded, 6, {QSize(300, 10), QSize(500, 30), QSize(200, 8)},
         {QPoint(0, 0), QPoint(306, 0), QPoint(812, 0)}, QSize(1012, 30)},
        // Rows are top-aligned; the next row starts below the tallest of the row.
        {"rows start below their tallest child", 70, 4, {QSize(30, 10), QSize(30, 25), QSize(30, 10)},
         {QPoint(0, 0), QPoint(34, 0), QPoint(0, 29)}, QSize(64, 39)},
        // Wider than the limit: alone on its row, and the reported width exceeds the limit.
        {"a child wider than the limit", 100, 8, {QSize(30, 10), QSize(150, 10), QSize(30, 10)},
         {QPoint(0, 0), QPoint(0, 18), QPoint(0, 36)}, QSize(150, 46)},
    };
    for (const Case &c : cases) {
        const FlowLayout::Arrangement arrangement = FlowLayout::arrange(c.limit, c.sizes, c.spacing);
        EXPECT_EQ(arrangement.origins, c.origins) << c.what;
        EXPECT_EQ(arrangement.size, c.size) << c.what;
    }
}

TEST(FlowLayoutTest, PlacesWidgetsAtTheirNaturalSizeWithinTheGivenWidth)
{
    QWidget host;
    auto *layout = new FlowLayout(8, &host);
    const QList<Box *> boxes = {new Box(40, 20), new Box(40, 20), new Box(30, 20)};
    for (Box *box : boxes)
        layout->addWidget(box);

    // Asked without a width, it wraps at 400: all three fit on one row.
    EXPECT_EQ(layout->sizeHint(), QSize(126, 20));
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->heightForWidth(100), 48);
    EXPECT_EQ(layout->minimumSize().width(), 40);

    layout->setGeometry(QRect(5, 7, 100, 300));
    EXPECT_EQ(positions(boxes), (QList<QPoint>{QPoint(5, 7), QPoint(53, 7), QPoint(5, 35)}));
    for (const Box *box : boxes)
        EXPECT_EQ(box->size(), box->sizeHint());

    // Hidden widgets take no place; the rest close up.
    boxes.at(1)->hide();
    layout->setGeometry(QRect(0, 0, 100, 300));
    EXPECT_EQ(boxes.at(2)->pos(), QPoint(48, 0));
    EXPECT_EQ(layout->heightForWidth(100), 20);
}

TEST(FlowLayoutTest, AScrollAreaGivesItTheHeightItsRowsNeed)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *flow = new FlowLayout(6);
    for (int i = 0; i < 30; ++i)
        flow->addWidget(new Box(50, 20));
    column->addLayout(flow);
    column->addStretch(1);
    area.setWidget(content);
    area.resize(200, 100);
    area.show();
    const int inner = area.viewport()->width();
    // Rows of as many 56-wide places as the viewport holds, each 26 high.
    const int perRow = (inner + 6) / 56;
    const int rows = (30 + perRow - 1) / perRow;
    EXPECT_EQ(content->height(), rows * 26 - 6);
    EXPECT_LE(content->width(), inner);
}
