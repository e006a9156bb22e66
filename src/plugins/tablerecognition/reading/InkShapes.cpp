#include "InkShapes.h"

#include "AmountForm.h"
#include "CellText.h"

#include <QRegularExpression>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

namespace {

// The marks of a line's ink, with its leftmost one and the height of its tallest.
struct FirstMark {
    cv::Mat labels, stats, centroids;
    int count = 0;
    int first = 0; // none
    int tallest = 0;
    int left(int i) const { return stats.at<int>(i, cv::CC_STAT_LEFT); }
    int right(int i) const { return left(i) + stats.at<int>(i, cv::CC_STAT_WIDTH); }
};

// How wide the bar is that the first mark starts with. A mark no wider than a bar is
// one (a bar turned a little has no column all the way down). Bold letters blurred or
// turned a little run into the next one ("It" one mark, joined at the t's crossbar): the
// bar is then the columns from the mark's left, after at most a quarter of its height of
// soft edge, that its ink runs down unbroken for nine tenths of its height; the next
// letter's are lower. The mark's width where it starts with no bar.
int leadingBar(const FirstMark &mark)
{
    const cv::Rect box(mark.left(mark.first), mark.stats.at<int>(mark.first, cv::CC_STAT_TOP),
                       mark.stats.at<int>(mark.first, cv::CC_STAT_WIDTH), mark.stats.at<int>(mark.first, cv::CC_STAT_HEIGHT));
    if (box.width * 2 < box.height)
        return box.width;
    const cv::Mat own = mark.labels(box) == mark.first;
    const auto unbroken = [&](int x) {
        int longest = 0, run = 0;
        for (int y = 0; y < own.rows; ++y) {
            run = own.at<uchar>(y, x) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest * 10 >= box.height * 9;
    };
    int x = 0;
    while (x < own.cols && x <= box.height / 4 && !unbroken(x))
        ++x;
    int bar = 0;
    while (x + bar < own.cols && unbroken(x + bar))
        ++bar;
    return bar > 0 ? bar : box.width;
}

// The marks of a line's ink and the line as its letters stand, from the top of the tallest
// to the foot of the lowest (a raised mark, the small 2 of ㎡, stands above it).
struct LineMarks {
    cv::Mat labels, stats, centroids;
    int count = 0;
    int top = INT_MAX;
    int line = 0; // its height; under 8 pixels too small to measure marks by
    explicit LineMarks(const cv::Mat &ink)
    {
        count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
        int tallest = 0;
        for (int i = 1; i < count; ++i)
            tallest = std::max(tallest, height(i));
        int bottom = -1;
        for (int i = 1; i < count; ++i) {
            if (height(i) * 2 >= tallest) {
                top = std::min(top, stats.at<int>(i, cv::CC_STAT_TOP));
                bottom = std::max(bottom, stats.at<int>(i, cv::CC_STAT_TOP) + height(i));
            }
        }
        line = bottom - top;
    }
    int height(int i) const { return stats.at<int>(i, cv::CC_STAT_HEIGHT); }
    int width(int i) const { return stats.at<int>(i, cv::CC_STAT_WIDTH); }
    int below(int i) const { return stats.at<int>(i, cv::CC_STAT_TOP) - top; } // its top under the line's
};

// The foot most of a line's tall marks stand on, and the height of the tallest: where
// a mark hangs below the line or floats above it.
struct Baseline {
    int foot = -1;
    int tallest = 0;
    explicit Baseline(const LineMarks &marks)
    {
        for (int i = 1; i < marks.count; ++i)
            tallest = std::max(tallest, marks.height(i));
        std::vector<int> feet;
        for (int i = 1; i < marks.count; ++i) {
            if (marks.height(i) * 2 >= tallest)
                feet.push_back(marks.stats.at<int>(i, cv::CC_STAT_TOP) + marks.height(i));
        }
        if (feet.empty())
            return;
        std::sort(feet.begin(), feet.end());
        foot = feet[feet.size() / 2];
    }
};

// How many marks of one line's ink `counted` takes, each judged against the foot the line
// stands on; none on a line too small to measure.
int marksCounted(const cv::Mat &ink, const std::function<bool(const LineMarks &, const Baseline &, int)> &counted)
{
    const LineMarks marks(ink);
    const Baseline base(marks);
    if (base.foot < 0 || base.tallest < 8)
        return 0;
    int found = 0;
    for (int i = 1; i < marks.count; ++i)
        found += counted(marks, base, i) ? 1 : 0;
    return found;
}

// The ink's one mark, cut to its box: none unless it has eight pixels or more, is about
// as wide as tall (within twice) and is one piece.
std::optional<cv::Mat> oneMark(const cv::Mat &ink)
{
    std::vector<cv::Point> points;
    cv::findNonZero(ink, points);
    if (points.size() < 8)
        return std::nullopt;
    const cv::Rect box = cv::boundingRect(points);
    if (box.width < 4 || box.height < 4 || box.width > 2 * box.height || box.height > 2 * box.width)
        return std::nullopt;
    cv::Mat labels;
    if (cv::connectedComponents(ink(box), labels, 8) != 2) // one stroke and the ground
        return std::nullopt;
    return ink(box);
}

// Whether `mark` (255 on ink, cut to its box) closes ground in: a bowl, a counter.
bool closesGround(const cv::Mat &mark)
{
    cv::Mat ground, groundStats, groundCentroids;
    const int grounds = cv::connectedComponentsWithStats(255 - mark, ground, groundStats, groundCentroids, 4, CV_32S);
    for (int i = 1; i < grounds; ++i) {
        const int left = groundStats.at<int>(i, cv::CC_STAT_LEFT);
        const int top = groundStats.at<int>(i, cv::CC_STAT_TOP);
        if (left > 0 && top > 0 && left + groundStats.at<int>(i, cv::CC_STAT_WIDTH) < mark.cols
            && top + groundStats.at<int>(i, cv::CC_STAT_HEIGHT) < mark.rows)
            return true;
    }
    return false;
}

// How many strokes row `y` of `mark` crosses, counting ink less than `apart` apart as one.
int strokesAcross(const cv::Mat &mark, int y, int apart)
{
    int count = 0;
    int blank = apart;
    for (int x = 0; x < mark.cols; ++x) {
        if (mark.at<uchar>(y, x)) {
            count += blank >= apart ? 1 : 0;
            blank = 0;
        } else {
            ++blank;
        }
    }
    return count;
}

// The runs of ink along row `y` of `mark`, as [first, last] columns.
std::vector<std::pair<int, int>> runsAlong(const cv::Mat &mark, int y)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < mark.cols; ++x) {
        if (!mark.at<uchar>(y, x))
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// Whether a run of row `y` touches two runs of the row below it.
bool forksBelow(const cv::Mat &mark, int y)
{
    const std::vector<std::pair<int, int>> above = runsAlong(mark, y);
    const std::vector<std::pair<int, int>> below = runsAlong(mark, y + 1);
    for (const auto &[from, to] : above) {
        const auto touching = std::count_if(below.begin(), below.end(), [&](const std::pair<int, int> &run) {
            return run.first <= to + 1 && run.second >= from - 1;
        });
        if (touching >= 2)
            return true;
    }
    return false;
}

} // namespace

bool InkShapes::isRaisedDigit(const cv::Rect &b, int top, int line, bool square)
{
    return (b.y + b.height - top) * 3 <= line * 2 && b.height * 10 >= line * 3 && b.height * 5 <= line * 3
        && b.height * 10 >= b.width * (square ? 9 : 11);
}

int InkShapes::marksAbove(const cv::Mat &ink, bool *last)
{
    if (last)
        *last = false;
    const LineMarks marks(ink);
    if (marks.line < 8)
        return 0;
    // Small, and ending above where small letters start (about a third down the line from
    // the top of the capitals and tall letters).
    int found = 0;
    int rightmost = 0;
    for (int i = 1; i < marks.count; ++i) {
        const int foot = marks.below(i) + marks.height(i);
        const bool mark = marks.height(i) * 2 <= marks.line && foot * 5 <= marks.line * 2
            && marks.stats.at<int>(i, cv::CC_STAT_AREA) >= 2;
        found += mark ? 1 : 0;
        const int right = marks.stats.at<int>(i, cv::CC_STAT_LEFT) + marks.width(i);
        if (right > rightmost) {
            rightmost = right;
            if (last)
                *last = mark;
        }
    }
    return found;
}

int InkShapes::dashes(const cv::Mat &ink)
{
    const LineMarks marks(ink);
    if (marks.line < 8)
        return 0;
    const int line = marks.line;
    int found = 0;
    for (int i = 1; i < marks.count; ++i) {
        const int width = marks.width(i);
        const int height = marks.height(i);
        // Its middle between a third and three quarters down the line.
        const int middle = 2 * marks.below(i) + height;
        if (width >= 2 * height && height * 5 <= line && width * 4 >= line && middle * 3 >= line * 2 && middle * 4 <= line * 6)
            ++found;
    }
    return found;
}

int InkShapes::chineseRoom(int width, int height)
{
    // A Chinese character's ink is about nine tenths of its advance tall, and the last
    // one leaves out the gap after it.
    const double advance = std::max(1, height) / 0.9;
    return std::max(1, int(std::lround((width + 0.1 * advance) / advance)));
}

bool InkShapes::isCheckMark(const cv::Mat &ink)
{
    const std::optional<cv::Mat> mark = oneMark(ink);
    if (!mark)
        return false;
    const cv::Mat &tick = *mark;
    const auto firstInk = [&](int x) {
        for (int y = 0; y < tick.rows; ++y) {
            if (tick.at<uchar>(y, x))
                return y;
        }
        return tick.rows;
    };
    const auto lastInk = [&](int x) {
        for (int y = tick.rows - 1; y >= 0; --y) {
            if (tick.at<uchar>(y, x))
                return y;
        }
        return -1;
    };
    // The lowest point, left of the middle ("V" has it in the middle).
    int lowestX = 0;
    int lowest = -1;
    for (int x = 0; x < tick.cols; ++x) {
        if (lastInk(x) >= lowest) {
            lowest = lastInk(x);
            lowestX = x;
        }
    }
    if (lowestX < tick.cols / 8 || lowestX > tick.cols * 11 / 20)
        return false;
    // The short arm starts well below the top; the long one reaches it.
    const int leftTop = firstInk(0);
    const int rightTop = firstInk(tick.cols - 1);
    if (leftTop < tick.rows / 4 || rightTop > tick.rows / 6)
        return false;
    // The long arm slants: halfway down it stands well left of the right edge ("J" has a
    // stem there).
    int rightmost = -1;
    for (int x = 0; x < tick.cols; ++x) {
        if (tick.at<uchar>(tick.rows / 2, x))
            rightmost = x;
    }
    // (In whole fractions: a 1x tick is eight pixels wide, and its thick arm stands
    // six of them in.)
    if (rightmost < 0 || rightmost * 20 >= tick.cols * 17)
        return false;
    // No stroke crosses it ("✗", whose strokes a small picture may thin to a tick's
    // outline): only a tick's long arm reaches its top quarter, where a cross's two arms
    // stand apart.
    const int apart = std::max(2, tick.cols / 8);
    for (int y = 0; y < std::max(1, tick.rows / 4); ++y) {
        if (strokesAcross(tick, y, apart) >= 2)
            return false;
    }
    // Nor does a stroke fork on the way down: a tick's arms only meet at its foot, where
    // a cross's part below their crossing (a blurred 1x cross has no room left between
    // its arms at the top).
    for (int y = tick.rows / 2; y + 1 < tick.rows; ++y) {
        if (forksBelow(tick, y))
            return false;
    }
    return true;
}

bool InkShapes::isCross(const cv::Mat &ink)
{
    // One mark ("94" is two).
    const std::optional<cv::Mat> one = oneMark(ink);
    if (!one)
        return false;
    const cv::Mat &mark = *one;
    // No ground it closes in ("8" has two bowls a cross has not).
    if (closesGround(mark))
        return false;
    const int apart = std::max(2, mark.cols / 8);
    const auto runs = [&](int y) { return strokesAcross(mark, y, apart); };
    const auto anyRow = [&](int from, int to, const std::function<bool(int)> &test) {
        for (int y = from; y < to; ++y) {
            if (test(y))
                return true;
        }
        return false;
    };
    // Two arms apart at the top and at the foot, one stroke where they cross.
    const int quarter = std::max(1, mark.rows / 4);
    if (!anyRow(0, quarter, [&](int y) { return runs(y) == 2; }) || !anyRow(mark.rows - quarter, mark.rows, [&](int y) { return runs(y) == 2; })
        || !anyRow(quarter, mark.rows - quarter, [&](int y) { return runs(y) == 1; }))
        return false;
    // The arms slant towards each other ("H" stands on two upright stems): the room
    // between them at the top and the foot is far wider than a third of the way in.
    const auto room = [&](int y) {
        int first = -1, last = -1;
        for (int x = 0; x < mark.cols; ++x) {
            if (mark.at<uchar>(y, x)) {
                last = x;
                if (first < 0)
                    first = x;
            }
        }
        // The widest blank between the row's ink.
        int widest = 0, blank = 0;
        for (int x = std::max(0, first); x <= last; ++x) {
            blank = mark.at<uchar>(y, x) ? 0 : blank + 1;
            widest = std::max(widest, blank);
        }
        return widest;
    };
    const auto widest = [&](int from, int to) {
        int most = 0;
        for (int y = from; y < to; ++y)
            most = std::max(most, room(y));
        return most;
    };
    const int narrowing = std::max(2, mark.cols / 6);
    return widest(0, quarter) >= room(mark.rows / 3) + narrowing
        && widest(mark.rows - quarter, mark.rows) >= room(mark.rows * 2 / 3) + narrowing;
}

int InkShapes::raisedCrosses(const cv::Mat &ink)
{
    return marksCounted(ink, [](const LineMarks &marks, const Baseline &base, int i) {
        const cv::Rect box(marks.stats.at<int>(i, cv::CC_STAT_LEFT), marks.stats.at<int>(i, cv::CC_STAT_TOP), marks.width(i),
                           marks.height(i));
        // Smaller than a capital, its foot above the line's (a small x stands on it).
        const bool floats = base.foot - box.br().y >= std::max(1, base.tallest / 10);
        return floats && box.height * 10 <= base.tallest * 8 && box.height * 4 >= base.tallest
            && InkShapes::isCross(marks.labels(box) == i);
    });
}

int InkShapes::descenders(const cv::Mat &ink)
{
    return marksCounted(ink, [](const LineMarks &marks, const Baseline &base, int i) {
        const int foot = marks.stats.at<int>(i, cv::CC_STAT_TOP) + marks.height(i);
        return foot - base.foot >= std::max(2, base.tallest / 6) && marks.height(i) * 2 >= base.tallest;
    });
}

bool InkShapes::endsInMark(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    if (count < 3)
        return false;
    int top = INT_MAX, bottom = -1, last = 0;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, stats.at<int>(i, cv::CC_STAT_TOP));
        bottom = std::max(bottom, stats.at<int>(i, cv::CC_STAT_TOP) + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1);
        if (last == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) > stats.at<int>(last, cv::CC_STAT_LEFT))
            last = i;
    }
    const int left = stats.at<int>(last, cv::CC_STAT_LEFT);
    for (int i = 1; i < count; ++i) {
        if (i != last && stats.at<int>(i, cv::CC_STAT_LEFT) + stats.at<int>(i, cv::CC_STAT_WIDTH) > left + 1)
            return false;
    }
    const int line = bottom - top + 1;
    const int height = stats.at<int>(last, cv::CC_STAT_HEIGHT);
    const int foot = stats.at<int>(last, cv::CC_STAT_TOP) + height - 1;
    return height * 2 <= line && (foot - top) * 2 >= line;
}

bool InkShapes::endsInSmallLetter(const cv::Mat &ink)
{
    const LineMarks marks(ink);
    const Baseline base(marks);
    if (base.foot < 0 || base.tallest < 6 || marks.count < 3)
        return false;
    int last = 0;
    for (int i = 1; i < marks.count; ++i) {
        if (marks.stats.at<int>(i, cv::CC_STAT_AREA) >= 3
            && (last == 0 || marks.stats.at<int>(i, cv::CC_STAT_LEFT) > marks.stats.at<int>(last, cv::CC_STAT_LEFT)))
            last = i;
    }
    const int left = marks.stats.at<int>(last, cv::CC_STAT_LEFT);
    for (int i = 1; i < marks.count; ++i) {
        if (i != last && marks.stats.at<int>(i, cv::CC_STAT_AREA) >= 3 && marks.stats.at<int>(i, cv::CC_STAT_LEFT) + marks.width(i) > left + 1)
            return false;
    }
    const int height = marks.height(last);
    const int foot = marks.stats.at<int>(last, cv::CC_STAT_TOP) + height;
    return height * 10 <= base.tallest * 8 && height * 2 >= base.tallest
        && std::abs(foot - base.foot) <= std::max(1, base.tallest / 8);
}

std::vector<cv::Rect> InkShapes::plusMinusBoxes(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    const auto rect = [&](int i) {
        return cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                        stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    };
    std::vector<cv::Rect> signs;
    for (int a = 1; a < count; ++a) {
        const cv::Rect cross = rect(a);
        if (cross.width < 4 || cross.height < 4 || cross.width * 10 < cross.height * 6 || cross.height * 10 < cross.width * 6)
            continue;
        if (isJoinedPlusMinus(labels(cross) == a)) {
            signs.push_back(cross);
            continue;
        }
        // A cross: ink across most of its width at mid height and down most of its
        // height at mid width, and little ink besides.
        const cv::Mat own = labels(cross) == a;
        int widest = 0;
        for (int y = cross.height / 3; y <= cross.height * 2 / 3; ++y)
            widest = std::max(widest, cv::countNonZero(own.row(y)));
        int tallest = 0;
        for (int x = cross.width / 3; x <= cross.width * 2 / 3; ++x)
            tallest = std::max(tallest, cv::countNonZero(own.col(x)));
        if (widest * 10 < cross.width * 8 || tallest * 10 < cross.height * 8
            || cv::countNonZero(own) * 2 > cross.width * cross.height)
            continue;
        for (int b = 1; b < count; ++b) {
            const cv::Rect bar = rect(b);
            const int shared = std::min(bar.br().x, cross.br().x) - std::max(bar.x, cross.x);
            if (b != a && bar.height * 3 <= bar.width && bar.y >= cross.br().y - 1 && bar.y - cross.br().y <= cross.height / 2
                && shared * 10 >= std::max(bar.width, cross.width) * 7) {
                signs.push_back(cross | bar);
                break;
            }
        }
    }
    return signs;
}

int InkShapes::plusMinusSigns(const cv::Mat &ink)
{
    return int(plusMinusBoxes(ink).size());
}

bool InkShapes::setApart(const cv::Mat &ink, const cv::Rect &sign)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    // The marks in order along the line, the sign's own left out, and the gaps between them.
    std::vector<std::pair<int, int>> marks; // left, right
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if ((box & sign).area() == 0)
            marks.emplace_back(box.x, box.x + box.width);
    }
    std::sort(marks.begin(), marks.end());
    int before = INT_MAX, after = INT_MAX;
    std::vector<int> gaps;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].second <= sign.x)
            before = sign.x - marks[i].second;
        else if (marks[i].first >= sign.br().x && after == INT_MAX)
            after = marks[i].first - sign.br().x;
        if (i > 0 && (marks[i - 1].second <= sign.x) == (marks[i].second <= sign.x))
            gaps.push_back(std::max(0, marks[i].first - marks[i - 1].second));
    }
    if (before == INT_MAX || after == INT_MAX || gaps.empty())
        return false;
    std::sort(gaps.begin(), gaps.end());
    const int usual = std::max(1, gaps[gaps.size() / 2]);
    // A space on each side: twice the room between the letters of the numbers, and at
    // least a third of the sign's width.
    return std::min(before, after) >= 2 * usual && std::min(before, after) * 3 >= sign.width;
}

bool InkShapes::isJoinedPlusMinus(const cv::Mat &mark)
{
    // Small or bold, the bar under the cross runs into its stem: the foot is then a bar as
    // wide as the cross's arms, under rows of the stem alone ("+" ends in its stem, "土" in
    // a bar wider than its arms, "士" in one narrower).
    if (mark.rows < 6)
        return false;
    const auto extent = [&mark](int y) {
        std::vector<cv::Point> points;
        cv::findNonZero(mark.row(y), points);
        return points.empty() ? 0 : cv::boundingRect(points).width;
    };
    // The widest run of ink along row `y`: the arms are one bar.
    const auto run = [&mark](int y) {
        int widest = 0, length = 0;
        for (int x = 0; x < mark.cols; ++x) {
            length = mark.at<uchar>(y, x) ? length + 1 : 0;
            widest = std::max(widest, length);
        }
        return widest;
    };
    int foot = mark.rows - 1;
    while (foot > 0 && extent(foot) == 0)
        --foot;
    int arms = 0;
    for (int y = mark.rows / 4; y <= mark.rows * 2 / 3; ++y)
        arms = std::max(arms, run(y));
    // The stem alone above the arms and between them and the bar ("2" has its bowl there).
    int top = 0;
    for (int y = 0; y <= std::max(1, mark.rows / 6); ++y)
        top = std::max(top, extent(y));
    int stem = mark.cols;
    for (int y = foot - 1; y > mark.rows / 2; --y)
        stem = std::min(stem, extent(y));
    const int bar = std::max(extent(foot), foot > 0 ? extent(foot - 1) : 0);
    return bar * 10 >= mark.cols * 8 && arms * 10 >= mark.cols * 8 && bar * 10 >= arms * 9 && bar * 10 <= arms * 12
        && stem * 3 <= mark.cols
        && top > 0 && top * 5 <= mark.cols * 2;
}

bool InkShapes::startsWithYen(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    int tallest = 0;
    for (int i = 1; i < count; ++i)
        tallest = std::max(tallest, stats.at<int>(i, cv::CC_STAT_HEIGHT));
    // The first letter: the leftmost mark as tall as most of the line.
    int first = 0;
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_HEIGHT) * 10 >= tallest * 6
            && (first == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) < stats.at<int>(first, cv::CC_STAT_LEFT)))
            first = i;
    }
    if (first == 0)
        return false;
    const cv::Rect box(stats.at<int>(first, cv::CC_STAT_LEFT), stats.at<int>(first, cv::CC_STAT_TOP),
                       stats.at<int>(first, cv::CC_STAT_WIDTH), stats.at<int>(first, cv::CC_STAT_HEIGHT));
    if (box.height < 8)
        return false;
    const cv::Mat own = labels(box) == first;
    // Below where the arms meet a "Y" is its stem alone; a "¥" has bars across it there.
    std::vector<int> widths;
    for (int y = box.height * 3 / 5; y < box.height * 19 / 20; ++y) {
        std::vector<cv::Point> points;
        cv::findNonZero(own.row(y), points);
        if (points.empty())
            return false;
        widths.push_back(cv::boundingRect(points).width);
    }
    if (widths.empty())
        return false;
    const int stem = *std::min_element(widths.begin(), widths.end());
    const int widest = *std::max_element(widths.begin(), widths.end());
    return widest >= std::max(3 * stem, box.width / 2);
}

QString InkShapes::asDrawn(const QString &text, const cv::Mat &ink)
{
    QString out = text;
    // A times sign between or after figures ("3840×1440", "16×", "长×宽"), read as a letter
    // x: small and floating above the line, where a letter x stands on it.
    static const QRegularExpression timesForX(QStringLiteral("(?<=[\\d\\s\\x{3400}-\\x{9fff}])[xX](?=[\\s\\d\\x{3400}-\\x{9fff}]|$)"));
    if (out.contains(timesForX) && std::any_of(out.begin(), out.end(), [](QChar c) { return c.isDigit(); })) {
        const qsizetype read = out.count(timesForX);
        if (read == raisedCrosses(ink))
            out.replace(timesForX, QStringLiteral("×"));
    }
    // A micro sign before a unit ("478 µs"), read as a u or an h: its stem hangs below the
    // line, where no letter of the reading does.
    static const QRegularExpression microForU(QStringLiteral("(?<=\\d|\\d )[uh](?=[smVAgFHWLJ](?![a-z]))"));
    static const QRegularExpression hanging(QStringLiteral("[gjpqyµ,;()\\[\\]{}|Q]"));
    if (out.count(microForU) == 1 && std::all_of(out.begin(), out.end(), [](QChar c) { return c.unicode() < 0x80; })
        && descenders(ink) == out.count(hanging) + 1)
        out.replace(microForU, QStringLiteral("µ"));
    static const QString plusMinusLookAlikes = QStringLiteral("+士土干");
    const auto lookAlike = [&](QChar c) { return plusMinusLookAlikes.contains(c); };
    const qsizetype readAsOther = std::count_if(out.begin(), out.end(), lookAlike);
    if (readAsOther > 0 && readAsOther == plusMinusSigns(ink)) {
        for (QChar &c : out) {
            if (lookAlike(c))
                c = u'±';
        }
    }
    // A plus before a figure, in a cell of no other Chinese, is no "十".
    static const QRegularExpression tenForPlus(QStringLiteral("^十(?=\\d)"));
    if (out.contains(tenForPlus) && std::count_if(out.begin(), out.end(), CellText::isChinese) == 1)
        out[0] = plusMinusSigns(ink) == 1 ? u'±' : u'+';
    // A square or cubic metre drawn as one sign (㎡): its small digit stands over the m's
    // last stem, where the reading makes the m "ni" or "rn" and drops the digit.
    static const QRegularExpression metre(QStringLiteral("(?<=\\d) ?(m|ni|rn|nl|ri)$"));
    if (const QRegularExpressionMatch unit = metre.match(out); unit.hasMatch() && endsInComposedUnit(ink))
        out.replace(unit.capturedStart(), unit.capturedLength(), QStringLiteral("㎡"));
    static const QRegularExpression yBeforeNumber(QStringLiteral("^Y(?=\\d)"));
    if (out.contains(yBeforeNumber) && startsWithYen(ink))
        out[0] = u'¥';
    // A square or cubic unit whose raised digit Tesseract read as a sign or a letter
    // ("km?" before a closing bracket, where the digit is not the line's last mark).
    // Large, it reads as two ("km72").
    static const QRegularExpression power(QStringLiteral("(?<=m)[?z:²³237]{1,2}(?=\\)?$)"));
    if (const QRegularExpressionMatch unit = power.match(out); unit.hasMatch()) {
        cv::Mat labels, stats, centroids;
        const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
        int top = INT_MAX, bottom = -1;
        for (int i = 1; i < count; ++i) {
            top = std::min(top, stats.at<int>(i, cv::CC_STAT_TOP));
            bottom = std::max(bottom, stats.at<int>(i, cv::CC_STAT_TOP) + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1);
        }
        bool raised = false;
        for (int i = 1; i < count && !raised; ++i) {
            raised = isRaisedDigit(cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                                            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT)),
                                   top, bottom - top + 1, true);
        }
        if (raised) {
            const QString read = unit.captured();
            out.replace(unit.capturedStart(), unit.capturedLength(), read.contains(u'3') || read.contains(u'³') ? u'³' : u'²');
        }
    }
    // A plus-minus between numbers read without the spaces the picture shows around it
    // ("94.1±2.7" for 94.1 ± 2.7).
    static const QRegularExpression closeSign(QStringLiteral("(?<=\\d)±(?=\\d)"));
    if (out.count(u'±') == 1 && out.contains(closeSign)) {
        const std::vector<cv::Rect> signs = plusMinusBoxes(ink);
        if (signs.size() == 1 && setApart(ink, signs.front()))
            out.replace(u'±', QStringLiteral(" ± "));
    }
    // A sign between two numbers stands as far from both: where the reading has a
    // space on one side only, the other was lost ("16.1 ±3.5").
    static const QRegularExpression oneSided(QStringLiteral("(?<=\\d)(?: ([±+×=])(?=\\d)|([±+×=]) (?=\\d))"));
    for (QRegularExpressionMatch m = oneSided.match(out); m.hasMatch(); m = oneSided.match(out))
        out.replace(m.capturedStart(), m.capturedLength(), u' ' + (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)) + u' ');
    // A unit's small s after a number, read as the 5 it looks like in a small print ("37.6 5",
    // "47.45" for 47.4 s): a digit stands as tall as the number's others, the letter is
    // small.
    static const QRegularExpression fiveForS(QStringLiteral("(?<=\\d\\.\\d|\\d )5$"));
    if (out.contains(fiveForS) && !out.contains(u'\n') && endsInSmallLetter(ink))
        out.replace(fiveForS, QStringLiteral("s"));
    // A lambda, which neither reader knows, read as the A it looks like before a sign, a
    // figure or a subscript letter ("Ac 1391 nm"): open at its foot, where an A's counter is
    // closed, and its top at its left.
    static const QRegularExpression aForLambda(QStringLiteral("^A(?=[a-z]?( ?[=≈<>]| ?\\d| ))"));
    if (out.contains(aForLambda) && !out.contains(u'\n') && startsWithLambda(ink))
        out[0] = u'λ';
    // Only a cell of one line: its first letter is then the leftmost mark.
    const auto firstMark = [&ink] {
        FirstMark mark;
        mark.count = cv::connectedComponentsWithStats(ink, mark.labels, mark.stats, mark.centroids, 8, CV_32S);
        for (int i = 1; i < mark.count; ++i) {
            mark.tallest = std::max(mark.tallest, mark.stats.at<int>(i, cv::CC_STAT_HEIGHT));
            if (mark.first == 0 || mark.left(i) < mark.left(mark.first))
                mark.first = i;
        }
        return mark;
    };
    // A capital I drawn as a bar, read as a small i: an "i" is a short stem under a dot,
    // a word's first mark as tall as its tallest letters with nothing above it, a bar or
    // starting with one, is an "I".
    if (out.size() >= 2 && out[0] == u'i' && out[1].isLower() && !out.contains(u'\n')) {
        const FirstMark mark = firstMark();
        bool alone = mark.first != 0;
        for (int i = 1; i < mark.count && alone; ++i)
            alone = i == mark.first || mark.left(i) >= mark.right(mark.first) || mark.right(i) <= mark.left(mark.first);
        const int height = alone ? mark.stats.at<int>(mark.first, cv::CC_STAT_HEIGHT) : 0;
        if (alone && mark.tallest >= 8 && height * 10 >= mark.tallest * 9 && leadingBar(mark) * 2 < height)
            out[0] = u'I';
    }
    // A dollar sign's stroke stands out above and below the letters beside it; an "S"
    // read as "$" ("$11-D" for S11-D) is no taller than they are. Before an amount written
    // as money is (thousands grouped by commas, or cents) it is the sign whatever the ink:
    // made small and blurred (a WebP at 0.7 of 1.25x), the stroke's ends fade into the
    // ground, and "$18,089.55" came out "S18,089.55", which no code is written as.
    if (out.size() >= 2 && out[0] == u'$' && out[1].isLetterOrNumber() && !out.contains(u'\n') && !AmountForm::isMoney(out.mid(1))) {
        const FirstMark mark = firstMark();
        std::vector<int> heights;
        for (int i = 1; i < mark.count; ++i) {
            if (i != mark.first && mark.stats.at<int>(i, cv::CC_STAT_HEIGHT) * 10 >= mark.tallest * 6)
                heights.push_back(mark.stats.at<int>(i, cv::CC_STAT_HEIGHT));
        }
        std::sort(heights.begin(), heights.end());
        if (mark.first != 0 && !heights.empty() && heights.back() >= 8
            && mark.stats.at<int>(mark.first, cv::CC_STAT_HEIGHT) * 10 <= heights[heights.size() / 2] * 11)
            out[0] = u'S';
    }
    // A small letter is about two thirds as tall as the digits after it, a capital as
    // tall.
    static const QString sizedOnly = QStringLiteral("CcOoSsVvWwXxZz");
    if (out.size() >= 2 && sizedOnly.contains(out[0]) && out[1].isDigit() && !out.contains(u'\n')) {
        const FirstMark mark = firstMark();
        if (mark.first != 0 && mark.tallest >= 8) {
            // At small sizes the letter runs into the digit after it ("v2" one mark), and
            // digits into each other: its height is measured from its left over half the
            // digits' height, which its left side fills in either case.
            std::vector<int> widths;
            for (int i = 1; i < mark.count; ++i) {
                if (i != mark.first && mark.stats.at<int>(i, cv::CC_STAT_HEIGHT) * 10 >= mark.tallest * 9)
                    widths.push_back(mark.stats.at<int>(i, cv::CC_STAT_WIDTH));
            }
            std::sort(widths.begin(), widths.end());
            const int width = mark.stats.at<int>(mark.first, cv::CC_STAT_WIDTH);
            const int letter = std::min({width, widths.empty() ? width : widths[widths.size() / 2], std::max(2, mark.tallest / 2)});
            std::vector<cv::Point> points;
            cv::findNonZero(mark.labels(cv::Rect(mark.left(mark.first), 0, letter, ink.rows)) == mark.first, points);
            const int height = cv::boundingRect(points).height;
            if (height * 10 <= mark.tallest * 8)
                out[0] = out[0].toLower();
            else if (height * 10 >= mark.tallest * 9)
                out[0] = out[0].toUpper();
        }
    }
    return out;
}

bool InkShapes::endsInComposedUnit(const cv::Mat &ink)
{
    const LineMarks marks(ink);
    if (marks.line < 8)
        return false;
    const auto right = [&](int i) { return marks.stats.at<int>(i, cv::CC_STAT_LEFT) + marks.width(i); };
    int last = 0;
    for (int i = 1; i < marks.count; ++i) {
        if (last == 0 || right(i) > right(last))
            last = i;
    }
    // Small: under half the line, and up where a raised digit is.
    if (last == 0 || marks.height(last) * 2 > marks.line || marks.height(last) * 5 < marks.line
        || (marks.below(last) + marks.height(last)) * 2 > marks.line)
        return false;
    // Over the last stem of a small letter: a raised digit of its own ("m²") stands right
    // of the letter.
    const int left = marks.stats.at<int>(last, cv::CC_STAT_LEFT);
    for (int i = 1; i < marks.count; ++i) {
        if (i != last && marks.stats.at<int>(i, cv::CC_STAT_LEFT) < left && right(i) > left
            && marks.below(i) * 4 >= marks.line && marks.height(i) * 2 >= marks.line)
            return true;
    }
    return false;
}

std::optional<bool> InkShapes::isTallLetter(const cv::Mat &ink, int from, int to)
{
    from = std::max(0, from);
    to = std::min(ink.cols - 1, to);
    if (to < from || ink.empty())
        return std::nullopt;
    std::vector<cv::Point> line;
    cv::findNonZero(ink, line);
    std::vector<cv::Point> letter;
    cv::findNonZero(ink.colRange(from, to + 1), letter);
    if (line.empty() || letter.size() < 3)
        return std::nullopt;
    const cv::Rect all = cv::boundingRect(line);
    const cv::Rect own = cv::boundingRect(letter);
    // Measured from the letter's own foot: the line's lowest ink may hang below it.
    const int foot = own.y + own.height;
    const int tallest = foot - all.y;
    if (tallest < 5)
        return std::nullopt;
    return own.height * 20 >= tallest * 17;
}

std::optional<bool> InkShapes::closesBlank(const cv::Mat &ink, int from, int to)
{
    from = std::max(0, from);
    to = std::min(ink.cols - 1, to);
    if (to < from || ink.empty())
        return std::nullopt;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    // Of the marks with ink in those columns, the one whose middle stands nearest theirs is
    // the letter (a reader's places of its letters are rough: the next letter may reach in).
    std::vector<int> inside(size_t(std::max(count, 1)), 0);
    const cv::Mat window = labels.colRange(from, to + 1);
    for (int y = 0; y < window.rows; ++y) {
        for (int x = 0; x < window.cols; ++x)
            ++inside[size_t(window.at<int>(y, x))];
    }
    const double middle = (from + to) / 2.0;
    int letter = 0;
    for (int i = 1; i < count; ++i) {
        if (inside[size_t(i)] < 3)
            continue;
        if (letter == 0 || std::abs(centroids.at<double>(i, 0) - middle) < std::abs(centroids.at<double>(letter, 0) - middle))
            letter = i;
    }
    if (letter == 0)
        return std::nullopt;
    const cv::Rect box(stats.at<int>(letter, cv::CC_STAT_LEFT), stats.at<int>(letter, cv::CC_STAT_TOP),
                       stats.at<int>(letter, cv::CC_STAT_WIDTH), stats.at<int>(letter, cv::CC_STAT_HEIGHT));
    return closesGround(labels(box) == letter);
}

bool InkShapes::startsWithLambda(const cv::Mat &ink)
{
    if (ink.empty())
        return false;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    int first = 0, tallest = 0;
    for (int i = 1; i < count; ++i) {
        tallest = std::max(tallest, stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if (first == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) < stats.at<int>(first, cv::CC_STAT_LEFT))
            first = i;
    }
    if (first == 0 || tallest < 8)
        return false;
    const cv::Rect box(stats.at<int>(first, cv::CC_STAT_LEFT), stats.at<int>(first, cv::CC_STAT_TOP),
                       stats.at<int>(first, cv::CC_STAT_WIDTH), stats.at<int>(first, cv::CC_STAT_HEIGHT));
    if (box.height * 10 < tallest * 8 || box.width < 4)
        return false;
    const cv::Mat mark = labels(box) == first;
    if (closesGround(mark))
        return false;
    // The middle of the ink of its top fifth.
    std::vector<cv::Point> top;
    cv::findNonZero(mark.rowRange(0, std::max(1, box.height / 5)), top);
    if (top.empty())
        return false;
    double middle = 0;
    for (const cv::Point &p : top)
        middle += p.x;
    middle /= double(top.size());
    return (middle + 0.5) * 5 <= box.width * 2;
}
