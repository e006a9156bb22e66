// Tables saved as JPEG at a low quality, as chat programs and web pages pass screenshots
// on: the faint copies the compression rings beside each rule are no lines, so the grid
// keeps its columns and every cell its text.
#include "FalseLines.h"
#include "LocalTableRecognizer.h"
#include "TableImages.h"
#include "QtPrinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A wide table of figures under a shaded header, with pale rules, as a finance page shows
// it.
TableDrawing figures()
{
    TableDrawing d = TableDrawing::plain({{"地区", "1月", "2月", "3月", "4月", "5月", "6月"},
                                          {"华东", "24,870,895", "1,204", "3,318", "980", "12,450", "7,731"},
                                          {"华南", "18,500", "2,260", "4,105", "1,377", "9,982", "6,004"},
                                          {"华北", "9,985", "3,870", "2,946", "2,015", "11,306", "5,519"},
                                          {"合计", "53,356,380", "7,334", "10,369", "4,372", "33,738", "19,254"}});
    d.headerFill = QColor(0xee, 0xee, 0xee);
    d.line = QColor(0xbb, 0xbb, 0xbb);
    return d;
}

QImage asJpeg(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPG", quality));
    return QImage::fromData(bytes, "JPG");
}

struct Shape {
    int rows = 0;
    int columns = 0;
    bool operator==(const Shape &) const = default;
};

void PrintTo(const Shape &shape, std::ostream *os)
{
    *os << shape.rows << "x" << shape.columns;
}

// A grey picture of `size` with dark lines down it, each at its x and darkness below
// white.
cv::Mat linesDown(cv::Size size, const std::vector<std::pair<int, int>> &lines)
{
    cv::Mat gray(size, CV_8U, cv::Scalar(255));
    for (const auto &[x, darkness] : lines)
        gray.col(x).setTo(255 - darkness);
    return gray;
}

RulingLines::Segment down(int x, int from, int to)
{
    return {x, from, to, 1};
}

} // namespace

TEST(FalseLines, KeepsTheGridOfATableSavedAtLowQuality)
{
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        for (const int quality : {40, 60}) {
            TableDrawing drawing = figures();
            drawing.scale = scale;
            const QImage picture = asJpeg(drawing.draw(), quality);
            const LocalTableRecognizer::Layout layout = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(picture));
            ASSERT_EQ(layout.grids.size(), 1u) << scale << "x, quality " << quality;
            EXPECT_EQ((Shape{layout.grids.front().rowCount, layout.grids.front().columnCount}), (Shape{5, 7}))
                << scale << "x, quality " << quality;
        }
    }
}

TEST(FalseLines, DropsOnlyFaintCopiesBesideARule)
{
    const struct Case {
        const char *what;
        std::vector<std::pair<int, int>> drawn; // x, darkness
        std::vector<RulingLines::Segment> found;
        std::vector<int> kept; // x of the segments kept
    } cases[] = {
        {"a faint copy beside a rule", {{20, 120}, {25, 15}}, {down(20, 0, 99), down(25, 0, 99)}, {20}},
        {"a faint copy along a part of it", {{20, 120}, {16, 12}}, {down(20, 0, 99), down(16, 10, 40)}, {20}},
        // A double rule's lines are both dark.
        {"a double rule", {{20, 120}, {24, 110}}, {down(20, 0, 99), down(24, 0, 99)}, {20, 24}},
        // Further than a compression block reaches, a pale rule is a rule.
        {"a pale rule a cell away", {{20, 120}, {40, 15}}, {down(20, 0, 99), down(40, 0, 99)}, {20, 40}},
        // A faint line longer than the rule beside it is no copy of it.
        {"a faint line past the rule's end", {{20, 120}, {25, 15}}, {down(20, 30, 60), down(25, 0, 99)}, {20, 25}},
    };
    for (const Case &c : cases) {
        const cv::Mat gray = linesDown({60, 100}, c.drawn);
        RulingLines lines;
        lines.verticalSegments = c.found;
        lines.vertical = 255 - gray > 0;
        lines.horizontal = cv::Mat::zeros(gray.size(), CV_8U);
        const RulingLines without = FalseLines::withoutHalos(lines, gray);
        std::vector<int> kept;
        for (const RulingLines::Segment &s : without.verticalSegments)
            kept.push_back(s.position);
        EXPECT_EQ(kept, c.kept) << c.what;
        // The pixels of a dropped copy leave the mask too, so they are no ink of a line.
        for (const RulingLines::Segment &s : c.found) {
            const bool wasKept = std::find(kept.begin(), kept.end(), s.position) != kept.end();
            EXPECT_EQ(cv::countNonZero(without.vertical.col(s.position)) > 0, wasKept) << c.what << " at " << s.position;
        }
    }
}

TEST(FalseLines, ReadsEveryFigureOfATableSavedAtQuality40)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available()) << "tesseract-ocr-chi-sim and tesseract-ocr-eng are needed";
    // At this size the halos used to add a row and a column, and shift the cells after them.
    const TableDrawing drawing = figures();
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(asJpeg(drawing.draw(), 40), {});
    ASSERT_TRUE(result.ok()) << int(result.error().kind);
    ASSERT_EQ(result.value().size(), 1);
    const TableResult<RecognizedTable::Worksheet> sheet = result.value().first().worksheet();
    ASSERT_TRUE(sheet.ok());
    const QList<QStringList> want = drawing.expected().worksheet().value().rows;
    const QList<QStringList> &got = sheet.value().rows;
    ASSERT_EQ(got.size(), want.size());
    // Every figure in its own cell. (How the reader takes the header's "1月" through the
    // compression's noise is its own matter: CellReader.)
    EXPECT_EQ(got.first().size(), want.first().size());
    EXPECT_EQ(got.mid(1), want.mid(1));
}

TEST(FalseLines, DropsALevelRunThroughLettersButNotARuleUnderThem)
{
    // Paper with a rule at y 10, a row of letters run together over y 30 to 40 whose
    // middle makes a run at y 35, and a rule at y 50 that the letters' feet touch in
    // places.
    cv::Mat ink = cv::Mat::zeros(60, 200, CV_8U);
    ink.row(10).setTo(255);
    for (int x = 20; x < 180; x += 12)
        ink(cv::Rect(x, 30, 9, 11)).setTo(255);
    ink.row(35).colRange(20, 180).setTo(255);
    ink.row(50).setTo(255);
    for (int x = 20; x < 180; x += 40)
        ink(cv::Rect(x, 46, 4, 8)).setTo(255);
    RulingLines lines;
    lines.horizontalSegments = {{10, 0, 199, 1}, {35, 20, 179, 1}, {50, 0, 199, 1}};
    lines.horizontal = ink.clone();
    lines.vertical = cv::Mat::zeros(ink.size(), CV_8U);
    const RulingLines kept = FalseLines::withoutRunsThroughText(lines, ink);
    std::vector<int> rows;
    for (const RulingLines::Segment &s : kept.horizontalSegments)
        rows.push_back(s.position);
    EXPECT_EQ(rows, (std::vector<int>{10, 50}));
    EXPECT_EQ(cv::countNonZero(kept.horizontal.row(35)), 0);
}

TEST(FalseLines, DropsARunThroughTwoCellsWordsJoinedAcrossThePaddingBetweenThem)
{
    // Rules at y 10 and y 50, lines down at x 20, 100 and 180. Two bold headings, one set
    // left in the first cell and one set right in the second, run together along y 30;
    // the two runs are joined across the cells' padding and the line between them into
    // one that ends at a line down, as a rule does.
    cv::Mat ink = cv::Mat::zeros(60, 200, CV_8U);
    ink.row(10).setTo(255);
    ink.row(50).setTo(255);
    for (const int x : {20, 100, 180})
        ink(cv::Range(10, 51), cv::Range(x, x + 1)).setTo(255);
    for (const int start : {30, 120}) {
        for (int x = start; x < start + 55; x += 10)
            ink(cv::Rect(x, 24, 5, 13)).setTo(255);
        ink.row(30).colRange(start, start + 55).setTo(255);
    }
    RulingLines lines;
    lines.horizontalSegments = {{10, 0, 199, 1}, {30, 30, 174, 1}, {50, 0, 199, 1}};
    lines.verticalSegments = {{20, 10, 50, 1}, {100, 10, 50, 1}, {180, 10, 50, 1}};
    lines.horizontal = cv::Mat::zeros(ink.size(), CV_8U);
    for (const int y : {10, 30, 50})
        lines.horizontal.row(y) = ink.row(y) * 1;
    lines.vertical = cv::Mat::zeros(ink.size(), CV_8U);
    for (const int x : {20, 100, 180})
        lines.vertical(cv::Range(10, 51), cv::Range(x, x + 1)).setTo(255);
    const RulingLines kept = FalseLines::withoutRunsThroughText(lines, ink);
    std::vector<int> rows;
    for (const RulingLines::Segment &s : kept.horizontalSegments)
        rows.push_back(s.position);
    EXPECT_EQ(rows, (std::vector<int>{10, 50}));
    EXPECT_EQ(kept.verticalSegments.size(), 3u);
}

TEST(FalseLines, DropsATurnedBandsSidesButNotATablesFrame)
{
    // A table 280 pixels wide with rules at y 10, 50, 90, 130 and 170: a header band from
    // y 10 to 50, four rows of figures under it.
    const std::vector<int> rules = {10, 50, 90, 130, 170};
    const auto table = [&](std::vector<RulingLines::Segment> down) {
        RulingLines lines;
        lines.horizontal = cv::Mat::zeros(200, 320, CV_8U);
        lines.vertical = cv::Mat::zeros(200, 320, CV_8U);
        for (const int y : rules) {
            lines.horizontalSegments.push_back({y, 20, 300, 1});
            lines.horizontal.row(y).colRange(20, 301).setTo(255);
        }
        for (const RulingLines::Segment &s : down)
            lines.vertical(cv::Range(s.from, s.to + 1), cv::Range(s.position, s.position + 1)).setTo(255);
        lines.verticalSegments = std::move(down);
        return lines;
    };
    const struct Case {
        const char *what;
        std::vector<RulingLines::Segment> down;
        size_t kept;
    } cases[] = {
        // A blurred photo's dark header band, turned over: its ends are dark lines along it.
        {"the header band's two ends", {{21, 10, 50, 2}, {299, 10, 50, 2}}, 0},
        // A dark totals band at the foot in the same way.
        {"a foot band's two ends", {{21, 130, 170, 2}, {299, 130, 170, 2}}, 0},
        {"a frame round the table", {{20, 10, 170, 1}, {300, 10, 170, 1}}, 2},
        {"a frame round the header and one row", {{20, 10, 130, 1}, {300, 10, 130, 1}}, 2},
        {"the header's ends and a line between its cells", {{21, 10, 50, 2}, {160, 10, 50, 1}, {299, 10, 50, 2}}, 3},
        {"a line down inside the table", {{21, 10, 50, 2}, {160, 10, 50, 1}}, 2},
    };
    for (const Case &c : cases) {
        const RulingLines kept = FalseLines::withoutBandSides(table(c.down));
        EXPECT_EQ(kept.verticalSegments.size(), c.kept) << c.what;
        EXPECT_EQ(cv::countNonZero(kept.vertical) > 0, c.kept > 0) << c.what;
        EXPECT_EQ(kept.horizontalSegments.size(), rules.size()) << c.what;
    }
}

TEST(FalseLines, DropsTheFootOfABlurredFigureButNotAShortRuleClearOfIt)
{
    // Rules across at y 5 and y 95. A blurred figure over y 30 to 41 whose feet ("2", "5",
    // "0") run together into a level run at y 42, with no ink below it; a short rule under
    // a heading at y 70, its letters three pixels above it, as a two-level header's.
    cv::Mat ink = cv::Mat::zeros(100, 200, CV_8U);
    ink.row(5).setTo(255);
    ink.row(95).setTo(255);
    for (int x = 50; x < 130; x += 7)
        ink(cv::Rect(x, 30, 6, 12)).setTo(255);
    ink.row(42).colRange(50, 130).setTo(255);
    ink(cv::Rect(60, 55, 40, 12)).setTo(255);
    ink.row(70).colRange(50, 130).setTo(255);
    RulingLines lines;
    lines.horizontalSegments = {{5, 0, 199, 1}, {42, 50, 129, 1}, {70, 50, 129, 1}, {95, 0, 199, 1}};
    lines.horizontal = cv::Mat::zeros(ink.size(), CV_8U);
    for (const int y : {5, 42, 70, 95})
        lines.horizontal.row(y) = ink.row(y) * 1;
    lines.vertical = cv::Mat::zeros(ink.size(), CV_8U);
    const RulingLines kept = FalseLines::withoutRunsThroughText(lines, ink);
    std::vector<int> rows;
    for (const RulingLines::Segment &s : kept.horizontalSegments)
        rows.push_back(s.position);
    EXPECT_EQ(rows, (std::vector<int>{5, 70, 95}));
}

TEST(FalseLines, ClearsFlatSliversAlongARuleButNoLetterBesideIt)
{
    // A rule found at y 20 from x 40 on. Its part before x 40, uneven in a turned photo,
    // is left in the text as flat slivers; a dash and a full stop stand in cells, the stop
    // at a figure's foot two pixels above the rule.
    cv::Mat text = cv::Mat::zeros(60, 200, CV_8U);
    text(cv::Rect(4, 19, 12, 2)).setTo(255);   // sliver
    text(cv::Rect(22, 20, 9, 2)).setTo(255);   // sliver
    text(cv::Rect(90, 38, 10, 2)).setTo(255);  // a dash amid its cell
    text(cv::Rect(150, 16, 2, 2)).setTo(255);  // a full stop near the rule
    text(cv::Rect(60, 6, 8, 11)).setTo(255);   // a letter
    RulingLines lines;
    lines.horizontalSegments = {{20, 40, 199, 1}, {50, 0, 199, 1}};
    const cv::Mat cleared = FalseLines::withoutRuleEnds(text, lines, 12);
    EXPECT_EQ(cv::countNonZero(cleared(cv::Rect(0, 15, 40, 10))), 0);
    EXPECT_EQ(cv::countNonZero(cleared(cv::Rect(40, 0, 160, 60))), cv::countNonZero(text(cv::Rect(40, 0, 160, 60))));
}

TEST(FalseLines, ClearsTheMarksAtAHeaderBandsEndsButNoLetterInIt)
{
    // Rules at y 10 and y 40, a header band darker than the paper between them from x 10
    // to x 180, text 10 pixels tall. A blurred photo left a one-pixel mark at the band's
    // left end and a small one at its right end; an "I" stands four pixels into the band,
    // a word amid it.
    const auto picture = [](bool band) {
        cv::Mat gray(60, 200, CV_8U, cv::Scalar(255));
        if (band)
            gray(cv::Range(11, 40), cv::Range(10, 181)).setTo(150);
        return gray;
    };
    cv::Mat text = cv::Mat::zeros(60, 200, CV_8U);
    text(cv::Rect(10, 13, 1, 8)).setTo(255); // the left end's mark
    text(cv::Rect(177, 12, 4, 5)).setTo(255); // the right end's
    text(cv::Rect(14, 18, 2, 10)).setTo(255); // "I"
    text(cv::Rect(60, 18, 40, 10)).setTo(255);
    RulingLines lines;
    lines.horizontalSegments = {{10, 0, 199, 1}, {40, 0, 199, 1}};
    const cv::Mat cleared = FalseLines::withoutBandEnds(text, picture(true), lines, 10);
    EXPECT_EQ(cv::countNonZero(cleared(cv::Rect(10, 0, 1, 60))), 0);
    EXPECT_EQ(cv::countNonZero(cleared(cv::Rect(170, 0, 30, 60))), 0);
    EXPECT_EQ(cv::countNonZero(cleared(cv::Rect(12, 0, 150, 60))), cv::countNonZero(text(cv::Rect(12, 0, 150, 60))));
    // Rows of paper between the same rules have no band, and nothing is taken off.
    EXPECT_EQ(cv::countNonZero(FalseLines::withoutBandEnds(text, picture(false), lines, 10)), cv::countNonZero(text));
}

TEST(FalseLines, DropsTheStrokeDownThroughACharacterButNotALineBetweenCells)
{
    // A low row between rules at y 0 and y 30. At x 40 the long middle stroke of a
    // character ("单") reaches from rule to rule, crossed by the character's strokes
    // across; at x 100 a line between two cells whose words keep the cells' padding from
    // it, and at x 160 one whose words' serifs touch it on one side only.
    cv::Mat ink = cv::Mat::zeros(31, 200, CV_8U);
    ink.row(0).setTo(255);
    ink.row(30).setTo(255);
    ink.col(40).setTo(255);
    ink.col(100).setTo(255);
    ink.col(160).setTo(255);
    for (const int y : {4, 5, 6, 10, 11, 12, 16, 17, 18, 22, 23, 24})
        ink(cv::Rect(32, y, 17, 1)).setTo(255);
    for (const int x : {70, 104})
        ink(cv::Rect(x, 8, 24, 14)).setTo(255);
    ink(cv::Rect(130, 8, 31, 14)).setTo(255);
    RulingLines lines;
    lines.verticalSegments = {{40, 0, 30, 1}, {100, 0, 30, 1}, {160, 0, 30, 1}};
    lines.vertical = cv::Mat::zeros(ink.size(), CV_8U);
    for (const int x : {40, 100, 160})
        lines.vertical.col(x).setTo(255);
    lines.horizontal = cv::Mat::zeros(ink.size(), CV_8U);
    const RulingLines kept = FalseLines::withoutRunsThroughText(lines, ink);
    std::vector<int> columns;
    for (const RulingLines::Segment &s : kept.verticalSegments)
        columns.push_back(s.position);
    EXPECT_EQ(columns, (std::vector<int>{100, 160}));
    EXPECT_EQ(cv::countNonZero(kept.vertical.col(40)), 0);
}

TEST(FalseLines, KeepsALineDownThroughEveryRowThatWordsTouchOnBothSides)
{
    // Six rows between rules every 30 pixels, as a print with tight padding sets them. At x
    // 100 the line between two columns: in every row a right-aligned figure ends against it
    // and the next cell's word starts against it. At x 40 the long strokes of characters set
    // alike at the start of three rows, joined through the two rules between them; at x 160
    // one character's stroke from rule to rule. At x 190 a scroll bar's trough, a bar eight
    // pixels wide from the first rule to the last, the list's rows and the bar's arrows
    // beside it.
    cv::Mat ink = cv::Mat::zeros(181, 200, CV_8U);
    RulingLines lines;
    lines.horizontal = cv::Mat::zeros(ink.size(), CV_8U);
    for (int y = 0; y <= 180; y += 30) {
        ink.row(y).setTo(255);
        lines.horizontal.row(y).setTo(255);
        lines.horizontalSegments.push_back({y, 0, 199, 1});
    }
    const auto character = [&](int x, int row) {
        for (const int y : {4, 5, 6, 10, 11, 12, 16, 17, 18, 22, 23, 24})
            ink(cv::Rect(x - 8, row * 30 + y, 17, 1)).setTo(255);
    };
    for (int row = 0; row < 6; ++row) {
        ink(cv::Rect(80, row * 30 + 8, 20, 14)).setTo(255);
        ink(cv::Rect(101, row * 30 + 8, 20, 14)).setTo(255);
    }
    for (int row = 0; row < 3; ++row)
        character(40, row);
    character(160, 0);
    for (int row = 0; row < 6; ++row) {
        ink(cv::Rect(170, row * 30 + 8, 15, 14)).setTo(255);
        ink(cv::Rect(195, row * 30 + 8, 5, 14)).setTo(255);
    }
    lines.verticalSegments = {{40, 0, 90, 1}, {100, 0, 180, 1}, {160, 0, 30, 1}, {190, 0, 180, 8}};
    lines.vertical = cv::Mat::zeros(ink.size(), CV_8U);
    for (const RulingLines::Segment &s : lines.verticalSegments) {
        const cv::Rect run(s.position - s.thickness / 2, s.from, s.thickness, s.length());
        ink(run).setTo(255);
        lines.vertical(run).setTo(255);
    }
    const RulingLines kept = FalseLines::withoutRunsThroughText(lines, ink);
    std::vector<int> columns;
    for (const RulingLines::Segment &s : kept.verticalSegments)
        columns.push_back(s.position);
    EXPECT_EQ(columns, (std::vector<int>{100}));
    EXPECT_EQ(kept.horizontalSegments.size(), 7u);
}
