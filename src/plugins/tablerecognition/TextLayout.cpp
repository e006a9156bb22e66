#include "TextLayout.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

struct Run {
    int from;
    int to; // inclusive
};

// Runs of true values, joined across gaps shorter than `bridge`.
std::vector<Run> runs(const std::vector<bool> &on, int bridge)
{
    std::vector<Run> out;
    const int n = int(on.size());
    for (int i = 0; i < n; ++i) {
        if (!on[i])
            continue;
        int j = i;
        while (j + 1 < n && on[j + 1])
            ++j;
        if (!out.empty() && i - out.back().to - 1 < bridge)
            out.back().to = j;
        else
            out.push_back({i, j});
        i = j;
    }
    return out;
}

int median(std::vector<int> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

int TextLayout::textHeight(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<int> heights;
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        // Specks, lines and frames are no letters.
        if (h < 4 || w > 6 * h || h > ink.rows / 3 || w > ink.cols / 3)
            continue;
        heights.push_back(h);
    }
    if (heights.size() < 3)
        return 12;
    std::sort(heights.begin(), heights.end());
    // The tall letters (capitals, digits, Chinese characters), not accents and dots.
    return std::max(6, heights[heights.size() * 4 / 5]);
}

std::optional<TableGrid> TextLayout::borderless(const cv::Mat &ink, const cv::Rect &area, int textHeight)
{
    const cv::Mat text = ink(area);
    if (cv::countNonZero(text) == 0)
        return std::nullopt;

    // Rows: lines of text. Strokes of one letter lie apart vertically ("三"), so the
    // picture is first smeared a little downwards.
    cv::Mat smeared;
    cv::dilate(text, smeared, cv::getStructuringElement(cv::MORPH_RECT, {1, std::max(1, textHeight * 3 / 10)}),
               cv::Point(0, 0));
    std::vector<bool> rowInk(text.rows);
    for (int y = 0; y < text.rows; ++y)
        rowInk[y] = cv::countNonZero(smeared.row(y)) > 0;
    std::vector<Run> bands = runs(rowInk, 1);
    // Trim the smear off each band again.
    for (Run &band : bands) {
        while (band.to > band.from && cv::countNonZero(text.row(band.to)) == 0)
            --band.to;
    }
    // A band much thinner than the others, close to a neighbour, is part of that line
    // (an accent line, the dots of a colon).
    std::vector<int> heights;
    for (const Run &band : bands)
        heights.push_back(band.to - band.from + 1);
    const int lineHeight = std::max(1, median(heights));
    for (bool merged = true; merged && bands.size() > 1;) {
        merged = false;
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].to - bands[i].from + 1 >= lineHeight / 2)
                continue;
            const int above = i > 0 ? bands[i].from - bands[i - 1].to : INT_MAX;
            const int below = i + 1 < bands.size() ? bands[i + 1].from - bands[i].to : INT_MAX;
            if (std::min(above, below) > textHeight / 2)
                continue;
            const size_t into = above <= below ? i - 1 : i + 1;
            bands[into] = {std::min(bands[into].from, bands[i].from), std::max(bands[into].to, bands[i].to)};
            bands.erase(bands.begin() + long(i));
            merged = true;
            break;
        }
    }
    if (bands.size() < 2)
        return std::nullopt;

    // Phrases of each row: ink joined across gaps narrower than a wide space.
    const int wordGap = std::max(3, lineHeight * 6 / 10);
    std::vector<std::vector<Run>> phrases(bands.size());
    int left = INT_MAX;
    int right = -1;
    for (size_t b = 0; b < bands.size(); ++b) {
        const cv::Mat band = text.rowRange(bands[b].from, bands[b].to + 1);
        std::vector<bool> columnInk(text.cols);
        for (int x = 0; x < text.cols; ++x)
            columnInk[x] = cv::countNonZero(band.col(x)) > 0;
        phrases[b] = runs(columnInk, wordGap);
        for (const Run &p : phrases[b]) {
            left = std::min(left, p.from);
            right = std::max(right, p.to);
        }
    }

    // Column boundaries: gaps that (nearly) every row leaves free. A few rows may cross
    // one (a title or a header over several columns).
    std::vector<int> covered(text.cols, 0);
    for (const std::vector<Run> &row : phrases) {
        for (const Run &p : row) {
            for (int x = p.from; x <= p.to; ++x)
                ++covered[x];
        }
    }
    const int rows = int(bands.size());
    const int allowance = rows >= 3 ? std::max(1, rows / 4) : 0;
    const int minGap = std::max(4, textHeight * 6 / 10);
    std::vector<int> separators;
    for (int x = left; x <= right;) {
        if (covered[x] > allowance) {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 <= right && covered[end + 1] <= allowance)
            ++end;
        // Where the fewest rows cross it, the middle of the widest such stretch (a
        // narrower one may be the space between two words of a long cell).
        const int fewest = *std::min_element(covered.begin() + x, covered.begin() + end + 1);
        int from = x;
        int to = x - 1;
        for (int at = x; at <= end; ++at) {
            if (covered[at] != fewest)
                continue;
            int stop = at;
            while (stop + 1 <= end && covered[stop + 1] == fewest)
                ++stop;
            if (stop - at > to - from) {
                from = at;
                to = stop;
            }
            at = stop;
        }
        // A stretch at either side is a row's text reaching out further than the others'.
        const bool inside = x > left && end < right;
        if (inside && end - x + 1 >= minGap && to - from + 1 >= std::min(minGap, end - x + 1))
            separators.push_back((from + to) / 2);
        x = end + 1;
    }
    if (separators.empty())
        return std::nullopt;

    const auto columnOf = [&](int x) {
        return int(std::upper_bound(separators.begin(), separators.end(), x) - separators.begin());
    };
    TableGrid grid;
    grid.rowCount = rows;
    grid.columnCount = int(separators.size()) + 1;
    grid.bounds = cv::Rect(area.x + left, area.y + bands.front().from, right - left + 1,
                           bands.back().to - bands.front().from + 1);
    const int pad = std::max(2, textHeight / 3);
    for (int b = 0; b < rows; ++b) {
        // Phrases of one row that share a column are one cell.
        struct Group {
            int first, last, from, to;
        };
        std::vector<Group> groups;
        for (const Run &p : phrases[b]) {
            const int first = columnOf(p.from);
            const int last = columnOf(p.to);
            if (!groups.empty() && first <= groups.back().last) {
                groups.back().last = std::max(groups.back().last, last);
                groups.back().to = p.to;
            } else {
                groups.push_back({first, last, p.from, p.to});
            }
        }
        for (const Group &g : groups) {
            // Never reaching into the neighbouring rows.
            const int top = std::max(b > 0 ? (bands[b - 1].to + bands[b].from) / 2 + 1 : 0, bands[b].from - pad);
            const int bottom = std::min(b + 1 < rows ? (bands[b].to + bands[b + 1].from) / 2 : text.rows - 1,
                                        bands[b].to + pad);
            const int x0 = std::max(0, g.from - pad);
            const int x1 = std::min(text.cols - 1, g.to + pad);
            grid.cells.push_back({{b, b}, {g.first, g.last},
                                  cv::Rect(area.x + x0, area.y + top, x1 - x0 + 1, bottom - top + 1)});
        }
    }
    // Prose wraps into lines but does not line up in columns: a table has at least two
    // rows with text in more than one column.
    std::vector<int> cellsPerRow(rows, 0);
    for (const TableGrid::Cell &cell : grid.cells)
        ++cellsPerRow[cell.rows.lower];
    if (std::count_if(cellsPerRow.begin(), cellsPerRow.end(), [](int n) { return n >= 2; }) < 2)
        return std::nullopt;
    return grid;
}
