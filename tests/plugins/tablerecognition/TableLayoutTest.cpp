// The layout steps on small drawn masks, where each fault shows alone: the columns a table
// without lines takes from its text, and the edges of tinted bands that bound its rows.
#include "FalseLines.h"
#include "StrayText.h"
#include "TableGrid.h"
#include "TextGround.h"
#include "TextColumns.h"
#include "TextLayout.h"
#include "TextLines.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// Text ink of a table without lines: each word a block of ink `height` tall, in rows
// `pitch` apart from y 10, each row's words as { x, width }.
cv::Mat wordBlocks(const std::vector<std::vector<std::pair<int, int>>> &rows, int height, int pitch, int width)
{
    cv::Mat ink = cv::Mat::zeros(20 + int(rows.size()) * pitch, width, CV_8U);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const auto &[x, w] : rows[r])
            ink(cv::Rect(x, 10 + int(r) * pitch, w, height)).setTo(255);
    }
    return ink;
}

struct LayoutShape {
    int rows = 0;
    int columns = 0;
    int merged = 0; // cells over more than one column
    bool operator==(const LayoutShape &) const = default;
};

void PrintTo(const LayoutShape &shape, std::ostream *os)
{
    *os << shape.rows << "x" << shape.columns << ", " << shape.merged << " merged";
}

LayoutShape layoutShapeOf(const std::optional<TableGrid> &grid)
{
    if (!grid)
        return {};
    LayoutShape shape{grid->rowCount, grid->columnCount, 0};
    for (const TableGrid::Cell &cell : grid->cells)
        shape.merged += cell.columns.count() > 1 ? 1 : 0;
    return shape;
}

// Ruling lines drawn on a mask of `size`: rules across as { y, from, to }, lines down as
// { x, from, to }.
RulingLines drawnLines(cv::Size size, const std::vector<std::array<int, 3>> &across, const std::vector<std::array<int, 3>> &down)
{
    RulingLines lines;
    lines.horizontal = cv::Mat::zeros(size, CV_8U);
    lines.vertical = cv::Mat::zeros(size, CV_8U);
    for (const auto &[y, from, to] : across) {
        lines.horizontalSegments.push_back({y, from, to, 1});
        lines.horizontal.row(y).colRange(from, to + 1).setTo(255);
    }
    for (const auto &[x, from, to] : down) {
        lines.verticalSegments.push_back({x, from, to, 1});
        lines.vertical.col(x).rowRange(from, to + 1).setTo(255);
    }
    return lines;
}

// The rows at which `edges` marks column `x`.
std::vector<int> edgeRowsAt(const cv::Mat &edges, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < edges.rows; ++y) {
        if (edges.at<uchar>(y, x))
            rows.push_back(y);
    }
    return rows;
}

// A header row over one body row, `columns` cells 100 pixels wide from x 0, letters 12
// pixels tall: each heading a word 30 wide `wordAt` pixels into its cell, each body cell a
// word 40 wide 2 pixels in.
TableGrid headingsOverARow(cv::Mat &ink, int columns, int wordAt)
{
    TableGrid grid;
    grid.rowCount = 2;
    grid.columnCount = columns;
    for (int col = 0; col < columns; ++col) {
        grid.cells.push_back({{0, 0}, {col, col}, cv::Rect(col * 100, 5, 98, 26)});
        ink(cv::Rect(col * 100 + wordAt, 12, 30, 12)).setTo(255);
    }
    for (int col = 0; col < columns; ++col) {
        grid.cells.push_back({{1, 1}, {col, col}, cv::Rect(col * 100, 35, 98, 26)});
        ink(cv::Rect(col * 100 + 2, 42, 40, 12)).setTo(255);
    }
    return grid;
}

} // namespace

TEST(TextLayout, PlacesTheColumnsOfATableWithoutLinesWhereEveryRowLeavesThemFree)
{
    // Three columns of short figures (x 20, 200, 380), 12 px letters, rows 30 px apart.
    const std::vector<std::pair<int, int>> figures = {{20, 50}, {200, 40}, {380, 45}};
    const std::vector<std::vector<std::pair<int, int>>> body(4, figures);
    const auto table = [&](std::vector<std::pair<int, int>> header) {
        std::vector<std::vector<std::pair<int, int>>> rows = {std::move(header)};
        rows.insert(rows.end(), body.begin(), body.end());
        return rows;
    };
    const struct Case {
        const char *what;
        std::vector<std::vector<std::pair<int, int>>> rows;
        LayoutShape want;
        std::optional<cv::Point> speck = std::nullopt;
    } cases[] = {
        {"short headers", table({{20, 30}, {200, 30}, {380, 30}}), {5, 3, 0}},
        // "Area (km²)" over short numbers: past the middle of the gap the body leaves, yet
        // clear of the next column's header.
        {"a header reaching past the gap's middle", table({{20, 30}, {200, 130}, {380, 50}}), {5, 3, 0}},
        {"a header reaching back past it", table({{20, 30}, {150, 90}, {380, 30}}), {5, 3, 0}},
        // A title over two columns, across the whole gap: one cell over both.
        {"a header over two columns", table({{20, 30}, {190, 240}}), {5, 3, 1}},
        // Two long headings nearer each other than a word's letters: a blank of three pixels
        // where the body's first two columns part is two headings.
        {"two headings set close", table({{20, 131}, {154, 92}, {380, 30}}), {5, 3, 0}},
        // A heading reaching into the gap with its sort chevrons after it, where the gap's
        // middle is: the chevrons end the heading, and the boundary moves past them.
        {"sort chevrons after a heading", table({{20, 95}, {130, 9}, {200, 30}, {380, 30}}), {5, 3, 0}},
        // A spreadsheet's print without lines down: each heading at its cell's left, where
        // the column before ends its right-aligned figures, stands in a gap of the body.
        // One heading to each column, in order, is no heading over two.
        {"headings set in the body's gaps", table({{20, 30}, {100, 40}, {260, 40}}), {5, 3, 0}},
        // A name over two columns stays one cell, whatever gaps its letters leave.
        {"a name over two columns with a gap inside", table({{20, 30}, {188, 10}, {200, 190}}), {5, 3, 1}},
        // A lone speck at the top (a compressed picture's ringing at a band's corner) is no
        // row, and no column.
        {"a speck above it", table({{20, 30}, {200, 30}, {380, 30}}), {5, 3, 0}, cv::Point(120, 1)},
    };
    for (const Case &c : cases) {
        cv::Mat ink = wordBlocks(c.rows, 12, 30, 480);
        if (c.speck)
            ink.at<uchar>(*c.speck) = 255;
        const std::optional<TableGrid> grid = TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12);
        EXPECT_EQ(layoutShapeOf(grid), c.want) << c.what;
    }
}

TEST(TextLayout, PartsTheColumnsAtAListViewsHeaderSectionsWhereTheBodyLeavesThemBlank)
{
    // A list view's sizes set right (ending at x 250) beside its users set left (from 253):
    // three pixels apart, closer than a space, so each row's size and user run into one
    // phrase. The header's section line between them parts the two columns; one through the
    // body's text parts nothing, and one in a gap a boundary was found in adds no column.
    const std::vector<std::vector<std::pair<int, int>>> rows = {
        {{20, 40}, {215, 35}, {253, 35}, {380, 40}},
        {{20, 60}, {210, 40}, {253, 20}, {380, 60}},
        {{20, 50}, {225, 25}, {253, 55}, {380, 60}},
        {{20, 70}, {200, 50}, {253, 30}, {380, 60}},
        {{20, 45}, {220, 30}, {253, 45}, {380, 60}},
    };
    const cv::Mat ink = wordBlocks(rows, 12, 30, 480);
    const struct Case {
        const char *what;
        std::vector<int> sections;
        LayoutShape want;
    } cases[] = {
        {"no sections", {}, {5, 3, 0}},
        {"a section between the size and the user", {251}, {5, 4, 0}},
        {"a section through the sizes", {240}, {5, 3, 0}},
        {"every section, one in a found gap", {150, 251, 350}, {5, 4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TableGrid> grid = TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12, c.sections);
        EXPECT_EQ(layoutShapeOf(grid), c.want);
        if (grid && c.want.columns == 4) {
            // Every size in the second column, every user in the third.
            for (const TableGrid::Cell &cell : grid->cells) {
                const int middle = cell.box.x + cell.box.width / 2;
                if (middle > 200 && middle < 340) {
                    EXPECT_EQ(cell.columns.lower, middle < 251 ? 1 : 2) << middle;
                }
            }
        }
    }
}

TEST(TextLayout, DropsABoundaryBesideAHeadersSectionLineWithNoPhraseBetween)
{
    // Names under a header whose sections part at x 180 and 280 (letters 12 pixels tall),
    // figures in the next two columns. One name runs on from 20 to 170, over the blank the
    // others leave after theirs, where the text's gaps gave a boundary (at 85): no phrase
    // stands wholly between it and the section line, and the two bound no column.
    const std::vector<std::pair<int, int>> heading{{20, 40}, {190, 50}, {290, 40}};
    const std::vector<std::pair<int, int>> row{{20, 60}, {190, 60}, {290, 60}};
    const std::vector<std::pair<int, int>> longName{{20, 150}, {190, 60}, {290, 60}};
    const std::vector<std::pair<int, int>> shortWord{{20, 60}, {100, 40}, {190, 60}, {290, 60}};
    const struct Case {
        const char *what;
        std::vector<std::vector<std::pair<int, int>>> rows;
        std::vector<int> boundaries, want;
    } cases[] = {
        {"a long name", {heading, row, longName, row, row}, {85, 180, 280}, {180, 280}},
        // An amount run on back towards the section before it: the same on the other side.
        {"a wide amount", {heading, row, {{20, 60}, {190, 60}, {200, 130}}, row}, {180, 280, 300}, {180, 280}},
        // A word standing in the blank alone is a column's.
        {"a word of its own between", {heading, row, longName, shortWord, row}, {85, 180, 280}, {85, 180, 280}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat ink = wordBlocks(c.rows, 12, 30, 400);
        const std::optional<TextLines::Rows> rows = TextLines::rows(TextLines::phrases(ink, TextLines::bands(ink, 12), 12));
        ASSERT_TRUE(rows);
        std::vector<int> boundaries = c.boundaries;
        TextLayout::dropBesideSections(*rows, boundaries, {180, 280});
        EXPECT_EQ(boundaries, c.want);
    }
}

TEST(TextLayout, PartsAColumnSetRightFromOneSetLeftASpaceAfterIt)
{
    // Numbers set right to x 250 and names set left from 255, a blank of four pixels (a
    // space at 12 px letters) between them in every row, so each row's number and name run
    // into one phrase; the headings end and start there too. Where the sides line up so
    // inside one column (a date and a time in figures all as wide, an amount and its unit
    // repeated), or no heading does, nothing is parted.
    using Row = std::vector<std::pair<int, int>>;
    const auto rowsOf = [](const Row &header, const std::vector<Row> &left, const std::vector<Row> &right) {
        std::vector<Row> rows{header};
        for (size_t r = 0; r < left.size(); ++r) {
            Row row{{20, 50}};
            row.insert(row.end(), left[r].begin(), left[r].end());
            row.insert(row.end(), right[r].begin(), right[r].end());
            row.push_back({380, 60});
            rows.push_back(row);
        }
        return rows;
    };
    const Row headings{{20, 40}, {220, 30}, {255, 40}, {380, 40}};
    const std::vector<Row> numbers{{{210, 40}}, {{225, 25}}, {{200, 50}}, {{218, 32}}};
    const std::vector<Row> names{{{255, 35}}, {{255, 60}}, {{255, 20}}, {{255, 45}}};
    // As wide in every row, but not the same ink: a gap of a pixel at another place.
    const std::vector<Row> dates{{{210, 20}, {231, 19}}, {{210, 12}, {223, 27}}, {{210, 30}, {241, 9}}, {{210, 5}, {216, 34}}};
    const std::vector<Row> times{{{255, 14}, {270, 15}}, {{255, 9}, {265, 20}}, {{255, 20}, {276, 9}}, {{255, 4}, {260, 25}}};
    const std::vector<Row> units(4, Row{{255, 30}});
    const struct Case {
        const char *what;
        std::vector<Row> rows;
        LayoutShape want;
    } cases[] = {
        {"numbers set right beside names set left", rowsOf(headings, numbers, names), {5, 4, 0}},
        {"no heading ends or starts there", rowsOf({{20, 40}, {200, 30}, {380, 40}}, numbers, names), {5, 3, 0}},
        {"dates and times all as wide", rowsOf(headings, dates, times), {5, 3, 0}},
        {"amounts and their unit", rowsOf(headings, numbers, units), {5, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat ink = wordBlocks(c.rows, 12, 30, 480);
        EXPECT_EQ(layoutShapeOf(TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12)), c.want);
    }
}

TEST(TextLayout, TakesNoBarBesideTheRowsForText)
{
    // Five rows of three columns, 12 px letters. A scrollbar's thumb down beside them, or
    // the pieces of a window's edge at the area's side between the rows, would join the
    // rows into one line or make a column of their own; thin marks as tall as a letter in
    // a column of their own ("1", "|") are text.
    const std::vector<std::vector<std::pair<int, int>>> rows(5, {{20, 50}, {200, 40}, {380, 45}});
    const struct Case {
        const char *what;
        std::vector<cv::Rect> more;
        LayoutShape want;
        std::vector<cv::Rect> frames = {};
    } cases[] = {
        {"a thumb beside the rows", {{460, 12, 8, 130}}, {5, 3, 0}},
        {"a thin bar down two rows", {{460, 18, 3, 30}, {460, 78, 3, 30}}, {5, 3, 0}},
        {"an edge's pieces between the rows", {{0, 32, 2, 14}, {0, 62, 2, 14}, {478, 92, 2, 14}}, {5, 3, 0}},
        // A toolbar's empty button frame under the rows, where a first cell would stand.
        {"an empty button frame", {}, {5, 3, 0}, {{20, 146, 26, 23}}},
        {"thin marks in a column of their own", {{300, 10, 2, 12}, {300, 40, 2, 12}, {300, 70, 2, 12}, {300, 100, 2, 12}, {300, 130, 2, 12}},
         {5, 4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = wordBlocks(rows, 12, 30, 480);
        for (const cv::Rect &r : c.more)
            ink(r).setTo(255);
        for (const cv::Rect &r : c.frames)
            cv::rectangle(ink, r, 255, 2);
        EXPECT_EQ(layoutShapeOf(TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12)), c.want);
    }
}

TEST(TextLayout, MeasuresTheLettersAndNotTheDotsOfARule)
{
    // Rows of text in a 28 pixel font (a 14 px page at twice the density) with a rule
    // under each row, drawn as round dots, dashes or not at all; and a row of zeros, a
    // tabular font's digits set at an even pitch like a rule's dots.
    const struct Case {
        const char *what;
        int dotWidth, dotHeight, room; // 0: no rule
        const char *text;
    } cases[] = {
        {"no rules", 0, 0, 0, "Budget 2026 预算 实际"},
        {"round dots", 4, 4, 4, "Budget 2026 预算 实际"},
        {"dashes", 12, 4, 6, "Budget 2026 预算 实际"},
        {"a row of zeros", 0, 0, 0, "0000000000000000"},
    };
    std::optional<int> plain;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture(700, 420, QImage::Format_Grayscale8);
        picture.fill(0);
        QPainter painter(&picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (int row = 0; row < 6; ++row)
            painter.drawText(QPoint(20, 50 + 64 * row), QString::fromUtf8(c.text));
        painter.end();
        cv::Mat ink(picture.height(), picture.width(), CV_8U);
        for (int y = 0; y < picture.height(); ++y)
            std::copy_n(picture.constScanLine(y), picture.width(), ink.ptr(y));
        ink = ink > 128;
        for (int row = 0; row < 6 && c.dotWidth > 0; ++row) {
            for (int x = 10; x + c.dotWidth < 690; x += c.dotWidth + c.room)
                ink(cv::Rect(x, 70 + 64 * row, c.dotWidth, c.dotHeight)).setTo(255);
        }
        const int height = TextLayout::textHeight(ink);
        if (!plain)
            plain = height;
        // The rule's hundreds of dots outnumber the letters; the letters still measure.
        if (std::string(c.what) == "a row of zeros")
            EXPECT_GE(height, 18);
        else
            EXPECT_EQ(height, *plain);
    }
}

TEST(TextLayout, FollowsOneTableThroughTheLayoutSteps)
{
    // A header whose second name reaches past the middle of the gap the body leaves, and
    // four body rows of three columns, 12 px letters, rows 30 px apart.
    const std::vector<std::pair<int, int>> figures = {{20, 50}, {200, 40}, {380, 45}};
    const std::vector<std::vector<std::pair<int, int>>> rows = {{{20, 40}, {200, 130}, {380, 30}}, figures, figures, figures,
                                                               figures};
    const cv::Mat ink = wordBlocks(rows, 12, 30, 480);

    const TextLines::Bands bands = TextLines::bands(ink, 12);
    EXPECT_EQ(bands.lines.size(), rows.size());
    EXPECT_NEAR(bands.lineHeight, 12, 2);
    const std::vector<TextLines::Phrase> phrases = TextLines::phrases(ink, bands, 12);
    EXPECT_EQ(phrases.size(), 15u);
    const std::optional<TextLines::Rows> found = TextLines::rows(phrases);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->count, 5);
    EXPECT_FALSE(found->twoHeaderRows());
    const TextColumns::Vote vote = TextColumns::voters(*found);
    EXPECT_EQ(vote.headerRows, 1);
    EXPECT_TRUE(vote.byBody);
    EXPECT_EQ(vote.allowance, 1);
    // The body's gaps first; then the boundary the header's word reaches over moves aside.
    TextColumns::Gaps gaps = TextColumns::gaps(*found, vote, ink.cols, 20, 424, 12);
    ASSERT_EQ(gaps.boundaries.size(), 2u);
    EXPECT_LT(gaps.boundaries[1], 330);
    TextColumns::moveAsideOfOverhangs(gaps.boundaries, gaps.stretches, *found, 12);
    EXPECT_GT(gaps.boundaries[1], 330);
    EXPECT_LT(gaps.boundaries[1], 380);
    const std::vector<int> boundaries = TextColumns::boundaries(*found, ink.cols, 20, 424, 12);
    EXPECT_EQ(boundaries, gaps.boundaries);
    const TableGrid cells = TextLayout::cells(*found, boundaries, cv::Rect(0, 0, ink.cols, ink.rows), 20, 424, 12);
    EXPECT_EQ(cells.rowCount, 5);
    EXPECT_EQ(cells.columnCount, 3);
    EXPECT_EQ(cells.cells.size(), 15u);
    EXPECT_EQ(layoutShapeOf(TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12)), (LayoutShape{5, 3, 0}));
}

TEST(TextLayout, TakesTheTableFromAmongTheLinesAroundIt)
{
    const std::vector<std::pair<int, int>> figures = {{20, 50}, {200, 40}, {380, 45}};
    const std::vector<std::pair<int, int>> header = {{20, 40}, {200, 50}, {380, 30}};
    const struct Case {
        const char *what;
        std::vector<std::vector<std::pair<int, int>>> rows;
        TextLayout::Span want;
    } cases[] = {
        {"a table alone", {header, figures, figures, figures}, {0, 3}},
        {"a sentence above and below", {{{20, 300}}, header, figures, figures, figures, {{20, 330}}}, {1, 4}},
        // A last row with one name and the rest empty is a row all the same; a line of one
        // phrase inside the table, in a column of its rows, too.
        {"a last row of one name", {header, figures, figures, figures, {{20, 40}}}, {0, 4}},
        {"a row of one name inside", {header, figures, {{20, 40}}, figures, figures}, {0, 4}},
        // Buttons under a sentence under the table, and a status bar over its title.
        {"a phone's screen",
         {{{20, 30}, {400, 50}}, {{150, 80}}, header, figures, figures, figures, figures, {{150, 70}}},
         {2, 6}},
        // A caption split where its brackets leave room: the room falls in the header's wide
        // gap beside a short name, but inside the text of the body's first column.
        {"a caption over a header of short names", {{{20, 40}, {69, 200}}, header, figures, figures, figures}, {1, 4}},
        // A group's name over the last two columns parts from the first where the body does.
        {"a group's name over two columns", {{{20, 40}, {190, 240}}, header, figures, figures, figures}, {0, 4}},
        // A phone's tab bar far under the table, its labels standing in the table's columns.
        {"a tab bar far below", {header, figures, figures, figures, {}, {}, {}, {}, {}, {}, header}, {0, 3}},
        // Rows far apart alike are a table all the same.
        {"rows far apart alike", {header, {}, {}, figures, {}, {}, figures, {}, {}, figures}, {0, 3}},
    };
    for (const Case &c : cases) {
        const cv::Mat ink = wordBlocks(c.rows, 12, 30, 480);
        const std::optional<TextLines::Rows> rows = TextLines::rows(TextLines::phrases(ink, TextLines::bands(ink, 12), 12));
        ASSERT_TRUE(rows) << c.what;
        const TextLayout::Span got = TextLayout::tableRows(*rows, 12);
        EXPECT_EQ(got.first, c.want.first) << c.what;
        EXPECT_EQ(got.last, c.want.last) << c.what;
    }
}

TEST(TextLayout, TakesARowsActionsForOneCellUnderTheirHeading)
{
    // An admin page's rows: a name of its own width in each, a status, and the row's
    // actions at the right, links as far apart as the columns (18 px, letters 12 tall),
    // drawn alike in every row; the header names the actions once, over the first.
    const std::vector<int> names = {60, 44, 52, 70};
    const std::vector<int> statuses = {30, 42, 30, 36};
    const auto table = [&](std::vector<std::pair<int, int>> header, std::vector<std::pair<int, int>> after,
                           bool varied = false) {
        std::vector<std::vector<std::pair<int, int>>> rows = {std::move(header)};
        for (size_t r = 0; r < names.size(); ++r) {
            std::vector<std::pair<int, int>> row = {{20, names[r]}, {150, statuses[r]}};
            for (const auto &[x, w] : after)
                row.push_back({x, varied ? w - 5 * int(r) : w});
            rows.push_back(row);
        }
        return rows;
    };
    const std::vector<std::pair<int, int>> heads = {{20, 30}, {150, 30}, {260, 30}};
    const struct Case {
        const char *what;
        std::vector<std::vector<std::pair<int, int>>> rows;
        LayoutShape want;
    } cases[] = {
        {"two links", table(heads, {{260, 26}, {304, 26}}), {5, 3, 0}},
        {"three links", table(heads, {{260, 26}, {304, 26}, {348, 26}}), {5, 3, 0}},
        // Each of the two headed: two columns of their own, words repeated or not.
        {"two headed columns of one word each", table({{20, 30}, {150, 30}, {260, 30}, {304, 26}}, {{260, 26}, {304, 26}}),
         {5, 4, 0}},
        // Words of their own in each row beside the headed column: data, whatever its heading.
        {"a column of words of their own without a heading", table(heads, {{260, 26}, {304, 26}}, true), {5, 4, 0}},
        // One word repeated after a column of words of their own: no actions before it.
        {"a word repeated after a headed column of data", table({{20, 30}, {150, 30}}, {{260, 26}}), {5, 3, 0}},
    };
    for (const Case &c : cases) {
        const cv::Mat ink = wordBlocks(c.rows, 12, 30, 480);
        const std::optional<TableGrid> grid = TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12);
        EXPECT_EQ(layoutShapeOf(grid), c.want) << c.what;
    }
}

TEST(TextLayout, SpansAFirstColumnNameCentredAmongBlanksOverThem)
{
    // A timetable's header and seven periods, rows 30 px apart from y 10: its first column
    // names the periods' half of the day, or leaves a row blank. Each name is { y, rows }.
    using Spans = std::vector<std::pair<int, int>>;
    const struct Case {
        const char *what;
        std::vector<std::pair<int, int>> names; // { y, width }
        Spans want;                             // the first column's body cells
    } cases[] = {
        // "上午" midway down periods 1 to 4, between two rows; "下午" on period 6 of 5 to 7.
        {"names centred over their periods", {{10 + 30 * 5 / 2, 40}, {10 + 30 * 6, 40}}, {{1, 4}, {5, 7}}},
        // Names at the top of their blanks: which rows they name is not shown.
        {"names at the top of their blanks", {{10 + 30, 40}, {10 + 30 * 4, 40}}, {{1, 1}, {4, 4}}},
        // A missing name leaves a blank between two names: no name is centred on it.
        {"a blank between names", {{40, 40}, {70, 40}, {130, 40}, {160, 40}, {190, 40}, {220, 40}}, {{1, 1}, {2, 2}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
    };
    for (const Case &c : cases) {
        std::vector<std::vector<std::pair<int, int>>> rows(8, {{120, 40}, {220, 40}, {320, 40}});
        rows[0].insert(rows[0].begin(), {20, 40});
        cv::Mat ink = wordBlocks(rows, 12, 30, 400);
        for (const auto &[y, width] : c.names)
            ink(cv::Rect(20, y, width, 12)).setTo(255);
        const std::optional<TableGrid> grid = TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12);
        ASSERT_TRUE(grid) << c.what;
        EXPECT_EQ(grid->rowCount, 8) << c.what;
        Spans spans;
        for (const TableGrid::Cell &cell : grid->cells) {
            if (cell.columns.lower == 0 && cell.rows.lower > 0)
                spans.push_back({cell.rows.lower, cell.rows.upper});
        }
        EXPECT_EQ(spans, c.want) << c.what;
    }
}

TEST(TextLayout, GivesAGroupsNameAsWideAsOneColumnTheColumnsLeftUnderNoGroup)
{
    // Six columns 50 px wide, 30 px apart, whose headings and figures are all as wide as
    // the column: a region's name and a total stand over both header rows, and two group
    // names, as wide as one column too, over the four between, set to one side.
    const std::vector<int> xs = {20, 100, 180, 260, 340, 420};
    using Spans = std::vector<std::pair<int, int>>;
    const struct Case {
        const char *what;
        std::vector<int> groupsAt;
        Spans want;
    } cases[] = {
        {"names set left", {100, 260}, {{1, 2}, {3, 4}}},
        {"names set right", {180, 340}, {{1, 2}, {3, 4}}},
    };
    for (const Case &c : cases) {
        std::vector<std::vector<std::pair<int, int>>> rows(8);
        for (int x : c.groupsAt)
            rows[0].push_back({x, 50});
        for (int i = 1; i <= 4; ++i)
            rows[1].push_back({xs[size_t(i)], 50});
        for (size_t r = 2; r < rows.size(); ++r) {
            for (int x : xs)
                rows[r].push_back({x, 50});
        }
        cv::Mat ink = wordBlocks(rows, 12, 30, 500);
        for (int x : {xs.front(), xs.back()})
            ink(cv::Rect(x, 25, 50, 12)).setTo(255);
        const std::optional<TableGrid> grid = TextLayout::borderless(ink, cv::Rect(0, 0, ink.cols, ink.rows), 12);
        ASSERT_TRUE(grid) << c.what;
        EXPECT_EQ(grid->columnCount, 6) << c.what;
        Spans groups;
        for (const TableGrid::Cell &cell : grid->cells) {
            if (cell.rows.lower == 0 && cell.rows.upper == 0)
                groups.push_back({cell.columns.lower, cell.columns.upper});
        }
        EXPECT_EQ(groups, c.want) << c.what;
    }
}

TEST(TextGround, FindsOneEdgeWhereABandEndsSharplyOrBlurred)
{
    // The ground of one column across a band's lower end, top to bottom.
    const auto column = [](std::vector<int> values) {
        cv::Mat ground(int(values.size()), 1, CV_8U);
        for (size_t y = 0; y < values.size(); ++y)
            ground.at<uchar>(int(y), 0) = uchar(values[y]);
        return ground;
    };
    const std::vector<int> band(10, 155);
    const std::vector<int> paper(10, 252);
    const auto joined = [&](std::vector<int> between) {
        std::vector<int> values = band;
        values.insert(values.end(), between.begin(), between.end());
        values.insert(values.end(), paper.begin(), paper.end());
        return values;
    };
    const struct Case {
        const char *what;
        std::vector<int> ground;
        std::vector<int> edge; // rows marked
        int textHeight = 14;
    } cases[] = {
        {"a sharp edge", joined({}), {10}},
        // A photo turned level and blurred: the band ramps to the paper over four rows.
        {"a blurred edge", joined({158, 160, 168, 244}), {12, 13}},
        // A blurred JPEG's band creeps towards the paper over its last five rows, by more
        // than letters make the ground wander, before the steep step.
        {"a band creeping to its edge", joined({159, 160, 164, 166, 183, 249}), {15}},
        // A JPEG's ringing after a pale header band creeps on by a few levels: one edge.
        {"ringing after it", [] {
             std::vector<int> values(10, 238);
             for (const int v : {249, 249, 249, 251, 251, 251})
                 values.push_back(v);
             values.insert(values.end(), 10, 255);
             return values;
         }(), {10}},
        // A row of figures close under a 1× band of a blurred JPEG: looking up and down,
        // the ground's estimate takes them in over the rows between, which stay short of
        // the paper (the picture's own column).
        {"figures close under it", joined({207, 218, 221, 244, 248, 248, 247, 247, 247}), {10, 11}, 11},
    };
    for (const Case &c : cases)
        EXPECT_EQ(edgeRowsAt(TextGround::edges(column(c.ground), c.textHeight), 0), c.edge) << c.what;
}

TEST(TextGround, TakesNoEdgesFromABlurredThickRule)
{
    // The ground, 40 columns alike, across a row's end, top to bottom: a band's edge on to
    // paper, or a thick dark rule blurred, which the ground's estimate sees as a pale strip
    // four rows tall.
    const auto ground = [](std::vector<int> column) {
        cv::Mat out(int(column.size()), 40, CV_8U);
        for (size_t y = 0; y < column.size(); ++y)
            out.row(int(y)).setTo(column[y]);
        return out;
    };
    std::vector<int> band(10, 155);
    band.insert(band.end(), 10, 252);
    std::vector<int> rule(8, 255);
    for (const int v : {253, 228, 228, 228, 228, 249})
        rule.push_back(v);
    rule.insert(rule.end(), 8, 255);
    const struct Case {
        const char *what;
        std::vector<int> column;
        bool edged;
    } cases[] = {
        {"a band's edge", band, true},
        {"a blurred thick rule", rule, false},
    };
    for (const Case &c : cases) {
        const cv::Mat g = ground(c.column);
        const cv::Mat edges = TextGround::bandEdges(g, cv::Mat::zeros(g.size(), CV_8U), 14);
        EXPECT_EQ(cv::countNonZero(edges) > 0, c.edged) << c.what;
    }
}

TEST(TextGround, TurnsOverAllOfABandWhoseFirstLetterStandsAtItsEnd)
{
    const struct Case {
        const char *what;
        QSize size;
        QRect frame; // empty: none
        QRect band;
        int shade;
        int letters; // pixels
        int firstName; // where the first name starts
        double blur; // the Gaussian's sigma; 0: none
        int checkedTo; // the band is checked up to here; 0: all of it
    } cases[] = {
        // An office program's header: a dark green band in a grey frame, its bold white
        // names set hard against the band's left end, as a spreadsheet prints them.
        {"a spreadsheet's framed band", {420, 80}, {12, 12, 396, 40}, {14, 14, 392, 36}, 80, 24, 15, 0, 0},
        // A web page's teal header at 3×, photographed: the band's end fades over a few
        // pixels from paper to a shade only just dark enough for a band, and its first name
        // stands a cell's padding in from the end. (Inside the big letters' closed strokes
        // the band, this pale, is left as it is and reads as ground either way: only its
        // end is checked.)
        {"a blurred page's band at 3x", {1200, 240}, {}, {64, 72, 1100, 100}, 121, 40, 108, 2.1, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture(c.size, QImage::Format_Grayscale8);
        picture.fill(255);
        QPainter painter(&picture);
        if (!c.frame.isEmpty())
            painter.fillRect(c.frame, QColor(128, 128, 128));
        painter.fillRect(c.band, QColor(c.shade, c.shade, c.shade));
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(c.letters);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QRect names = c.band.adjusted(c.firstName - c.band.left(), 0, 0, 0);
        painter.drawText(names, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("参数"));
        painter.drawText(names.adjusted(names.width() / 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("型号A"));
        painter.end();
        cv::Mat gray = cv::Mat(picture.height(), picture.width(), CV_8U, picture.bits(), size_t(picture.bytesPerLine())).clone();
        if (c.blur > 0)
            cv::GaussianBlur(gray, gray, {0, 0}, c.blur);

        const cv::Mat turned = TextGround::darkLetters(gray);
        // Every pixel of the band is turned over, also those between the first letter's
        // strokes and the band's end: none is left as dark as the band was.
        int left = 0;
        QRect inside = c.band.adjusted(4, 4, -4, -4);
        if (c.checkedTo > 0)
            inside.setRight(c.checkedTo);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                left += gray.at<uchar>(y, x) <= c.shade + 2 && turned.at<uchar>(y, x) == gray.at<uchar>(y, x);
        }
        EXPECT_EQ(left, 0);
    }
}

TEST(TableGrid, CutsARowWhoseCellsSetTheirTextOnTheSameLines)
{
    // Two columns under a header row; the body row holds a terminal's rows without rules
    // between them, or one row of cells of two lines.
    const auto grid = [](int bodyLines, bool aligned, bool tails = false) {
        TableGrid g;
        g.rowCount = 2;
        g.columnCount = 2;
        g.cells = {{{0, 0}, {0, 0}, cv::Rect(2, 2, 96, 26)}, {{0, 0}, {1, 1}, cv::Rect(102, 2, 96, 26)},
                   {{1, 1}, {0, 0}, cv::Rect(2, 32, 96, 166)}, {{1, 1}, {1, 1}, cv::Rect(102, 32, 96, 166)}};
        cv::Mat ink = cv::Mat::zeros(200, 200, CV_8U);
        ink(cv::Rect(10, 10, 40, 12)).setTo(255);
        ink(cv::Rect(110, 10, 40, 12)).setTo(255);
        for (int k = 0; k < bodyLines; ++k) {
            // With tails, the first column's lines run into each other by twos (a "g" over
            // the next line's capitals), making one band of two lines.
            ink(cv::Rect(10, 40 + 22 * k, 50, tails && k % 2 == 0 && k + 1 < bodyLines ? 34 : 12)).setTo(255);
            if (aligned || k == 0)
                ink(cv::Rect(110, (aligned ? 40 : 50) + 22 * k, 30, 12)).setTo(255);
        }
        TableGrid::splitRowsByText(g, ink, 12);
        return g.rowCount;
    };
    EXPECT_EQ(grid(5, true), 6);
    EXPECT_EQ(grid(3, true), 4);
    EXPECT_EQ(grid(5, true, true), 6);
    // Two lines may be a row of cells of two lines; lines one cell does not share are.
    EXPECT_EQ(grid(2, true), 2);
    EXPECT_EQ(grid(4, false), 2);
    EXPECT_EQ(grid(1, true), 2);
}

namespace {

TableGrid emptyGrid(int rows, int columns)
{
    TableGrid g;
    g.rowCount = rows;
    g.columnCount = columns;
    return g;
}

} // namespace

TEST(TableGrid, CutsARowOfTwoLinesSetAsFarApartAsTheTablesRows)
{
    // Three columns, rows of one line 30 pixels apart (cells 26 tall, letters 10), and a
    // body row as tall as two of them whose cells hold the lines given as their tops (an
    // empty list: an empty cell).
    using Tops = std::vector<int>;
    const struct Case {
        const char *what;
        std::vector<Tops> cells;
        int rows;
    } cases[] = {
        // A screenshot shrunk by nearest neighbour dropped the rule between two rows.
        {"a rule sampled away", {{68, 98}, {68, 98}, {68, 98}}, 6},
        {"one cell of the lower row empty", {{68, 98}, {68, 98}, {68}}, 6},
        // A cell's own lines stand a line apart, not a row.
        {"cells of two lines", {{75, 89}, {75, 89}, {75, 89}}, 5},
        // Cells of one line beside one that wraps stand on neither of its lines.
        {"one cell of two lines beside cells of one", {{68, 98}, {83}, {83}}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TableGrid g = emptyGrid(5, 3);
        cv::Mat ink = cv::Mat::zeros(200, 320, CV_8U);
        for (int r = 0; r < g.rowCount; ++r) {
            // Row 2 holds two rows: from y 62 to 118.
            const int top = r < 2 ? 2 + 30 * r : r == 2 ? 62 : 92 + 30 * (r - 2);
            const int height = r == 2 ? 56 : 26;
            for (int col = 0; col < g.columnCount; ++col) {
                g.cells.push_back({{r, r}, {col, col}, cv::Rect(2 + 100 * col, top, 96, height)});
                if (r != 2)
                    ink(cv::Rect(10 + 100 * col, top + 8, 40, 10)).setTo(255);
            }
        }
        for (size_t col = 0; col < c.cells.size(); ++col) {
            for (const int y : c.cells[col])
                ink(cv::Rect(10 + 100 * int(col), y, 40, 10)).setTo(255);
        }
        TableGrid::splitRowsByText(g, ink, 10);
        EXPECT_EQ(g.rowCount, c.rows);
        if (g.rowCount != 6)
            continue;
        // The row cut between its lines, the rows after it numbered on.
        ASSERT_EQ(g.cells.size(), 18U);
        EXPECT_EQ(g.cells[6].box.y, 62);
        EXPECT_GT(g.cells[6].box.br().y, 78);
        EXPECT_LT(g.cells[6].box.br().y, 98);
        EXPECT_EQ(g.cells[9].box.y, g.cells[6].box.br().y);
        EXPECT_EQ(g.cells[9].box.br().y, 118);
        EXPECT_EQ(g.cells[9].rows.lower, 3);
        EXPECT_EQ(g.cells[17].rows.lower, 5);
    }
    // Rows set further apart than their cells are tall (a rule and wide margins between
    // them: cells 20 tall, rows 28 apart, as a 1.5x sheet at 0.75 by nearest neighbour
    // draws them): the row of two is two cells and that room tall, its lines a row apart.
    for (const bool twoRows : {true, false}) {
        SCOPED_TRACE(twoRows ? "two rows far apart" : "a cell of two lines far apart");
        TableGrid g = emptyGrid(5, 3);
        cv::Mat ink = cv::Mat::zeros(200, 320, CV_8U);
        for (int r = 0; r < g.rowCount; ++r) {
            // Row 2 holds two rows: from y 58 to 105.
            const int top = r < 2 ? 2 + 28 * r : r == 2 ? 58 : 86 + 28 * (r - 2);
            const int height = r == 2 ? 48 : 20;
            for (int col = 0; col < g.columnCount; ++col) {
                g.cells.push_back({{r, r}, {col, col}, cv::Rect(2 + 100 * col, top, 96, height)});
                if (r != 2)
                    ink(cv::Rect(10 + 100 * col, top + 5, 40, 10)).setTo(255);
                else
                    for (const int y : twoRows ? std::vector<int>{63, 91} : std::vector<int>{70, 84})
                        ink(cv::Rect(10 + 100 * col, y, 40, 10)).setTo(255);
            }
        }
        TableGrid::splitRowsByText(g, ink, 10);
        EXPECT_EQ(g.rowCount, twoRows ? 6 : 5);
    }
}

TEST(TableGrid, CutsAMergedCellWhoseTextStandsInEachCellItSpans)
{
    // Three rows of three columns (cells 96 by 26, 100 by 30 apart, letters 10 tall); the
    // first column's cells of rows 1 and 2 are merged (`down`), or the header's cells of
    // columns 1 and 2 (across), where the line between them is missing. The merged cell
    // holds the blocks of ink given as { x, y, width, height }.
    const struct Case {
        const char *what;
        bool down;
        std::vector<cv::Rect> ink;
        int cells; // after the step
    } cases[] = {
        {"a row rule lost over one column", true, {{10, 40, 60, 10}, {10, 70, 60, 10}}, 9},
        {"a merged cell's text centred over both rows", true, {{10, 55, 60, 10}}, 8},
        {"a merged cell's text at its top", true, {{10, 40, 60, 10}}, 8},
        {"a merged cell's two lines", true, {{10, 48, 60, 10}, {10, 62, 60, 10}}, 8},
        {"a header's line down lost", false, {{110, 10, 30, 10}, {210, 10, 40, 10}}, 9},
        {"a heading centred over two columns", false, {{160, 10, 80, 10}}, 8},
        {"a heading's words over two columns", false, {{150, 10, 44, 10}, {200, 10, 40, 10}}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TableGrid g = emptyGrid(3, 3);
        cv::Mat ink = cv::Mat::zeros(100, 310, CV_8U);
        const auto box = [](int r, int col) { return cv::Rect(2 + 100 * col, 2 + 30 * r, 96, 26); };
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) {
                const bool merged = c.down ? col == 0 && r >= 1 : r == 0 && col >= 1;
                if (!merged) {
                    g.cells.push_back({{r, r}, {col, col}, box(r, col)});
                    ink(cv::Rect(box(r, col).x + 8, box(r, col).y + 8, 40, 10)).setTo(255);
                } else if (c.down ? r == 1 : col == 1) {
                    g.cells.push_back({c.down ? RecognizedCell::Span{1, 2} : RecognizedCell::Span{0, 0},
                                       c.down ? RecognizedCell::Span{0, 0} : RecognizedCell::Span{1, 2},
                                       box(r, col) | box(c.down ? 2 : 0, c.down ? 0 : 2)});
                }
            }
        }
        std::sort(g.cells.begin(), g.cells.end(), [](const TableGrid::Cell &a, const TableGrid::Cell &b) {
            return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
        });
        for (const cv::Rect &r : c.ink)
            ink(r).setTo(255);
        TableGrid::splitSpansByText(g, ink, 10);
        ASSERT_EQ(int(g.cells.size()), c.cells);
        if (c.cells != 9)
            continue;
        // Each cell where its row and column lie, in order.
        for (size_t i = 0; i < g.cells.size(); ++i) {
            EXPECT_EQ(g.cells[i].rows, (RecognizedCell::Span{int(i / 3), int(i / 3)}));
            EXPECT_EQ(g.cells[i].columns, (RecognizedCell::Span{int(i % 3), int(i % 3)}));
            EXPECT_EQ(g.cells[i].box, box(int(i / 3), int(i % 3)));
        }
    }
}

TEST(TableGrid, CutsAColumnWhoseCellsPartTheirTextDownOneBlank)
{
    // Five rows of two columns, the second wide; each of its cells holds the blocks of
    // ink given as { x, width }, letters 10 pixels tall (an empty list: an empty cell).
    using Blocks = std::vector<std::pair<int, int>>;
    const struct Case {
        const char *what;
        std::vector<Blocks> cells;
        int columns;
    } cases[] = {
        {"a rule lost between two columns", {{{110, 40}, {175, 30}}, {{112, 30}, {180, 25}}, {{110, 35}, {178, 27}},
                                             {{115, 25}, {175, 30}}, {{110, 40}, {190, 15}}}, 3},
        {"one cell of a column empty", {{{110, 40}, {175, 30}}, {{112, 30}, {180, 25}}, {}, {{115, 25}, {175, 30}},
                                        {{110, 40}, {190, 15}}}, 3},
        {"an accounting format's sign at the left", {{{110, 10}, {170, 35}}, {{110, 10}, {160, 45}}, {{110, 10}, {175, 30}},
                                                      {{110, 10}, {165, 40}}, {{110, 10}, {170, 35}}}, 2},
        {"a heading at the left over figures at the right", {{{110, 30}}, {{170, 35}}, {{160, 45}}, {{175, 30}}, {{165, 40}}}, 2},
        {"words a space apart", {{{110, 40}, {156, 30}}, {{112, 38}, {156, 25}}, {{110, 40}, {156, 27}},
                                 {{115, 35}, {156, 30}}, {{110, 40}, {156, 15}}}, 2},
        {"text on both sides in two cells only", {{{110, 40}, {175, 30}}, {{175, 30}}, {{110, 35}, {178, 27}}, {{115, 25}},
                                                  {{175, 30}}}, 2},
    };
    for (const Case &c : cases) {
        TableGrid g;
        g.rowCount = int(c.cells.size());
        g.columnCount = 2;
        cv::Mat ink = cv::Mat::zeros(20 + 30 * g.rowCount, 220, CV_8U);
        for (int r = 0; r < g.rowCount; ++r) {
            g.cells.push_back({{r, r}, {0, 0}, cv::Rect(2, 2 + 30 * r, 96, 26)});
            g.cells.push_back({{r, r}, {1, 1}, cv::Rect(102, 2 + 30 * r, 116, 26)});
            ink(cv::Rect(10, 10 + 30 * r, 30, 10)).setTo(255);
            for (const auto &[x, w] : c.cells[size_t(r)])
                ink(cv::Rect(x, 10 + 30 * r, w, 10)).setTo(255);
        }
        TableGrid::splitColumnsByText(g, ink, 10);
        EXPECT_EQ(g.columnCount, c.columns) << c.what;
        if (g.columnCount != 3)
            continue;
        // Each row keeps its cells, in order, cut down the blank's middle.
        ASSERT_EQ(g.cells.size(), c.cells.size() * 3) << c.what;
        for (size_t i = 0; i < g.cells.size(); ++i) {
            EXPECT_EQ(g.cells[i].rows.lower, int(i / 3)) << c.what;
            EXPECT_EQ(g.cells[i].columns.lower, int(i % 3)) << c.what;
        }
        EXPECT_GT(g.cells[1].box.br().x, 150) << c.what;
        EXPECT_LT(g.cells[1].box.br().x, 175) << c.what;
        EXPECT_EQ(g.cells[2].box.x, g.cells[1].box.br().x + 1) << c.what;
        EXPECT_EQ(g.cells[2].box.br().x, 218) << c.what;
    }
}

TEST(TableGrid, TakesTheRowsBetweenRulesOfOneWidthForATableInAWindow)
{
    // A phone's screen: the navigation bar's and the tab bar's rules run its whole width, a
    // card's edge is wider than the table's, and rules of one width part the table's rows
    // (letters 12 pixels tall, rows 30 apart).
    const std::vector<std::array<int, 3>> chrome{{40, 0, 399}, {70, 10, 390}, {470, 0, 399}};
    const std::vector<std::array<int, 3>> rows{{110, 20, 380}, {140, 20, 380}, {170, 20, 380}, {200, 20, 380}};
    const auto with = [&](std::vector<std::array<int, 3>> more) {
        more.insert(more.end(), rows.begin(), rows.end());
        return more;
    };
    const struct Case {
        const char *what;
        std::vector<std::array<int, 3>> across;
        std::vector<cv::Rect> want;
    } cases[] = {
        // Two rows beyond the first and the last rule (a header, a last row, a band's edge
        // missed) and a letter beyond their ends.
        {"rules between rows", rows, {cv::Rect(8, 50, 385, 211)}},
        // Up to the card's edge above; the tab bar is further than two rows below.
        {"in a window", with(chrome), {cv::Rect(8, 70, 385, 191)}},
        // A bar's edge seen in pieces (a tab's underline along it, gaps where it was not
        // seen) bounds the table as one rule across it does.
        {"a bar's edge in pieces", with({{70, 0, 150}, {67, 160, 250}, {70, 265, 399}}), {cv::Rect(8, 70, 385, 191)}},
        // The edges of a search field and a card's top, three of one width a row apart, are
        // no table beside the table of more rules they stand over.
        {"a box's edges over it", with({{20, 5, 395}, {45, 5, 395}, {75, 5, 395}}), {cv::Rect(8, 50, 385, 211)}},
        // A group's name underlined over some columns is the table's own.
        {"a rule under some columns", with({{80, 120, 300}}), {cv::Rect(8, 50, 385, 211)}},
        // A header band's edge seen across the page between two rules of the table.
        {"a band's edge between them",
         {{50, 20, 380}, {80, 0, 399}, {110, 20, 380}, {140, 20, 380}, {170, 20, 380}},
         {cv::Rect(8, 0, 385, 231)}},
        // A header band a row tall over the first rule: its edges are seen across the page.
        {"a header band over them",
         {{20, 0, 399}, {50, 0, 399}, {80, 20, 380}, {110, 20, 380}, {140, 20, 380}},
         {cv::Rect(8, 20, 385, 181)}},
        // A header band shorter than the rows (headings alone under rows that hold avatars
        // or buttons), down to half a row, is the header too; a bar lower than that over
        // the first rule (a toolbar's edge) bounds the table.
        {"a header band shorter than a row",
         {{30, 0, 399}, {50, 0, 399}, {80, 20, 380}, {110, 20, 380}, {140, 20, 380}},
         {cv::Rect(8, 30, 385, 171)}},
        {"a bar lower than half a row",
         {{40, 0, 399}, {50, 0, 399}, {80, 20, 380}, {110, 20, 380}, {140, 20, 380}},
         {cv::Rect(8, 50, 385, 151)}},
        // A card's edge a row over the first rule bounds the header row: what stands over
        // it is the window's.
        {"a card's edge over them",
         {{20, 0, 399}, {50, 10, 390}, {80, 20, 380}, {110, 20, 380}, {140, 20, 380}},
         {cv::Rect(8, 50, 385, 151)}},
        // Two rules are an underline and a frame's edge as likely as a table.
        {"two rules only", {{110, 20, 380}, {140, 20, 380}}, {}},
        {"rules of other widths", {{110, 20, 380}, {140, 40, 300}, {170, 20, 250}}, {}},
        // Rules further apart than a few rows part no rows of one table.
        {"far apart", {{20, 20, 380}, {120, 20, 380}, {220, 20, 380}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TableGrid::Found found = TableGrid::ruled(drawnLines({400, 500}, c.across, {}), {400, 500}, 12);
        EXPECT_TRUE(found.grids.empty());
        EXPECT_TRUE(found.openAreas.empty());
        EXPECT_EQ(found.rowRuledAreas, c.want);
    }
}

TEST(TableGrid, LeavesOutRowsOfOnePhraseAtTheEdgesOfARowRuledTable)
{
    // Words of a phone's table, letters 12 pixels tall, rows 30 apart: a section's name over
    // it, a header and four rows, a note under it. Each row's words as { x, width }.
    const std::vector<std::pair<int, int>> three{{20, 50}, {150, 60}, {300, 50}};
    const std::vector<std::pair<int, int>> two{{20, 50}, {300, 50}};
    const std::vector<std::pair<int, int>> lone{{20, 70}};
    const auto table = [](std::vector<std::pair<int, int>> first, std::vector<std::pair<int, int>> body,
                          std::vector<std::pair<int, int>> last) {
        std::vector<std::vector<std::pair<int, int>>> rows{first};
        for (int r = 0; r < 5; ++r)
            rows.push_back(body);
        rows.push_back(last);
        return wordBlocks(rows, 12, 30, 400);
    };
    const struct Case {
        const char *what;
        cv::Mat ink;
        int rows; // the rows kept
    } cases[] = {
        {"a name above and a note below", table(lone, three, lone), 5},
        {"a note below only", table(three, three, lone), 6},
        // A last row of two cells is a row of the table.
        {"a last row of two cells", table(lone, three, two), 6},
        // Two columns: a row of one phrase may be a row of the table's.
        {"two columns", table(lone, two, lone), 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<TableGrid> grid = TextLayout::borderless(c.ink, cv::Rect(0, 0, c.ink.cols, c.ink.rows), 12);
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->rowCount, 7);
        const int columns = grid->columnCount;
        TableGrid::leaveOutLonePhraseRows(*grid, c.ink, 12);
        EXPECT_EQ(grid->rowCount, c.rows);
        EXPECT_EQ(grid->columnCount, columns);
        for (const TableGrid::Cell &cell : grid->cells)
            EXPECT_LT(cell.rows.upper, grid->rowCount);
        // The rows left out are outside the table's bounds: their text is read as lines.
        EXPECT_LE(grid->bounds.height, 30 * (c.rows - 1) + 12 + 2 * 4); // and a cell's pad each side
    }
}

TEST(TableGrid, LaysOutTheTextOfAFramedAreaInsideItsFrame)
{
    // An area found round a frame (its lines widened by two pixels each side): the text is
    // laid out inside the frame's lines, so that no cell reads the frame as a stroke. Rules
    // between rows alone, or a side without a line, leave the area as it is there.
    const cv::Size size(400, 300);
    const cv::Rect area(8, 18, 385, 265); // round lines at x 10 and 390, y 20 and 280
    const struct Case {
        const char *what;
        std::vector<std::array<int, 3>> across, down;
        cv::Rect want;
    } cases[] = {
        {"a frame", {{20, 10, 390}, {280, 10, 390}, {100, 10, 390}}, {{10, 20, 280}, {390, 20, 280}}, cv::Rect(12, 22, 377, 257)},
        {"rules only", {{20, 10, 390}, {280, 10, 390}}, {}, cv::Rect(8, 22, 385, 257)},
        // A line down beside the area, short of most of its height, is no side of it.
        {"a short line down", {}, {{10, 20, 100}}, area},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TableGrid::insideFrame(drawnLines(size, c.across, c.down), area), c.want);
    }
}

TEST(TableGrid, JoinsTheLinesOfACellBetweenTwoRulesIntoOneRow)
{
    // Three columns, letters 12 pixels tall, text lines 20 apart from y 10: a header line,
    // then rows of two lines, a rule between every two rows (at the heights given).
    const std::vector<std::pair<int, int>> full{{20, 50}, {150, 60}, {300, 50}};
    const std::vector<std::pair<int, int>> second{{150, 60}}; // a cell's second line
    const cv::Mat ink = wordBlocks({full, full, second, full, second, full, second}, 12, 20, 400);
    // Rows of one line each, a band's edge between two of them lost in grain.
    const cv::Mat fullRows = wordBlocks({full, full, full, full, full, full, full}, 12, 20, 400);
    const struct Case {
        const char *what;
        cv::Mat ink;
        std::vector<int> rules;
        int rows;
    } cases[] = {
        // Under the header and after every second line: a header and three rows of two lines.
        {"rules between the rows", ink, {27, 67, 107, 147}, 4},
        // With no rule under the last row, its two lines stay rows: nothing bounds them.
        {"the last rule missing", ink, {27, 67, 107}, 5},
        // A rule under every line: every line a row.
        {"a rule under every line", ink, {27, 47, 67, 87, 107, 127, 147}, 7},
        // A line filling every column is a row of its own, its rule seen or not.
        {"full rows, a rule lost", fullRows, {27, 47, 87, 107, 127, 147}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<TableGrid> grid = TextLayout::borderless(c.ink, cv::Rect(0, 0, c.ink.cols, c.ink.rows), 12);
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->rowCount, 7);
        TableGrid::joinRowsBetweenRules(*grid, c.rules);
        EXPECT_EQ(grid->rowCount, c.rows);
        EXPECT_EQ(grid->columnCount, 3);
        for (const TableGrid::Cell &cell : grid->cells)
            EXPECT_LT(cell.rows.upper, grid->rowCount);
        if (c.rows == 4) {
            // The middle column's cell of the first row holds both its lines.
            const auto cell = std::find_if(grid->cells.begin(), grid->cells.end(), [](const TableGrid::Cell &k) {
                return k.rows.lower == 1 && k.columns.lower == 1;
            });
            ASSERT_NE(cell, grid->cells.end());
            EXPECT_LE(cell->box.y, 30);
            EXPECT_GE(cell->box.br().y, 62);
        }
    }
}

TEST(TableGrid, TakesNoTableFromAFrameRoundATable)
{
    // A window's border round a ruled table of two columns and three rows; in one, two
    // buttons in its corner whose top rule runs on into the border.
    for (const bool buttons : {false, true}) {
        SCOPED_TRACE(buttons ? "with buttons" : "alone");
        std::vector<std::array<int, 3>> across{{5, 5, 395},     {295, 5, 395},   {100, 100, 300},
                                               {130, 100, 300}, {160, 100, 300}, {190, 100, 300}};
        std::vector<std::array<int, 3>> down{{5, 5, 295}, {395, 5, 295}, {100, 100, 190}, {200, 100, 190}, {300, 100, 190}};
        if (buttons) {
            across.insert(across.end(), {{250, 280, 395}, {275, 280, 390}});
            down.insert(down.end(), {{280, 250, 275}, {330, 250, 275}, {340, 250, 275}});
        }
        const TableGrid::Found found = TableGrid::ruled(drawnLines({400, 300}, across, down), {400, 300}, 12);
        ASSERT_EQ(found.grids.size(), 1u);
        EXPECT_EQ(found.grids.front().rowCount, 3);
        EXPECT_EQ(found.grids.front().columnCount, 2);
        EXPECT_EQ(found.grids.front().bounds.x, 100);
        // Its frame closes it above and below.
        EXPECT_TRUE(found.grids.front().framedAbove);
        EXPECT_TRUE(found.grids.front().framedBelow);
    }
}

TEST(TableGrid, LeavesOutTheWindowRoundASheetWhoseLinesRunOnToIt)
{
    // A spreadsheet's window, 420 by 320: its border, the bars above the sheet ruled off
    // across it at y 60, the sheet tabs' bar at y 280. The sheet's first column stands on
    // the window's left side; three columns of four rows (y 60 to 180), a blank ruled row
    // under them, then the window's empty sheet to the right of x 240.
    const cv::Size size(420, 320);
    const std::vector<std::array<int, 3>> frame{{2, 2, 417}, {317, 2, 417}, {60, 2, 417}, {280, 2, 417}};
    const std::vector<std::array<int, 3>> sides{{2, 2, 317}, {417, 2, 317}};
    std::vector<std::array<int, 3>> across = frame;
    for (const int y : {90, 120, 150, 180, 210})
        across.push_back({y, 2, 240});
    std::vector<std::array<int, 3>> down = sides;
    for (const int x : {80, 160, 240})
        down.push_back({x, 60, 210});
    const auto ink = [&](bool wideColumnText, bool blankRowText) {
        cv::Mat out = cv::Mat::zeros(size, CV_8U);
        out(cv::Rect(20, 20, 120, 12)).setTo(255);  // the title
        out(cv::Rect(20, 40, 200, 12)).setTo(255);  // the menu
        out(cv::Rect(20, 292, 150, 12)).setTo(255); // the sheet tabs
        for (int row = 0; row < 4; ++row) {
            for (const int x : {10, 90, 170})
                out(cv::Rect(x, 69 + 30 * row, 40, 12)).setTo(255);
        }
        if (wideColumnText)
            out(cv::Rect(260, 99, 60, 12)).setTo(255);
        if (blankRowText)
            out(cv::Rect(10, 189, 40, 12)).setTo(255);
        return out;
    };
    const struct Case {
        const char *what;
        cv::Mat ink;
        std::optional<LayoutShape> want; // none: the grid as the lines draw it
        int top;                         // the grid's top, about
    } cases[] = {
        // The bars and the blank space are the window's; the sheet is three columns by four.
        {"a window round a sheet", ink(false, false), LayoutShape{4, 3, 0}, 60},
        // A row with text under the others is the table's.
        {"a filled last row", ink(false, true), LayoutShape{5, 3, 0}, 60},
        // Text in the wide column: it is the table's, and so are the rows across it (a
        // title row and a note row of a table drawn in a frame).
        {"text in the wide column", ink(true, false), std::nullopt, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TableGrid::Found found = TableGrid::ruled(drawnLines(size, across, down), size, 12);
        ASSERT_EQ(found.grids.size(), 1u);
        TableGrid grid = found.grids.front();
        TableGrid::leaveOutWindow(grid, c.ink, 12);
        EXPECT_EQ(layoutShapeOf(grid), c.want.value_or(layoutShapeOf(found.grids.front())));
        EXPECT_NEAR(grid.bounds.y, c.top, 3);
        for (const TableGrid::Cell &cell : grid.cells) {
            EXPECT_LT(cell.rows.upper, grid.rowCount);
            EXPECT_LT(cell.columns.upper, grid.columnCount);
            EXPECT_TRUE((grid.bounds & cell.box) == cell.box);
        }
        if (c.want) {
            // What lies past the rules the bars stood beyond is no row of it.
            EXPECT_TRUE(grid.framedAbove);
            EXPECT_TRUE(grid.framedBelow);
            EXPECT_LT(grid.bounds.br().x, 245);
        }
    }
}

TEST(TableGrid, LeavesOutAWindowsBarsWhoseSidesRunOnBesideTheList)
{
    // A window (x 2 to 642, y 4 to 220) with a title bar ruled off at y 27, a list framed
    // inside it (x 13 to 631, y 35 to 188) of a header and seven rows 19 pixels apart in
    // seven columns, a status line under the list (y 200). Some of the list's rules run on
    // to the window's left side, some not: the window's side stands beside the rows in
    // pieces, and the bars over and under the list are one cell across each, the window's.
    const cv::Size size(646, 224);
    std::vector<std::array<int, 3>> across{{4, 0, 645}, {27, 0, 645}, {220, 0, 645}, {35, 14, 632}, {188, 14, 632}};
    const std::array<int, 7> rules{54, 73, 92, 111, 130, 149, 168};
    const std::array<int, 7> from{14, 0, 7, 9, 0, 0, 0};
    for (size_t k = 0; k < rules.size(); ++k)
        across.push_back({rules[k], from[k], 632});
    std::vector<std::array<int, 3>> down{{2, 4, 220}, {642, 4, 220}};
    for (const int x : {13, 176, 260, 304, 370, 444, 502, 631})
        down.push_back({x, 35, 188});
    cv::Mat ink = cv::Mat::zeros(size, CV_8U);
    ink(cv::Rect(20, 10, 120, 10)).setTo(255);  // the title
    ink(cv::Rect(16, 202, 180, 10)).setTo(255); // the status line
    for (int row = 0; row < 8; ++row) {
        for (const int x : {20, 180, 265, 310, 375, 450, 510})
            ink(cv::Rect(x, 40 + 19 * row, 30, 10)).setTo(255);
    }
    const TableGrid::Found found = TableGrid::ruled(drawnLines(size, across, down), size, 10);
    ASSERT_EQ(found.grids.size(), 1u);
    TableGrid grid = found.grids.front();
    TableGrid::leaveOutWindow(grid, ink, 10);
    EXPECT_EQ(layoutShapeOf(grid), (LayoutShape{8, 7, 0}));
    EXPECT_NEAR(grid.bounds.y, 35, 3);
    EXPECT_NEAR(grid.bounds.br().y, 188, 3);
    EXPECT_TRUE(grid.framedBelow);
}

TEST(TableGrid, TakesATableBoxedInsideAWindowWithoutTheWindowsBarsAndMargins)
{
    // A table boxed at x 12 to 484, y 40 to 180 (three columns, seven rows 20 pixels
    // apart), letters 10 pixels tall, drawn on its own or round about as the cases add.
    const cv::Size size(500, 220);
    const std::vector<std::array<int, 3>> box{{40, 12, 484}, {60, 12, 484},  {80, 12, 484},  {100, 12, 484},
                                              {120, 12, 484}, {140, 12, 484}, {160, 12, 484}, {180, 12, 484}};
    const std::vector<std::array<int, 3>> boxDown{{12, 40, 180}, {120, 40, 180}, {250, 40, 180}, {484, 40, 180}};
    // A window round it (x 1 to 496, y 2 to 216), its title bar ruled off at y 28, the
    // title bar's icon (x 12 to 26) and its close button (x 470 to 486) drawn in outline in
    // line with the table's sides, and a selected row's edges (y 100, 120) run on to the
    // window's side, as the ground's edge beside a band does.
    const std::vector<std::array<int, 3>> windowAcross{{2, 0, 499}, {28, 0, 499}, {216, 0, 499}, {100, 12, 496}, {120, 12, 496}};
    const std::vector<std::array<int, 3>> windowDown{{1, 2, 216}, {496, 2, 216}, {12, 8, 24}, {26, 8, 24}, {470, 8, 24}, {486, 8, 24}};
    const auto joined = [](std::vector<std::array<int, 3>> a, const std::vector<std::array<int, 3>> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct Case {
        const char *what;
        std::vector<std::array<int, 3>> across;
        std::vector<std::array<int, 3>> down;
        LayoutShape want;
        int top;
    } cases[] = {
        // The window's bars and margins are no rows or columns: the table is the box.
        {"a window round the box", joined(box, windowAcross), joined(boxDown, windowDown), {7, 3, 0}, 40},
        // A frame whose sides run on over a title row above the box: the title row is the
        // table's (a cell across it).
        {"a title row in the frame", joined(box, {{10, 12, 484}}), joined({{120, 40, 180}, {250, 40, 180}}, {{12, 10, 180}, {484, 10, 180}}),
         {8, 3, 1}, 10},
        // A header over the box, its sections parted by lines down from its own rule: the
        // header is the table's.
        {"a header's sections over the box", joined(box, {{15, 12, 484}}), joined(boxDown, {{120, 15, 40}, {250, 15, 40}}),
         {8, 3, 0}, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TableGrid::Found found = TableGrid::ruled(drawnLines(size, c.across, c.down), size, 10);
        ASSERT_EQ(found.grids.size(), 1u);
        const TableGrid &grid = found.grids.front();
        EXPECT_EQ(layoutShapeOf(grid), c.want);
        EXPECT_NEAR(grid.bounds.y, c.top, 3);
        EXPECT_NEAR(grid.bounds.x, 12, 3);
        EXPECT_NEAR(grid.bounds.br().x, 485, 3);
        EXPECT_NEAR(grid.bounds.br().y, 181, 3);
        EXPECT_TRUE(grid.framedAbove);
        EXPECT_TRUE(grid.framedBelow);
    }
}

TEST(RulingLines, TakesNoTextureForLinesNorJoinsALineToOne)
{
    // A window's title bar drawn with a grip of short strokes 4 pixels apart between two
    // rules (x 240 to 560, y 17 to 49), the window's label under it (y 75 to 93), a list's header under that
    // with its sections parted by lines down from y 113 to 151, letters 18 pixels tall. The
    // strokes are no lines, and the sections' lines start where they are drawn: joined to
    // the grip's strokes over the label they would pass for strokes through its text.
    const auto ink = [](int pitch) {
        cv::Mat out = cv::Mat::zeros(260, 700, CV_8U);
        for (int x = 240; x <= 560; x += pitch)
            out(cv::Rect(x, 17, 2, 33)).setTo(255);
        out(cv::Rect(230, 16, 340, 1)).setTo(255);
        out(cv::Rect(230, 50, 340, 1)).setTo(255);
        out(cv::Rect(27, 75, 340, 18)).setTo(255);
        for (const int x : {315, 427, 611})
            out(cv::Rect(x, 113, 2, 39)).setTo(255);
        out(cv::Rect(20, 112, 660, 1)).setTo(255);
        out(cv::Rect(20, 151, 660, 2)).setTo(255);
        return out;
    };
    const auto downIn = [](const RulingLines &lines, int from, int to) {
        return std::count_if(lines.verticalSegments.begin(), lines.verticalSegments.end(),
                             [&](const RulingLines::Segment &s) { return s.position >= from && s.position <= to; });
    };
    const struct Case {
        const char *what;
        int pitch;
        long gripLines; // lines down found among the grip's strokes (x 240 to 560, above y 60)
    } cases[] = {
        {"a grip of strokes 4 apart", 4, 0},
        // Lines a letter apart are a grid of boxes, each holding a letter: lines all.
        {"boxes a letter wide", 18, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RulingLines lines = RulingLines::find(ink(c.pitch), 18);
        long grip = 0;
        for (const RulingLines::Segment &s : lines.verticalSegments) {
            if (s.to < 60 && s.position >= 240 && s.position <= 562)
                ++grip;
        }
        EXPECT_EQ(grip, c.gripLines);
        // Each section's line runs from the header's top to its rule, and no further up.
        for (const int x : {316, 428, 612}) {
            ASSERT_EQ(downIn(lines, x - 1, x + 1), 1) << x;
            const auto line = std::find_if(lines.verticalSegments.begin(), lines.verticalSegments.end(),
                                           [&](const RulingLines::Segment &s) { return std::abs(s.position - x) <= 1; });
            EXPECT_GE(line->from, 110) << x;
            EXPECT_LE(line->to, 153) << x;
        }
    }
}

TEST(TableGrid, EndsAListLaidOutByItsTextAboveAWindowsStatusBar)
{
    // A list in a window (x 0 to 400, y 0 to 300), letters 12 pixels tall: a header over
    // the rule at y 40, eight rows 28 pixels apart striped every other one (a stripe's
    // edges are rules one side of which is the stripe), and under them at y 264 a status
    // bar three letters tall: a drawn line, a band of its own and a line of text. Its text is no last row.
    const cv::Rect area(0, 0, 400, 300);
    const auto picture = [](bool drawnBarLine, bool ruledRows) {
        cv::Mat gray(300, 400, CV_8U, cv::Scalar(255));
        for (int row = 1; row < 8; row += 2)
            gray.rowRange(40 + 28 * row, 40 + 28 * (row + 1)).setTo(244);
        gray.rowRange(264, 300).setTo(236);
        if (drawnBarLine)
            gray.row(264).setTo(201);
        gray.row(40).setTo(180);
        if (ruledRows) {
            for (int row = 1; row < 8; ++row)
                gray.row(40 + 28 * row).setTo(180);
        }
        return gray;
    };
    std::vector<std::array<int, 3>> across{{40, 0, 399}, {264, 0, 399}};
    for (int row = 1; row < 8; ++row)
        across.push_back({40 + 28 * row, 0, 399});
    const RulingLines lines = drawnLines(area.size(), across, {});
    const auto text = [](const std::vector<std::pair<int, int>> &bar) {
        cv::Mat ink = cv::Mat::zeros(300, 400, CV_8U);
        for (int row = -1; row < 8; ++row) {
            for (const int x : {10, 150, 290})
                ink(cv::Rect(x, 48 + 28 * row, 60, 12)).setTo(255);
        }
        for (const auto &[x, width] : bar)
            ink(cv::Rect(x, 276, width, 12)).setTo(255);
        return ink;
    };
    const struct Case {
        const char *what;
        cv::Mat gray, ink;
        int bottom;
    } cases[] = {
        {"a status bar", picture(true, false), text({{10, 80}}), 264},
        // Words a full-width comma's room apart are one status.
        {"a status of two words", picture(true, false), text({{10, 60}, {82, 90}}), 264},
        // A band's edge is no line drawn: nothing tells the bar from a last row.
        {"a band under the rows without a line", picture(false, false), text({{10, 80}}), 300},
        // Rows ruled by drawn lines: the last one of one name is the table's.
        {"ruled rows", picture(true, true), text({{10, 80}}), 300},
        // A label and an amount in their columns: a last row, as a total is.
        {"a row of two cells", picture(true, false), text({{10, 60}, {290, 60}}), 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Rect inside = TableGrid::aboveStatusBar(lines, c.gray, c.ink, area, 12);
        EXPECT_EQ(inside.y, 0);
        EXPECT_EQ(inside.br().y, c.bottom);
    }
}

TEST(TableGrid, TakesAHeadersBandOfSectionsAndTheStripedRowsUnderItForOneList)
{
    // A tree view with no grid lines whose picture starts at its header (letters 14 pixels
    // tall): the header's sections parted by lines down from y 1 to its rule at y 30, no
    // frame round the list, the rows under it ruled by their stripes' edges alone, 36
    // pixels apart. The band alone is a table of one row, and the rows none; together they
    // are one list laid out by its text, its columns parted at the sections' lines.
    const cv::Size size(400, 300);
    std::vector<std::array<int, 3>> across{{30, 2, 395}};
    const std::vector<std::array<int, 3>> down{{100, 1, 30}, {200, 1, 30}, {300, 1, 30}};
    for (int y = 66; y <= 246; y += 36)
        across.push_back({y, 0, 399});
    const TableGrid::Found found = TableGrid::ruled(drawnLines(size, across, down), size, 14);
    EXPECT_TRUE(found.grids.empty());
    EXPECT_TRUE(found.rowRuledAreas.empty());
    ASSERT_EQ(found.openAreas.size(), 1u);
    EXPECT_LE(found.openAreas.front().y, 1);
    EXPECT_GE(found.openAreas.front().br().y, 246);
    EXPECT_LE(found.openAreas.front().x, 2);
    ASSERT_EQ(found.headerSections.front().size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(found.headerSections.front()[k], 100 * int(k + 1), 2);
    // A band whose rules run as wide as the stripes' edges (letters 20 pixels tall, rows 52
    // apart): its rules are the first of the run, and the area reaches over it.
    const cv::Size tall(400, 600);
    std::vector<std::array<int, 3>> run{{84, 0, 399}, {135, 0, 399}};
    for (int y = 188; y <= 500; y += 52)
        run.push_back({y, 0, 399});
    const TableGrid::Found within =
        TableGrid::ruled(drawnLines(tall, run, {{100, 84, 135}, {200, 84, 135}, {300, 84, 135}}), tall, 20);
    EXPECT_TRUE(within.grids.empty());
    ASSERT_EQ(within.openAreas.size(), 1u);
    EXPECT_LE(within.openAreas.front().y, 84);
    EXPECT_EQ(within.headerSections.front().size(), 3u);
    // With no rows ruled under it, a ruled row of cells is a table of its own, as ever.
    const TableGrid::Found alone = TableGrid::ruled(drawnLines(size, {{30, 2, 395}}, down), size, 14);
    ASSERT_EQ(alone.grids.size(), 1u);
    EXPECT_EQ(alone.grids.front().rowCount, 1);
}

TEST(TableGrid, TakesAHeadersBandOfSectionsInsideAFrameForTheListsHeader)
{
    // A list in its frame (x 10 to 390, y 10 to 230), letters 12 pixels tall, whose header's
    // sections are parted by lines down from y 16 to its rule at y 40 and the rule runs
    // from x 16 to 384: the header's lines stand clear of the frame. Under the header rows
    // no line parts. The frame round the band is no table, and the band alone was the
    // picture's one table of one row: together they are one list laid out by its text.
    const cv::Size size(400, 240);
    const std::vector<std::array<int, 3>> across{{10, 10, 390}, {230, 10, 390}, {40, 16, 384}, {16, 16, 384}};
    const std::vector<std::array<int, 3>> down{{10, 10, 230}, {390, 10, 230}, {100, 16, 40}, {200, 16, 40}, {300, 16, 40}};
    const TableGrid::Found found = TableGrid::ruled(drawnLines(size, across, down), size, 12);
    EXPECT_TRUE(found.grids.empty());
    ASSERT_EQ(found.openAreas.size(), 1u);
    EXPECT_GE(found.openAreas.front().br().y, 228);
    EXPECT_LE(found.openAreas.front().y, 16);
    ASSERT_EQ(found.headerSections.front().size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(found.headerSections.front()[k], 100 * int(k + 1), 2);
}

TEST(TableGrid, TakesNoBoundaryFromARunThatDividesNoCell)
{
    // Three rows and three columns, 100 by 40 pixels each.
    const std::vector<std::array<int, 3>> rules = {{10, 10, 310}, {50, 10, 310}, {90, 10, 310}, {130, 10, 310}};
    const std::vector<std::array<int, 3>> columns = {{10, 10, 130}, {110, 10, 130}, {210, 10, 130}, {310, 10, 130}};
    const auto with = [](std::vector<std::array<int, 3>> lines, std::array<int, 3> extra) {
        lines.push_back(extra);
        return lines;
    };
    const struct Case {
        const char *what;
        RulingLines lines;
        LayoutShape want;
        int cells;
    } cases[] = {
        {"the grid alone", drawnLines({330, 150}, rules, columns), {3, 3, 0}, 9},
        // Blurred letters run together along a third of one cell: no row boundary.
        {"a short run across a cell", drawnLines({330, 150}, with(rules, {75, 20, 55}), columns), {3, 3, 0}, 9},
        {"a short run down a cell", drawnLines({330, 150}, rules, with(columns, {160, 55, 70})), {3, 3, 0}, 9},
        // A rule under the first cell only (a header over two rows beside it) is a
        // boundary: the cells beside it span both rows.
        {"a rule under one cell", drawnLines({330, 150}, with(rules, {30, 10, 110}), columns), {4, 3, 0}, 10},
    };
    for (const Case &c : cases) {
        const TableGrid::Found found = TableGrid::ruled(c.lines, {330, 150}, 12);
        ASSERT_EQ(found.grids.size(), 1u) << c.what;
        EXPECT_EQ(layoutShapeOf(found.grids.front()), c.want) << c.what;
        EXPECT_EQ(int(found.grids.front().cells.size()), c.cells) << c.what;
    }
}

TEST(TableGrid, TakesARuleThatFadesInACellAsRunningOnToTheEdge)
{
    // Three rows and three columns, 100 by 40 pixels each; the rule under the first row
    // drawn from `from` to `to`. (Cells over two rows count as one cell, not as merged.)
    const auto table = [](int from, int to) {
        return drawnLines({330, 150}, {{10, 10, 310}, {50, from, to}, {90, 10, 310}, {130, 10, 310}},
                          {{10, 10, 130}, {110, 10, 130}, {210, 10, 130}, {310, 10, 130}});
    };
    const struct Case {
        const char *what;
        int from, to;
        LayoutShape want;
        int cells;
    } cases[] = {
        {"fading in the last cell", 10, 250, {3, 3, 0}, 9},
        {"fading in the middle cell", 10, 160, {3, 3, 0}, 9},
        {"fading back in the first cell", 60, 310, {3, 3, 0}, 9},
        // Ending at a line down: the cell beyond spans both rows, as a header's does.
        {"ending at a line down", 10, 210, {3, 3, 0}, 8},
        // Dividing no cell before it: no rule there to run on.
        {"a stub in the first cell", 10, 45, {2, 3, 0}, 6},
    };
    for (const Case &c : cases) {
        const TableGrid::Found found = TableGrid::ruled(table(c.from, c.to), {330, 150}, 12);
        ASSERT_EQ(found.grids.size(), 1u) << c.what;
        EXPECT_EQ(layoutShapeOf(found.grids.front()), c.want) << c.what;
        EXPECT_EQ(int(found.grids.front().cells.size()), c.cells) << c.what;
    }
}

TEST(TableGrid, KeepsACellOverTwoRowsBesideARowsLastCellDrawnWithoutItsLine)
{
    // A two-level header, as a chat program draws it: a group's name over the first two
    // columns, "合计" over both header rows in the third. The second header row's last
    // cell has no line after it, though "合计" stands beside it; below, a row of figures.
    // Three columns 100 pixels wide, three rows 40 pixels high.
    const auto table = [](bool joined) {
        RulingLines lines = drawnLines({330, 150}, {{10, 10, 310}, {50, 10, 210}, {90, 10, 310}, {130, 10, 310}},
                                       {{10, 10, 130}, {110, 50, 130}, {210, 10, 130}, {310, 10, 130}});
        lines.vertical.col(210).rowRange(51, 90).setTo(0);
        if (!joined) {
            // Two runs apart, not one joined across the gap: the line is seen in part.
            lines.verticalSegments[2] = {210, 10, 50, 1};
            lines.verticalSegments.push_back({210, 90, 130, 1});
        }
        return lines;
    };
    const struct Case {
        const char *what;
        bool joined;
        int cells;
    } cases[] = {
        // The group's name, "合计" over two rows, two headings, three figures.
        {"the line's run joined across the gap", true, 7},
        {"the line seen in two runs", false, 8},
    };
    for (const Case &c : cases) {
        const TableGrid::Found found = TableGrid::ruled(table(c.joined), {330, 150}, 12);
        ASSERT_EQ(found.grids.size(), 1u) << c.what;
        const TableGrid &grid = found.grids.front();
        EXPECT_EQ(layoutShapeOf(grid), (LayoutShape{3, 3, 1})) << c.what;
        EXPECT_EQ(int(grid.cells.size()), c.cells) << c.what;
        const bool overTwoRows = std::any_of(grid.cells.begin(), grid.cells.end(), [](const TableGrid::Cell &cell) {
            return cell.columns.lower == 2 && cell.rows.lower == 0 && cell.rows.upper == 1;
        });
        EXPECT_EQ(overTwoRows, c.joined) << c.what;
    }
}

TEST(TableGrid, TakesNoLettersStrokeBesideALineForAColumn)
{
    // Five rows 30 pixels high, two columns; a stroke down at `x` from the rule above the
    // third row to `to` (an "M"'s first stem or an "i", blurred into the rule), or a rule
    // down all rows (a narrow column's). Letters 12 pixels high.
    const auto table = [](int x, int from, int to, bool allRows) {
        std::vector<std::array<int, 3>> down = {{10, 10, 160}, {210, 10, 160}, {330, 10, 160}};
        down.push_back(allRows ? std::array{x, 10, 160} : std::array{x, from, to});
        return drawnLines({340, 170}, {{10, 10, 330}, {40, 10, 330}, {70, 10, 330}, {100, 10, 330}, {130, 10, 330}, {160, 10, 330}},
                          down);
    };
    const struct Case {
        const char *what;
        int x, from, to;
        bool allRows;
        int columns;
    } cases[] = {
        {"a stem beside the table's side", 22, 70, 90, false, 2},
        {"a stem beside a line between columns", 222, 70, 90, false, 2},
        {"a narrow column", 30, 10, 160, true, 3},
        // An "i" under its dot, blurred into the rule above, amid a word.
        {"a stroke hanging from a rule amid a cell", 150, 70, 90, false, 2},
        // A small picture's "1", lengthened by a JPEG's ringing towards both rules.
        {"a stroke short of both rules", 150, 74, 96, false, 2},
        // Far from any line: a rule dividing one cell, as under a merged cell.
        {"a line down one cell in the middle", 110, 70, 100, false, 3},
    };
    for (const Case &c : cases) {
        const TableGrid::Found found = TableGrid::ruled(table(c.x, c.from, c.to, c.allRows), {340, 170}, 12);
        ASSERT_EQ(found.grids.size(), 1u) << c.what;
        EXPECT_EQ(found.grids.front().rowCount, 5) << c.what;
        EXPECT_EQ(found.grids.front().columnCount, c.columns) << c.what;
    }
}

TEST(FalseRuns, DropsAShortRunThatMeetsNoLineInsideAGrid)
{
    // Three columns 100 pixels wide between lines down, rules above and below; a level run
    // through the middle row from `from` to `to` (the middles of blurred figures run
    // together, or a rule).
    const auto table = [](int from, int to, bool linesDown) {
        std::vector<std::array<int, 3>> down;
        if (linesDown)
            down = {{10, 10, 130}, {110, 10, 130}, {210, 10, 130}, {310, 10, 130}};
        return drawnLines({330, 150}, {{10, 10, 310}, {70, from, to}, {130, 10, 310}}, down);
    };
    const struct Case {
        const char *what;
        int from, to;
        bool linesDown;
        bool kept;
    } cases[] = {
        {"a short run meeting no line", 130, 190, true, false},
        {"a short run from a line down", 110, 170, true, true},
        {"a short run to the table's side", 250, 310, true, true},
        {"a long run whose ends faded", 20, 300, true, true},
        {"a short run without lines down", 130, 190, false, true},
    };
    const cv::Mat noInk = cv::Mat::zeros(150, 330, CV_8U);
    for (const Case &c : cases) {
        const RulingLines kept = FalseLines::withoutRunsThroughText(table(c.from, c.to, c.linesDown), noInk);
        const bool found = std::any_of(kept.horizontalSegments.begin(), kept.horizontalSegments.end(),
                                       [](const RulingLines::Segment &s) { return s.position == 70; });
        EXPECT_EQ(found, c.kept) << c.what;
    }
}

TEST(TableGrid, LeavesOutBoxesSetInLineWithARoundedTable)
{
    // A ruled table of two columns and three rows whose frame has rounded corners (its top
    // and bottom rules stop short of its sides), between a chat's message bubbles: their
    // left sides run on into the table's, and each bubble's rules are short of its width.
    enum class Around { nothing, bubbles, bubbleOverAColumn, fadedHeader };
    const auto found = [](Around around) {
        std::vector<std::array<int, 3>> across{{100, 106, 294}, {130, 100, 300}, {160, 100, 300}, {190, 106, 294}};
        std::vector<std::array<int, 3>> down{{200, 100, 190}, {300, 106, 184}};
        if (around == Around::fadedHeader) {
            // A header band above, turned level from a photo: its edges fade before the
            // table's side, but the line between the columns runs down through it.
            across.insert(across.end(), {{40, 130, 294}, {70, 100, 250}});
            down = {{200, 40, 190}, {300, 106, 184}, {100, 72, 184}};
        } else if (around == Around::bubbles) {
            across.insert(across.end(), {{40, 104, 220}, {70, 104, 220}, {210, 104, 180}, {240, 104, 180}});
            down.push_back({100, 42, 238});
        } else if (around == Around::bubbleOverAColumn) {
            // A bubble below whose right side stands over the table's second column.
            across.insert(across.end(), {{210, 104, 250}, {240, 104, 250}});
            down.insert(down.end(), {{100, 106, 238}, {250, 212, 238}});
        } else {
            down.push_back({100, 106, 184});
        }
        return TableGrid::ruled(drawnLines({400, 300}, across, down), {400, 300}, 12);
    };
    for (const bool bubbles : {false, true}) {
        SCOPED_TRACE(bubbles ? "between bubbles" : "alone");
        const TableGrid::Found f = found(bubbles ? Around::bubbles : Around::nothing);
        ASSERT_EQ(f.grids.size(), 1u);
        EXPECT_EQ(f.grids.front().rowCount, 3);
        EXPECT_EQ(f.grids.front().columnCount, 2);
        EXPECT_EQ(f.grids.front().bounds.y, 100);
        // The rounded rules close it (where no bubble's side goes on past them).
        EXPECT_EQ(f.grids.front().framedAbove, !bubbles);
        EXPECT_EQ(f.grids.front().framedBelow, !bubbles);
    }
    const TableGrid::Found under = found(Around::bubbleOverAColumn);
    ASSERT_EQ(under.grids.size(), 1u);
    EXPECT_EQ(under.grids.front().rowCount, 3);
    EXPECT_EQ(under.grids.front().columnCount, 2);
    EXPECT_EQ(under.grids.front().cells.size(), 6u);
    const TableGrid::Found f = found(Around::fadedHeader);
    ASSERT_EQ(f.grids.size(), 1u);
    EXPECT_EQ(f.grids.front().rowCount, 5);
    EXPECT_EQ(f.grids.front().bounds.y, 40);
}

TEST(TableGrid, TakesNoTableFromARowOfButtons)
{
    // Letters 12 px tall. A pagination bar's buttons joined into one group ("‹ 1 2 3 ›"),
    // a line's height and padding tall, is no table; a header band of sections as wide as
    // columns is, a row of boxes twice as tall (cells of two lines each) is, and so are two
    // rows of such boxes (digits in small boxes).
    const auto boxes = [](int rows, int tall, int wide, int count) {
        std::vector<std::array<int, 3>> across, down;
        for (int r = 0; r <= rows; ++r)
            across.push_back({100 + r * tall, 50, 50 + count * wide});
        for (int c = 0; c <= count; ++c)
            down.push_back({50 + c * wide, 100, 100 + rows * tall});
        return TableGrid::ruled(drawnLines({500, 300}, across, down), {500, 300}, 12).grids.size();
    };
    EXPECT_EQ(boxes(1, 26, 30, 5), 0u) << "a pagination bar";
    EXPECT_EQ(boxes(1, 26, 60, 4), 0u) << "a group of buttons with words";
    EXPECT_EQ(boxes(1, 26, 100, 4), 1u) << "a header band";
    EXPECT_EQ(boxes(1, 52, 30, 5), 1u) << "cells of two lines";
    EXPECT_EQ(boxes(2, 26, 30, 5), 1u) << "two rows of boxes";
}

TEST(StrayText, TakesNoFilledShapeOrLoneEmptyBoxForText)
{
    // A line of letters (strokes two pixels wide) beside a chat's round picture of a
    // person, a row of check boxes apart from each other, and a word whose character is a
    // box among its neighbours.
    const int letter = 14;
    cv::Mat ink = cv::Mat::zeros(160, 400, CV_8U);
    const cv::Rect word(80, 20, 60, letter);
    for (int x = word.x; x < word.br().x; x += 7)
        ink(cv::Rect(x, word.y, 2, letter)).setTo(255);
    cv::circle(ink, {40, 27}, 17, 255, cv::FILLED);
    for (int k = 0; k < 4; ++k)
        cv::rectangle(ink, cv::Rect(20 + 40 * k, 70, 22, 22), 255, 2);
    // 口 of a heading twice the text's size, between two other characters.
    const cv::Rect heading(200, 110, 30, 30);
    cv::rectangle(ink, heading, 255, 3);
    ink(cv::Rect(180, 110, 3, 30)).setTo(255);
    ink(cv::Rect(236, 110, 3, 30)).setTo(255);
    const cv::Mat stray = StrayText::strayInk(ink, {}, letter);
    EXPECT_EQ(cv::countNonZero(stray(word)), cv::countNonZero(ink(word)));
    EXPECT_EQ(cv::countNonZero(stray(cv::Rect(20, 8, 40, 40))), 0) << "the round picture";
    EXPECT_EQ(cv::countNonZero(stray(cv::Rect(0, 60, 200, 40))), 0) << "the check boxes";
    EXPECT_EQ(cv::countNonZero(stray(heading)), cv::countNonZero(ink(heading))) << "the character shaped as a box";
}

TEST(StrayText, TakesNoHairlineOutlineForTextInLargeLetters)
{
    // What is left of a filled pill turned over as a band (a phone's camera island): its
    // outline one pixel wide, seen in pieces, beside a word. In letters 30 pixels tall the
    // outline is no text and the word's strokes (three pixels) are; in letters 14 pixels
    // tall strokes are a pixel wide, and the same pieces are kept as letters' strokes.
    for (const int letter : {30, 14}) {
        SCOPED_TRACE(letter);
        const int stroke = letter >= 24 ? 3 : 1;
        cv::Mat ink = cv::Mat::zeros(200, 600, CV_8U);
        const cv::Rect word(40, 60, 90, letter);
        for (int x = word.x; x < word.br().x; x += 12)
            ink(cv::Rect(x, word.y, stroke, letter)).setTo(255);
        const cv::Rect pill(250, 40, 240, 2 * letter);
        cv::ellipse(ink, {pill.x + pill.width / 2, pill.y + pill.height / 2}, {pill.width / 2, pill.height / 2}, 0, 0, 360,
                    255, 1);
        for (int x = pill.x; x < pill.br().x; x += 9)
            ink.colRange(x, x + 1).rowRange(pill.y, pill.br().y + 1).setTo(0);
        const cv::Mat stray = StrayText::strayInk(ink, {}, letter);
        EXPECT_EQ(cv::countNonZero(stray(word)), cv::countNonZero(ink(word)));
        const cv::Rect around = cv::Rect(pill.x - 2, pill.y - 2, pill.width + 4, pill.height + 4);
        if (letter >= 24)
            EXPECT_EQ(cv::countNonZero(stray(around)), 0) << "the outline";
        else
            EXPECT_GT(cv::countNonZero(stray(around)), cv::countNonZero(ink(around)) / 2) << "small letters' strokes";
    }
}

TEST(StrayText, TakesNoOpenOutlineWiderThanThreeLettersForText)
{
    // Letters 30 pixels tall. A floating button's shadowed lower edge: a curve three pixels
    // thick, 150 wide, its ends rising 30 pixels. An underlined word as wide: its letters
    // stand on the underline and are one piece with it.
    const int letter = 30;
    cv::Mat ink = cv::Mat::zeros(200, 400, CV_8U);
    const cv::Rect edge(40, 40, 150, 34);
    cv::ellipse(ink, {edge.x + edge.width / 2, edge.y}, {edge.width / 2 - 2, edge.height - 2}, 0, 0, 180, 255, 3);
    const cv::Rect underlined(200, 120, 150, 36);
    for (int x = underlined.x; x < underlined.br().x - 4; x += 18)
        ink(cv::Rect(x, underlined.y, 4, letter)).setTo(255);
    ink(cv::Rect(underlined.x, underlined.y + letter, underlined.width, 3)).setTo(255);
    // What a dark window's bar leaves of a rule: one pixel tall and as wide as the edge.
    const cv::Rect rule(40, 170, 150, 1);
    ink(rule).setTo(255);
    const cv::Mat stray = StrayText::strayInk(ink, {}, letter);
    EXPECT_EQ(cv::countNonZero(stray(edge)), 0) << "the button's edge";
    EXPECT_EQ(cv::countNonZero(stray(underlined)), cv::countNonZero(ink(underlined))) << "the underlined word";
    EXPECT_EQ(cv::countNonZero(stray(rule)), 0) << "the rule";
}

TEST(StrayText, TellsARowItCouldNotPlaceFromATitle)
{
    // A ruled table of three columns and three rows, each cell's text a word at its left,
    // under a line of text 10 px above its top rule.
    const int letter = 14;
    const RulingLines lines = drawnLines({420, 220},
                                         {{100, 100, 400}, {130, 100, 400}, {160, 100, 400}, {190, 100, 400}},
                                         {{100, 100, 190}, {200, 100, 190}, {300, 100, 190}, {400, 100, 190}});
    const struct Case {
        const char *what;
        std::vector<std::pair<int, int>> above; // words of the line above: { x, width }
        int rows;                               // of the table
        bool unplacedRow;
        std::vector<int> bars = {}; // the line's own bars, upright strokes a line tall
    } cases[] = {
        {"headings set as the cells' text", {{110, 30}, {210, 30}, {310, 30}}, 4, false},
        // A header run together or set off its columns' text: no row, but said.
        {"words in the columns, set otherwise", {{150, 20}, {250, 20}}, 3, true},
        {"a title across the columns", {{110, 220}}, 3, false},
        // A terminal's header whose wide characters push its bars off the body's: parted by
        // its own bars into as many fields as columns, each its column's heading.
        {"headings parted by their own bars", {{140, 60}, {255, 50}, {370, 40}}, 4, false, {225, 335}},
        {"headings crossing the columns, no bars", {{140, 60}, {255, 50}, {370, 40}}, 3, false, {}},
        {"one bar too few", {{140, 60}, {255, 50}, {370, 40}}, 3, false, {225}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(220, 420, CV_8U);
        // Letters as strokes two pixels wide, as text's ink is (a filled block is no text).
        const auto word = [&](int x, int y, int width) {
            for (int at = x; at + 2 <= x + width; at += 7)
                ink(cv::Rect(at, y, 2, letter)).setTo(255);
            ink(cv::Rect(x + width - 2, y, 2, letter)).setTo(255);
        };
        for (int r = 0; r < 3; ++r) {
            for (int x : {110, 210, 310})
                word(x, 108 + 30 * r, 30);
        }
        // A line's own bars are told from its letters by being upright strokes alone: its
        // words here are of round letters, each an outline.
        const auto roundWord = [&](int x, int y, int width) {
            for (int at = x; at + 5 <= x + width; at += 7)
                cv::rectangle(ink, cv::Rect(at, y, 5, letter), 255);
        };
        for (const auto &[x, width] : c.above) {
            if (c.bars.empty())
                word(x, 76, width);
            else
                roundWord(x, 76, width);
        }
        for (const int x : c.bars)
            ink(cv::Rect(x, 75, 1, letter + 2)).setTo(255);
        std::vector<TableGrid> grids = TableGrid::ruled(lines, ink.size(), letter).grids;
        ASSERT_EQ(grids.size(), 1u);
        const std::vector<StrayText::Line> stray = StrayText::place(ink, grids, letter);
        EXPECT_EQ(grids.front().rowCount, c.rows);
        // Each heading wholly in its own cell, and no bar in any.
        if (c.rows == 4 && !c.bars.empty()) {
            for (const TableGrid::Cell &cell : grids.front().cells) {
                if (cell.rows.lower != 0)
                    continue;
                const auto &[x, width] = c.above[size_t(cell.columns.lower)];
                EXPECT_LE(cell.box.x, x) << cell.columns.lower;
                EXPECT_GE(cell.box.br().x, x + width) << cell.columns.lower;
                for (const int bar : c.bars)
                    EXPECT_FALSE(bar >= cell.box.x && bar < cell.box.br().x) << cell.columns.lower;
            }
        }
        ASSERT_EQ(stray.size(), c.rows == 4 ? 0u : 1u);
        if (!stray.empty()) {
            EXPECT_EQ(stray.front().place, StrayText::Line::Place::header);
            EXPECT_EQ(stray.front().unplacedRow, c.unplacedRow);
        }
    }
}

TEST(StrayText, TakesNoMarkLowerThanHalfALetterForALine)
{
    // Letters 9 pixels tall, an odd height: a scrollbar's arrow 4 pixels tall over the
    // table is lower than half a letter, and no line of text (it was read as "全", a header
    // line, and the table's rows were taken for the sheet's one lower). A mark 5 pixels
    // tall is over half a letter and stays a line.
    const int letter = 9;
    const RulingLines lines = drawnLines({420, 220},
                                         {{100, 100, 400}, {130, 100, 400}, {160, 100, 400}, {190, 100, 400}},
                                         {{100, 100, 190}, {200, 100, 190}, {300, 100, 190}, {400, 100, 190}});
    for (const int height : {4, 5}) {
        SCOPED_TRACE(height);
        cv::Mat ink = cv::Mat::zeros(220, 420, CV_8U);
        for (int r = 0; r < 3; ++r) {
            for (int x : {110, 210, 310}) {
                for (int at = x; at < x + 30; at += 6)
                    ink(cv::Rect(at, 110 + 30 * r, 2, letter)).setTo(255);
            }
        }
        // A triangle pointing up, 7 pixels wide at its base.
        for (int y = 0; y < height; ++y)
            ink(cv::Rect(380 - y * 3 / height, 80 + y, 1 + 2 * (y * 3 / height), 1)).setTo(255);
        std::vector<TableGrid> grids = TableGrid::ruled(lines, ink.size(), letter).grids;
        ASSERT_EQ(grids.size(), 1u);
        EXPECT_EQ(StrayText::place(ink, grids, letter).size(), height == 4 ? 0u : 1u);
    }
}

TEST(TableGrid, JoinsAColumnOfIconsToTheNamesBesideThem)
{
    // A list laid out by its text, letters 14 pixels tall: a column of icons 16 pixels
    // square (x 20 to 36) set 14 pixels before the names (x 50), further than the
    // columns' gap, then a column of figures. The icons hold no text: with the heading
    // run on over both columns they are the names' icons, and the list has two columns.
    const int letter = 14;
    const auto word = [](cv::Mat &ink, int x, int y, int width) {
        for (int at = x; at + 2 <= x + width; at += 6)
            ink(cv::Rect(at, y, 2, letter)).setTo(255);
    };
    const auto iconAt = [](cv::Mat &ink, int kind, int x, int y) {
        const cv::Rect box(x, y, 16, 16);
        if (kind == 0) { // a document: an outline with a line inside
            cv::rectangle(ink, box, 255, 2);
            ink(cv::Rect(x + 4, y + 7, 8, 2)).setTo(255);
        } else if (kind == 1) {
            cv::circle(ink, {x + 8, y + 8}, 8, 255, cv::FILLED);
        } else if (kind == 2) {
            cv::line(ink, box.tl(), box.br() - cv::Point(1, 1), 255, 2);
            cv::line(ink, {x + 15, y}, {x, y + 15}, 255, 2);
        } else {
            for (int k = 0; k < 4; ++k)
                ink(cv::Rect(x, y + 4 * k, 16, 2)).setTo(255);
        }
    };
    const struct Case {
        const char *what;
        bool headingOverBoth;
        bool alike;
        int columns;
    } cases[] = {
        {"icons alike under a heading over both columns", true, true, 2},
        {"icons under a heading of their own", false, true, 3},
        {"shapes of four kinds", true, false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(200, 300, CV_8U);
        TableGrid grid;
        grid.rowCount = 5;
        grid.columnCount = 3;
        grid.columnsByText = true;
        grid.bounds = cv::Rect(10, 5, 280, 160);
        if (c.headingOverBoth) {
            grid.cells.push_back({{0, 0}, {0, 1}, cv::Rect(15, 8, 165, 24)});
            word(ink, 20, 12, 40);
        } else {
            grid.cells.push_back({{0, 0}, {0, 0}, cv::Rect(15, 8, 29, 24)});
            grid.cells.push_back({{0, 0}, {1, 1}, cv::Rect(46, 8, 134, 24)});
            word(ink, 20, 12, 14);
            word(ink, 50, 12, 40);
        }
        grid.cells.push_back({{0, 0}, {2, 2}, cv::Rect(190, 8, 90, 24)});
        word(ink, 200, 12, 40);
        for (int r = 1; r < 5; ++r) {
            const int y = 8 + 30 * r;
            grid.cells.push_back({{r, r}, {0, 0}, cv::Rect(15, y, 29, 24)});
            grid.cells.push_back({{r, r}, {1, 1}, cv::Rect(46, y, 134, 24)});
            grid.cells.push_back({{r, r}, {2, 2}, cv::Rect(190, y, 90, 24)});
            iconAt(ink, c.alike ? 0 : r - 1, 20, y + 3);
            word(ink, 50, y + 4, 60);
            word(ink, 220, y + 4, 40);
        }
        TableGrid::joinIconColumns(grid, ink, letter);
        EXPECT_EQ(grid.columnCount, c.columns);
        for (const TableGrid::Cell &cell : grid.cells) {
            EXPECT_LT(cell.columns.upper, grid.columnCount);
            if (c.columns == 2 && cell.columns.lower == 0) {
                EXPECT_EQ(cell.columns.upper, 0);
                EXPECT_LE(cell.box.x, 20) << "the icon in its name's cell";
            }
        }
    }
}

TEST(TableGrid, LaysOutByTheTextTheRowsUnderAHeaderWhoseSectionsAloneAreParted)
{
    // A list view in its frame (x 10 to 390, y 20 to 220), letters 12 pixels tall: header
    // sections parted by lines down from y 20 to the header's rule at 45, rows below that no
    // line parts. Those lines bound no column of the rows: the text lays the area out. Where
    // the lines down run through the rows, or through most of them, they are the table's.
    const cv::Size size(400, 240);
    const std::vector<std::array<int, 3>> frame{{20, 10, 390}, {220, 10, 390}, {45, 10, 390}};
    const std::vector<std::array<int, 3>> sides{{10, 20, 220}, {390, 20, 220}};
    const auto with = [](std::vector<std::array<int, 3>> lines, const std::vector<std::array<int, 3>> &more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    const std::vector<std::array<int, 3>> sections{{100, 20, 45}, {200, 20, 45}, {300, 20, 45}};
    std::vector<std::array<int, 3>> stripes;
    for (int y = 20; y <= 220; y += 25)
        stripes.push_back({y, 10, 390});
    const struct Case {
        const char *what;
        std::vector<std::array<int, 3>> across, down;
        bool laidOutByText;
    } cases[] = {
        {"header sections over unruled rows", frame, with(sides, sections), true},
        // A scrollbar's trough beside the rows parts them by a sliver no text fits in.
        {"with a scrollbar beside the rows", frame, with(with(sides, sections), {{378, 45, 220}}), true},
        // A window's bar parted by a box (a path field) over the list's unparted header.
        {"a window's bar over the list", with(frame, {{70, 10, 390}}), with(sides, {{100, 20, 45}}), true},
        // A title over a bar parted by its box, a sliver between the lines over the bar: a
        // sliver is no row.
        {"a sliver over a window's bar", {{20, 10, 390}, {45, 10, 390}, {49, 10, 390}, {75, 10, 390}, {220, 10, 390}},
         with(sides, {{100, 49, 75}}), true},
        {"lines down through every row", frame, with(sides, {{100, 20, 220}, {200, 20, 220}, {300, 20, 220}}), false},
        {"lines down through three rows", with(frame, {{70, 10, 390}, {95, 10, 390}}),
         with(sides, {{100, 20, 95}, {200, 20, 95}, {300, 20, 95}}), false},
        // A sliver two thirds of a letter tall between a title's rule and a bar's.
        {"a taller sliver over a window's bar", {{20, 10, 390}, {45, 10, 390}, {56, 10, 390}, {75, 10, 390}, {220, 10, 390}},
         with(sides, {{100, 56, 75}}), true},
        // Under the parted header one row of one line only: a note across the table.
        {"one short row under the header", {{20, 10, 390}, {60, 10, 390}, {45, 10, 390}},
         {{10, 20, 60}, {390, 20, 60}, {100, 20, 45}, {200, 20, 45}}, false},
        // Rows ruled by their stripes' edges beside a scrollbar's trough, the header's
        // sections lost with its rule: the trough parts no row, and the one column as wide
        // as the table is laid out by its text.
        {"striped rows beside a trough", stripes, with(sides, {{378, 20, 220}}), true},
        // Digits in boxes narrower than two letters: no column is as wide as a table.
        {"narrow boxes", stripes, with(sides, {{40, 20, 220}, {70, 20, 220}, {100, 20, 220}, {130, 20, 220}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TableGrid::Found found = TableGrid::ruled(drawnLines(size, c.across, c.down), size, 12);
        EXPECT_EQ(found.grids.empty(), c.laidOutByText);
        EXPECT_EQ(found.openAreas.size(), c.laidOutByText ? 1u : 0u);
        if (!c.laidOutByText && !found.grids.empty()) {
            EXPECT_GE(found.grids.front().columnCount, 3);
        }
    }
    // Where the header's sections part, for the text's columns.
    const TableGrid::Found found = TableGrid::ruled(drawnLines(size, frame, with(with(sides, sections), {{378, 45, 220}})), size, 12);
    ASSERT_EQ(found.headerSections.size(), 1u);
    EXPECT_EQ(found.headerSections.front(), (std::vector<int>{100, 200, 300}));
}

TEST(TableGrid, LeavesOutTheSeparatorsAndIconsAtTheLeftOfTheHeadings)
{
    // A header row of four cells 100 pixels wide from x 0, letters 12 pixels tall, each
    // heading a word 30 wide 20 pixels into its cell; at the left of the cells a shape
    // (a section's separator, 1 x 12, or an icon, 12 x 14) 2 pixels in, and a body row
    // under it. Alike in half the headings or more, the shapes are no text: the cells start
    // at their headings. A shape at one heading alone, or a word set close after it, stays.
    struct Case {
        const char *what;
        int shapeWidth;
        std::vector<int> shaped; // the cells with the shape
        int wordAt;              // the heading's x inside its cell
        bool leftOut;
    };
    const Case cases[] = {
        {"separators at every heading but the first", 1, {1, 2, 3}, 20, true},
        {"an icon before every heading", 12, {0, 1, 2, 3}, 20, true},
        {"a separator at one heading alone", 1, {2}, 20, false},
        {"a mark set close before every heading", 12, {0, 1, 2, 3}, 16, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(80, 400, CV_8U);
        TableGrid grid = headingsOverARow(ink, 4, c.wordAt);
        for (int col = 0; col < 4; ++col) {
            if (std::find(c.shaped.begin(), c.shaped.end(), col) != c.shaped.end())
                ink(cv::Rect(col * 100 + 2, 11, c.shapeWidth, 14)).setTo(255);
        }
        const std::vector<TableGrid::Cell> before = grid.cells;
        TableGrid::leaveOutHeaderControls(grid, ink, 12);
        for (int col = 0; col < 4; ++col) {
            const bool shaped = std::find(c.shaped.begin(), c.shaped.end(), col) != c.shaped.end();
            const cv::Rect &box = grid.cells[size_t(col)].box;
            if (c.leftOut && shaped) {
                EXPECT_GT(box.x, col * 100 + 2 + c.shapeWidth);
                EXPECT_LE(box.x, col * 100 + c.wordAt);
                EXPECT_EQ(box.br().x, before[size_t(col)].box.br().x);
            } else {
                EXPECT_EQ(box, before[size_t(col)].box);
            }
            // The body keeps its cells.
            EXPECT_EQ(grid.cells[size_t(4 + col)].box, before[size_t(4 + col)].box);
        }
    }
}

TEST(TableGrid, LeavesOutTheIconsBeforeAColumnsRows)
{
    // A column of six rows under a heading, cells 200 pixels wide from x 0, letters 12
    // pixels tall; each row's text a word of letters 12 tall and 4 wide a pixel apart (as
    // many as the row's number and four more), and before it, 3 pixels into the cell, a
    // shape: an icon (a box 14 wide and 16 tall round a bar, as a file list draws it), or a
    // sign or a letter as tall as the text. Where most rows have the icon, whether it stands
    // apart from the text, a pixel from it, or touching it in some rows, the cells start at
    // their text; so they do where a square icon no taller than the letters stands apart
    // drawn the same in every row. A shape as tall as the letters or as its row's text near
    // it, such squares drawn otherwise in each row (characters) or a space from the text, or
    // an icon in two rows only, stays.
    struct Case {
        const char *what;
        int shapeWidth, shapeHeight;
        bool outline;      // drawn as an icon's box round a bar, else filled
        std::vector<int> apart; // blank columns between the shape and the text, by row
        std::vector<int> shaped; // the rows with the shape
        bool leftOut;
        int letters = 12; // the rows' letters' height
        bool varied = false; // a block in the box at another place in each row, not a bar
    };
    const std::vector<int> everyRow = {1, 2, 3, 4, 5, 6};
    const std::vector<int> apartBy6 = {6, 6, 6, 6, 6, 6};
    const Case cases[] = {
        {"an icon set apart in every row", 14, 16, true, {8, 8, 8, 8, 8, 8}, everyRow, true},
        {"an icon a pixel from the text", 14, 16, true, {1, 1, 1, 1, 1, 1}, everyRow, true},
        {"an icon some rows' first letter touches", 14, 16, true, {1, 0, 1, 0, 0, 1}, everyRow, true},
        {"an icon in two rows", 14, 16, true, {8, 8, 8, 8, 8, 8}, {2, 5}, false},
        {"a sign as tall as the letters, set apart", 7, 12, false, {8, 8, 8, 8, 8, 8}, everyRow, false},
        {"a character as tall as the letters a pixel from the rest", 12, 12, true, {1, 1, 1, 1, 1, 1}, everyRow, false},
        {"a character every row starts with, as tall as the rest of its row and taller than most letters", 14, 14, true,
         {1, 1, 1, 1, 1, 1}, everyRow, false, 14},
        {"an icon as tall as the letters, set apart, drawn the same in every row", 13, 13, true, apartBy6, everyRow, true},
        {"squares as tall as the letters set apart, each drawn otherwise", 13, 13, true, apartBy6, everyRow, false, 12, true},
        {"a character as wide as the letters are tall, a space before the text", 11, 12, false, {4, 4, 4, 4, 4, 4}, everyRow, false},
        {"a square as tall as the letters a pixel from the text", 13, 13, true, {1, 1, 1, 1, 1, 1}, everyRow, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(7 * 30 + 10, 260, CV_8U);
        TableGrid grid;
        grid.rowCount = 7;
        grid.columnCount = 1;
        grid.cells.push_back({{0, 0}, {0, 0}, cv::Rect(0, 2, 200, 26)});
        ink(cv::Rect(3, 9, 30, 12)).setTo(255);
        std::vector<int> textAt(7, 3);
        for (int r = 1; r <= 6; ++r) {
            const int top = r * 30;
            grid.cells.push_back({{r, r}, {0, 0}, cv::Rect(0, top + 2, 200, 26)});
            const bool shaped = std::find(c.shaped.begin(), c.shaped.end(), r) != c.shaped.end();
            int x = 3;
            if (shaped) {
                const cv::Rect shape(3, top + 15 - c.shapeHeight / 2, c.shapeWidth, c.shapeHeight);
                if (c.outline) {
                    cv::rectangle(ink, shape, 255, 1);
                    if (c.varied)
                        ink(cv::Rect(shape.x + 3, shape.y + 2 + (r % 3) * 3, shape.width - 6, 2)).setTo(255);
                    else
                        ink(cv::Rect(shape.x + 4, shape.y + shape.height / 2, shape.width - 8, 2)).setTo(255);
                } else {
                    ink(shape).setTo(255);
                }
                x += c.shapeWidth + c.apart[size_t(r - 1)];
            }
            textAt[size_t(r)] = x;
            for (int letter = 0; letter < r + 4; ++letter, x += 5)
                ink(cv::Rect(x, top + 15 - c.letters / 2, 4, c.letters)).setTo(255);
        }
        const std::vector<TableGrid::Cell> before = grid.cells;
        TableGrid::leaveOutRowIcons(grid, ink, 12);
        EXPECT_EQ(grid.cells[0].box, before[0].box) << "the heading keeps its cell";
        for (int r = 1; r <= 6; ++r) {
            SCOPED_TRACE(r);
            const bool shaped = std::find(c.shaped.begin(), c.shaped.end(), r) != c.shaped.end();
            const cv::Rect &box = grid.cells[size_t(r)].box;
            if (c.leftOut && shaped) {
                EXPECT_GE(box.x, 3 + c.shapeWidth);
                EXPECT_LE(box.x, textAt[size_t(r)]);
                EXPECT_EQ(box.br().x, before[size_t(r)].box.br().x);
            } else {
                EXPECT_EQ(box, before[size_t(r)].box);
            }
        }
    }
}

TEST(TableGrid, LeavesOutTheSortArrowAfterAHeading)
{
    // Three headings, words 30 pixels wide and 12 tall 10 pixels into their cells; after
    // the second a shape as near as a pixel or a few: a sort arrow (a triangle pointing down
    // or up, lower than the letters), or a letter, a dash or a hollow triangle. The arrow is
    // left out of its heading's cell, which then ends after the word; the rest stay.
    struct Case {
        const char *what;
        std::vector<cv::Point> shape; // from the word's end
        bool filled;
        int apart;
        bool leftOut;
    };
    const std::vector<cv::Point> down = {{0, 0}, {10, 0}, {5, 5}};
    const std::vector<cv::Point> up = {{0, 6}, {12, 6}, {6, 0}};
    const Case cases[] = {
        {"an arrow pointing down a pixel from the heading", down, true, 1, true},
        {"an arrow pointing up set apart", up, true, 6, true},
        {"a larger arrow a pixel from the heading", {{0, 0}, {14, 0}, {7, 8}}, true, 1, true},
        {"a letter after the heading", {{0, -3}, {7, -3}, {7, 8}, {0, 8}}, true, 2, false},
        {"a dash after the heading", {{0, 2}, {10, 2}, {10, 3}, {0, 3}}, true, 2, false},
        {"a hollow triangle", down, false, 2, false},
        {"a stroke across ending in a serif's bump (\"一\")", {{0, 3}, {12, 3}, {12, 0}, {15, 5}, {0, 5}}, true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(80, 320, CV_8U);
        TableGrid grid = headingsOverARow(ink, 3, 10);
        std::vector<cv::Point> shape;
        for (const cv::Point &p : c.shape)
            shape.push_back(p + cv::Point(100 + 10 + 30 + c.apart, 15));
        if (c.filled)
            cv::fillConvexPoly(ink, shape, 255);
        else
            cv::polylines(ink, shape, true, 255, 1);
        const std::vector<TableGrid::Cell> before = grid.cells;
        TableGrid::leaveOutSortArrows(grid, ink, 12);
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            SCOPED_TRACE(i);
            const cv::Rect &box = grid.cells[i].box;
            if (c.leftOut && i == 1) {
                EXPECT_EQ(box.x, before[i].box.x);
                EXPECT_GE(box.br().x, 100 + 10 + 30);
                EXPECT_LE(box.br().x, 100 + 10 + 30 + c.apart);
            } else {
                EXPECT_EQ(box, before[i].box);
            }
        }
    }
}

TEST(TableGrid, KeepsOutOfARowRuledTableTheLinesUnderItsLastRule)
{
    // A header and three rows, 12 px letters, each row's text 9 px under its rule (rules at
    // 30, 60, 90 and 120). Under the last rule: what the picture holds there.
    using Lines = std::vector<std::pair<int, int>>; // { top, left } of a line of three words
    const Lines table{{9, 20}, {39, 20}, {69, 20}, {99, 20}};
    const std::vector<int> rules{30, 60, 90, 120};
    const struct Case {
        const char *what;
        Lines under;
        std::vector<int> moreRules;
        int bottom; // of the rows' text, or 0 for all of it
    } cases[] = {
        {"nothing under the last rule", {}, {}, 0},
        {"a last row whose rule was left out", {{129, 20}}, {}, 0},
        {"a last row and a status line", {{129, 20}, {160, 20}}, {}, 0},
        {"rules over the first rows alone", {{129, 20}, {150, 20}, {171, 20}, {192, 20}}, {}, 0},
        {"a last row, then a rule under it", {{129, 20}}, {150}, 0},
        {"a totals block set at the right", {{129, 200}, {150, 200}}, {}, 120},
        {"one line further under the rule than the rows' text stands", {{150, 20}}, {}, 120},
        {"a footer under a rule of its own, nothing above that rule", {{150, 20}}, {140}, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(240, 400, CV_8U);
        Lines lines = table;
        lines.insert(lines.end(), c.under.begin(), c.under.end());
        for (const auto &[top, left] : lines) {
            for (int word = 0; word < 3; ++word)
                ink(cv::Rect(left + word * 60, top, 40, 12)).setTo(255);
        }
        std::vector<int> all = rules;
        all.insert(all.end(), c.moreRules.begin(), c.moreRules.end());
        std::vector<cv::Point> points;
        cv::findNonZero(ink, points);
        const cv::Rect text = cv::boundingRect(points);
        const cv::Rect rows = TableGrid::rowsOfRuledText(ink, text, all, 12);
        EXPECT_EQ(rows.y, text.y);
        EXPECT_EQ(rows.br().y, c.bottom ? c.bottom : text.br().y);
    }
}
