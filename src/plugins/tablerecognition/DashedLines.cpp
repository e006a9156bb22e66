#include "DashedLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Pieces of one line, in order along it, joined where each follows the one before
// within `gap`; a run of at least `fewest` pieces over at least `length` is drawn.
void drawRuns(std::vector<cv::Rect> pieces, bool across, int gap, int fewest, int length, cv::Mat &out)
{
    const auto start = [across](const cv::Rect &r) { return across ? r.x : r.y; };
    const auto end = [across](const cv::Rect &r) { return across ? r.x + r.width : r.y + r.height; };
    std::sort(pieces.begin(), pieces.end(), [&](const cv::Rect &a, const cv::Rect &b) { return start(a) < start(b); });
    size_t first = 0;
    for (size_t i = 1; i <= pieces.size(); ++i) {
        if (i < pieces.size() && start(pieces[i]) - end(pieces[i - 1]) <= gap && start(pieces[i]) >= end(pieces[i - 1]))
            continue;
        const size_t count = i - first;
        // Set at an even pitch, as a rule's dashes are (specks of grain or of a JPEG are
        // not).
        std::vector<int> gaps;
        for (size_t k = first + 1; k < i; ++k)
            gaps.push_back(start(pieces[k]) - end(pieces[k - 1]));
        std::vector<int> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        const int usual = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        const int slack = std::max(2, usual / 2);
        const bool even = std::all_of(gaps.begin(), gaps.end(), [&](int g) { return std::abs(g - usual) <= slack; });
        if (count >= size_t(fewest) && even && end(pieces[i - 1]) - start(pieces[first]) >= length) {
            cv::Rect run = pieces[first];
            for (size_t k = first; k < i; ++k)
                run |= pieces[k];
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
    std::map<int, std::vector<cv::Rect>> rows, columns;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if (box.height <= thick && box.width <= textHeight * 3 / 2)
            rows[box.y + box.height / 2].push_back(box);
        if (box.width <= thick && box.height <= textHeight * 2 && box.height >= 1)
            columns[box.x + box.width / 2].push_back(box);
        // Where an ASCII table's rules cross ("+"), a cross no larger than a letter, inked
        // across its middle row and down its middle column, is a piece of both.
        if (box.width >= 3 && box.height >= 3 && box.width <= textHeight && box.height <= textHeight) {
            const cv::Mat own = labels(box) == i;
            const int across = cv::countNonZero(own.row(box.height / 2));
            const int down = cv::countNonZero(own.col(box.width / 2));
            if (across * 10 >= box.width * 9 && down * 10 >= box.height * 9
                && cv::countNonZero(own) <= across + down + box.width + box.height) {
                const int middleRow = box.y + box.height / 2;
                const int middleColumn = box.x + box.width / 2;
                rows[middleRow].push_back(cv::Rect(box.x, middleRow, box.width, 1));
                columns[middleColumn].push_back(cv::Rect(middleColumn, box.y, 1, box.height));
            }
        }
    }
    // Pieces a pixel off one line are of it (a dash drawn on a half pixel).
    const auto gathered = [](const std::map<int, std::vector<cv::Rect>> &byLine) {
        std::vector<std::vector<cv::Rect>> lines;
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
    for (const std::vector<cv::Rect> &line : gathered(rows))
        drawRuns(line, true, gap, 6, 3 * textHeight, out);
    for (const std::vector<cv::Rect> &line : gathered(columns))
        drawRuns(line, false, std::max(2, textHeight / 2), 3, 2 * textHeight, out);
    return out;
}
