#include "DashedLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// One piece of a dashed line: a dash, a dot, a "|", or the arm of a "+" where an ASCII
// table's rules cross (a joint).
struct Piece {
    cv::Rect box;
    bool joint = false;
    // An upright bar thicker than a rule, as thick as the font's strokes: a "|" of a
    // small font enlarged.
    bool stroke = false;
};

// How thick the letters' strokes are: the usual run of ink across a stroke, rules and
// blocks left out. A terminal's bitmap font draws every stroke a pixel wide, as thick as
// the rules it draws with "|" and "-", and enlarged, both are thicker than a rule is.
int strokeWidth(const cv::Mat &ink, int textHeight)
{
    std::vector<int> runs;
    const int longest = std::max(2, textHeight / 2);
    for (int y = 0; y < ink.rows; ++y) {
        const uchar *row = ink.ptr(y);
        int run = 0;
        for (int x = 0; x <= ink.cols; ++x) {
            if (x < ink.cols && row[x]) {
                ++run;
                continue;
            }
            if (run > 0 && run <= longest)
                runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty())
        return 1;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

// A bar standing straight: each of its rows inked about one middle (a "(" bends away
// from its middle, a letter's stem forks into its arms).
bool standsStraight(const cv::Mat &own)
{
    const int middle = own.cols - 1;
    for (int y = 0; y < own.rows; ++y) {
        const uchar *row = own.ptr(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < own.cols; ++x) {
            if (row[x]) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first < 0 || std::abs(first + last - middle) > 2)
            return false;
    }
    return true;
}

// Pieces of one line, in order along it, joined where each follows the one before
// within `gap`; a run of at least `fewest` pieces over at least `longest` is drawn.
// A joint's arm is shorter than the "|" beside it (a "+" stands on the middle of its
// text line, a "|" fills the line's height), so the room next to a joint may be wider,
// up to `jointGap`, and is left out of the pitch.
void drawRuns(std::vector<Piece> pieces, bool across, int gap, int jointGap, int fewest, int longest, cv::Mat &out)
{
    const auto start = [across](const Piece &p) { return across ? p.box.x : p.box.y; };
    const auto end = [across](const Piece &p) { return across ? p.box.x + p.box.width : p.box.y + p.box.height; };
    std::sort(pieces.begin(), pieces.end(), [&](const Piece &a, const Piece &b) { return start(a) < start(b); });
    // A joint taken onto the dashes' line a pixel or two off its own is met twice where
    // both lines are gathered into one.
    pieces.erase(std::unique(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.box == b.box; }),
                 pieces.end());
    const auto follows = [&](size_t i) {
        const int room = start(pieces[i]) - end(pieces[i - 1]);
        const bool besideJoint = pieces[i].joint || pieces[i - 1].joint;
        return room >= 0 && room <= (besideJoint ? jointGap : gap);
    };
    size_t first = 0;
    for (size_t i = 1; i <= pieces.size(); ++i) {
        if (i < pieces.size() && follows(i))
            continue;
        const size_t count = i - first;
        // Set at an even pitch, as a rule's dashes are (specks of grain or of a JPEG are
        // not).
        std::vector<int> gaps;
        for (size_t k = first + 1; k < i; ++k) {
            if (!pieces[k].joint && !pieces[k - 1].joint)
                gaps.push_back(start(pieces[k]) - end(pieces[k - 1]));
        }
        std::vector<int> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        const int usual = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        const int slack = std::max(2, usual / 2);
        // and, down, alike: dots, or bars (a letter's stem between specks is neither; a
        // photo's dashed rule across breaks into pieces of every length, and a letter's
        // strokes make no run across).
        bool dots = false;
        bool bars = false;
        for (size_t k = first; k < i; ++k) {
            const int length = end(pieces[k]) - start(pieces[k]);
            dots = dots || length <= 2;
            bars = bars || length >= 4;
        }
        // Where a line down crosses a dotted rule, the dots beside it join the line's ink
        // and leave a wider room there: across, one room in five may be wider.
        const auto odd = std::count_if(gaps.begin(), gaps.end(), [&](int g) { return std::abs(g - usual) > slack; });
        const bool even = across ? odd * 5 <= std::ptrdiff_t(gaps.size()) && std::none_of(gaps.begin(), gaps.end(), [&](int g) { return g < usual - slack; })
                                 : !(dots && bars) && odd == 0;
        // Bars as thick as letters' strokes make a line down only from one rule to another,
        // as a terminal's "|" runs between the "+" of its rules: a column of letters'
        // stems meets no rule.
        const bool strokes = std::any_of(pieces.begin() + std::ptrdiff_t(first), pieces.begin() + std::ptrdiff_t(i),
                                         [](const Piece &p) { return p.stroke; });
        const bool bounded = !strokes || (pieces[first].joint && pieces[i - 1].joint);
        if (count >= size_t(fewest) && even && bounded && end(pieces[i - 1]) - start(pieces[first]) >= longest) {
            cv::Rect run = pieces[first].box;
            for (size_t k = first; k < i; ++k)
                run |= pieces[k].box;
            // As thick as its pieces, along its whole length.
            out(run).setTo(255);
        }
        first = i;
    }
}

} // namespace

cv::Mat DashedLines::joined(const cv::Mat &ink, int textHeight)
{
    cv::Mat out = cv::Mat::zeros(ink.size(), CV_8U);
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    // Flat pieces (dashes, dots) by the row they stand on, thin upright ones by their
    // column: no thicker than a rule, no longer than a letter is wide.
    const int thick = std::max(2, textHeight / 6);
    // A dash of a heavier font, or of a small one enlarged, is thicker than a rule but
    // still three times as long as it is thick. A round dot of a dotted rule drawn large
    // (2 px dots at twice the density) is as tall as it is wide, and no larger than a
    // quarter of a letter; set six or more in a run at an even pitch, a letter's full
    // stops are not. Where two cells' rules meet, each starting its dots afresh, two dots
    // run together.
    const int dot = std::max(2, textHeight / 4);
    const int stroke = strokeWidth(ink, textHeight);
    const auto flat = [&](const cv::Rect &box) {
        return (box.height <= thick || (box.height <= dot && (box.width >= 3 * box.height || box.width <= 2 * dot)))
            && box.width <= textHeight * 3 / 2;
    };
    const auto boxOf = [](const cv::Mat &stats, int i) {
        return cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP), stats.at<int>(i, cv::CC_STAT_WIDTH),
                        stats.at<int>(i, cv::CC_STAT_HEIGHT));
    };
    std::map<int, std::vector<Piece>> rows, columns;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box = boxOf(stats, i);
        if (flat(box)) {
            rows[box.y + (box.height - 1) / 2].push_back({box});
            continue;
        }
        // Where an ASCII table's rules cross ("+"), a cross no larger than a letter, inked
        // across its middle row and down its middle column, is a piece of both (a dot drawn
        // round, inked across its middle, is a dot).
        if (box.width >= 3 && box.height >= 3 && box.width <= textHeight && box.height <= textHeight) {
            const cv::Mat own = labels(box) == i;
            // Its arms: the rows inked nearly all across, the columns nearly all down (as
            // thick as the font's strokes, a pixel off the middle where the glyph is set on
            // a half pixel).
            std::vector<int> full[2];
            for (int y = 0; y < box.height; ++y) {
                if (cv::countNonZero(own.row(y)) * 10 >= box.width * 9)
                    full[0].push_back(y);
            }
            for (int x = 0; x < box.width; ++x) {
                if (cv::countNonZero(own.col(x)) * 10 >= box.height * 9)
                    full[1].push_back(x);
            }
            // Each arm crosses the other in its middle half: a "1" of a serif font, its stem
            // standing on a foot inked all across, is no cross. An arm is as thick as the
            // font's strokes at most (a bitmap font's "+" enlarged: arms of four pixels).
            const auto arm = [stroke](const std::vector<int> &at, int size) {
                return !at.empty() && at.back() - at.front() + 1 == int(at.size())
                    && int(at.size()) <= std::max({2, size / 4, stroke})
                    && std::abs(2 * (at.front() + at.back()) - 2 * (size - 1)) <= size;
            };
            if (arm(full[0], box.height) && arm(full[1], box.width)
                && cv::countNonZero(own) <= int(full[0].size()) * box.width + int(full[1].size()) * box.height + box.width + box.height) {
                const int middleRow = box.y + (full[0].front() + full[0].back()) / 2;
                const int middleColumn = box.x + (full[1].front() + full[1].back()) / 2;
                rows[middleRow].push_back({cv::Rect(box.x, middleRow, box.width, 1), true});
                columns[middleColumn].push_back({cv::Rect(middleColumn, box.y, 1, box.height), true});
            }
        }
    }
    // The long rules in the ink: a dotted rule drawn right along a solid one (a last row's
    // rule over the frame's bottom) touches it, and its dots are of the solid rule's piece.
    cv::Mat rules;
    cv::morphologyEx(ink, rules, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {std::max(20, 3 * textHeight), 1}));
    {
        cv::Mat apartLabels, apartStats, apartCentroids;
        const int apart = cv::connectedComponentsWithStats(ink & ~rules, apartLabels, apartStats, apartCentroids, 8, CV_32S);
        for (int i = 1; i < apart; ++i) {
            const cv::Rect box = boxOf(apartStats, i);
            if (!flat(box))
                continue;
            // Only pieces that were parts of a larger whole: the others are taken above.
            const cv::Mat own = apartLabels(box) == i;
            cv::Point at;
            cv::minMaxLoc(own, nullptr, nullptr, nullptr, &at);
            if (boxOf(stats, labels.at<int>(box.y + at.y, box.x + at.x)) != box)
                rows[box.y + (box.height - 1) / 2].push_back({box});
        }
    }
    // A font may set its "+" a little above its "-" (Noto Sans Mono CJK by a tenth of a
    // letter): a joint is also a piece of the dashes' line within that.
    const int offset = std::max(1, textHeight / 8);
    std::vector<std::pair<int, Piece>> moved;
    for (const auto &[y, pieces] : rows) {
        for (const Piece &joint : pieces) {
            if (!joint.joint)
                continue;
            for (int dy = -offset; dy <= offset; ++dy) {
                const auto line = rows.find(y + dy);
                if (dy != 0 && line != rows.end()
                    && std::any_of(line->second.begin(), line->second.end(), [](const Piece &p) { return !p.joint; }))
                    moved.push_back({y + dy, joint});
            }
        }
    }
    for (const auto &[y, joint] : moved)
        rows[y].push_back(joint);
    // Thin upright pieces apart from the rules they meet: where a box-drawing table's line
    // down crosses a rule ("┼"), the crossing is of the rule's ink, and the line's pieces
    // above and below it meet the rule, a joint.
    // A rule's edge a pixel wider beside the crossing (its soft edge) is the rule's too.
    cv::Mat ruleEdges;
    cv::dilate(rules, ruleEdges, cv::getStructuringElement(cv::MORPH_RECT, {1, 3}));
    cv::Mat nearRules;
    cv::dilate(rules, nearRules, cv::getStructuringElement(cv::MORPH_RECT, {1, 7}));
    const cv::Mat upright = ink & ~ruleEdges;
    const int uprights = cv::connectedComponentsWithStats(upright, labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < uprights; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const bool top = cv::countNonZero(nearRules(cv::Rect(box.x, box.y, box.width, 1))) > 0;
        const bool bottom = cv::countNonZero(nearRules(cv::Rect(box.x, box.br().y - 1, box.width, 1))) > 0;
        // What is left of a rule's own ink where it runs a pixel aslant is no piece.
        if (top && bottom && box.height <= 7)
            continue;
        const bool meetsRule = top || bottom;
        // A "│" and the arm of the "┼" under it may touch: a line and a half tall.
        if (box.width > std::max(thick, stroke) || box.height > textHeight * (meetsRule ? 3 : 2))
            continue;
        const bool asStroke = box.width > thick;
        if (asStroke && !standsStraight(labels(box) == i))
            continue;
        columns[box.x + box.width / 2].push_back({box, meetsRule, asStroke});
    }
    // Pieces a pixel off one line are of it (a dash drawn on a half pixel).
    const auto gathered = [](const std::map<int, std::vector<Piece>> &byLine) {
        std::vector<std::vector<Piece>> lines;
        int last = -10;
        for (const auto &[at, pieces] : byLine) {
            if (lines.empty() || at - last > 1)
                lines.emplace_back();
            lines.back().insert(lines.back().end(), pieces.begin(), pieces.end());
            last = at;
        }
        return lines;
    };
    // Dashes stand closer than a letter's height; a rule is longer than three letters (a
    // row of full stops is as long as a word), a line down than two.
    const int gap = std::max(2, textHeight * 2 / 3);
    const int jointGap = std::max(3, textHeight * 3 / 4);
    for (const std::vector<Piece> &line : gathered(rows))
        drawRuns(line, true, gap, std::max(gap, jointGap), 6, 3 * textHeight, out);
    for (const std::vector<Piece> &line : gathered(columns))
        drawRuns(line, false, std::max(2, textHeight / 2), jointGap, 3, 2 * textHeight, out);
    return out;
}
