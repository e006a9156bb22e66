#include "StrayText.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

using Place = StrayText::Line::Place;

// A line of stray text: its words, each a run of letters closer together than a letter
// is tall.
struct Band {
    cv::Rect box;
    std::vector<cv::Rect> words;
    bool used = false;
    bool unplacedRow = false;
};

std::vector<Band> bandsOf(const cv::Mat &ink, int textHeight)
{
    const int reach = std::max(3, textHeight);
    cv::Mat joined;
    cv::dilate(ink, joined, cv::getStructuringElement(cv::MORPH_RECT, {reach, 1}));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> words;
    for (int i = 1; i < count; ++i) {
        // The dilation's own width taken off again.
        const int width = stats.at<int>(i, cv::CC_STAT_WIDTH) - (reach - 1);
        words.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT) + reach / 2, stats.at<int>(i, cv::CC_STAT_TOP),
                           std::max(1, width), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    }
    std::sort(words.begin(), words.end(), [](const cv::Rect &a, const cv::Rect &b) { return a.y < b.y; });
    std::vector<Band> bands;
    for (const cv::Rect &word : words) {
        // A word belongs to a line it shares at least half its height with.
        const auto shares = [&](const Band &band) {
            const int overlap = std::min(band.box.br().y, word.br().y) - std::max(band.box.y, word.y);
            return overlap * 2 >= std::min(band.box.height, word.height);
        };
        const auto it = std::find_if(bands.begin(), bands.end(), shares);
        if (it == bands.end()) {
            bands.push_back({word, {word}});
        } else {
            it->box |= word;
            it->words.push_back(word);
        }
    }
    // Lower than half a letter: what is left of a line, not text.
    std::erase_if(bands, [&](const Band &band) { return 2 * band.box.height < std::max(6, textHeight); });
    return bands;
}

int overlap(int from1, int to1, int from2, int to2)
{
    return std::min(to1, to2) - std::max(from1, from2);
}

// The columns of a grid in pixels, from its cells of one column each; none when a column
// has no such cell.
std::optional<std::vector<std::pair<int, int>>> columnsOf(const TableGrid &grid)
{
    std::vector<std::pair<int, int>> columns(size_t(grid.columnCount), {INT_MAX, INT_MIN});
    for (const TableGrid::Cell &cell : grid.cells) {
        auto &left = columns[size_t(cell.columns.lower)].first;
        auto &right = columns[size_t(cell.columns.upper)].second;
        left = std::min(left, cell.box.x);
        right = std::max(right, cell.box.br().x);
    }
    for (const auto &[left, right] : columns) {
        if (left == INT_MAX || right == INT_MIN || right <= left)
            return std::nullopt;
    }
    return columns;
}

// The cells a line of text makes as a row of `grid` from `top` to `bottom`, at grid row
// `row`: one for every column, joined where a word stands across a column's edge (a
// heading over two columns). None unless its words stand inside the table's width and in
// at least two of its cells.
std::optional<std::vector<TableGrid::Cell>> rowOf(const TableGrid &grid, const Band &band, int top, int bottom, int row,
                                                  int textHeight)
{
    const auto columns = columnsOf(grid);
    if (!columns || grid.columnCount < 2)
        return std::nullopt;
    const int slack = std::max(2, textHeight / 2);
    // A header's controls (a sort arrow, a filter's funnel) follow the last heading past
    // the body's text, up to about three letters.
    const int controls = 3 * textHeight;
    if (band.box.x < columns->front().first - slack || band.box.br().x > columns->back().second + slack + controls)
        return std::nullopt;
    std::vector<bool> inked(columns->size(), false);
    std::vector<bool> joinsNext(columns->size(), false);
    for (const cv::Rect &word : band.words) {
        std::vector<size_t> in;
        for (size_t c = 0; c < columns->size(); ++c) {
            if (overlap(word.x, word.br().x, (*columns)[c].first, (*columns)[c].second) > slack
                || (word.width <= slack && word.x >= (*columns)[c].first && word.br().x <= (*columns)[c].second))
                in.push_back(c);
        }
        for (const size_t c : in)
            inked[c] = true;
        for (size_t k = 1; k < in.size(); ++k) {
            for (size_t c = in[k - 1]; c < in[k]; ++c)
                joinsNext[c] = true;
        }
    }
    std::vector<TableGrid::Cell> cells;
    int filled = 0;
    for (size_t c = 0; c < columns->size();) {
        size_t last = c;
        while (last + 1 < columns->size() && joinsNext[last])
            ++last;
        const int left = (*columns)[c].first;
        const int right = (*columns)[last].second;
        // A heading's controls beyond its column's text (a sort arrow, a filter's funnel)
        // stay in its cell, up to the next column's text: they are left out when it is read.
        const int reach = last + 1 == columns->size() ? std::max(right, band.box.br().x + 1)
                                                      : std::max(right, (*columns)[last + 1].first - slack);
        cells.push_back({{row, row}, {int(c), int(last)}, cv::Rect(left, top, reach - left, bottom - top)});
        filled += std::find(inked.begin() + c, inked.begin() + last + 1, true) != inked.begin() + last + 1 ? 1 : 0;
        c = last + 1;
    }
    // One phrase across the table is a title, not a row.
    if (filled < 2)
        return std::nullopt;
    return cells;
}

// Whether each word of `band` lies within one column of `grid`, as a cell's text does (a
// sentence runs across them). A heading with its controls (a sort arrow, a filter's
// funnel) may reach up to three letters past its column's text, short of the next one's.
bool wordsInOneColumnEach(const TableGrid &grid, const Band &band, int textHeight)
{
    const int slack = std::max(2, textHeight / 3);
    const std::optional<std::vector<std::pair<int, int>>> columns = columnsOf(grid);
    return columns && !band.words.empty() && std::all_of(band.words.begin(), band.words.end(), [&](const cv::Rect &word) {
        for (size_t c = 0; c < columns->size(); ++c) {
            const int next = c + 1 < columns->size() ? (*columns)[c + 1].first - slack : INT_MAX;
            const int right = std::min((*columns)[c].second + slack + 3 * textHeight, next);
            if (word.x >= (*columns)[c].first - slack && word.br().x <= right)
                return true;
        }
        return false;
    });
}

// Whether every word of `band` starts, ends or is centred where the text of a cell of
// `grid` below or above it does: a header row set as the table's rows are, not a line of
// the window round a framed table (a spreadsheet's formula bar).
bool setAsTheCells(const TableGrid &grid, const Band &band, const cv::Mat &textInk, int textHeight)
{
    const int slack = std::max(2, textHeight / 3);
    std::vector<std::pair<int, int>> texts; // the ink's left and right in each cell of one column
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    for (const TableGrid::Cell &cell : grid.cells) {
        if (cell.columns.count() != 1)
            continue;
        std::vector<cv::Point> points;
        cv::findNonZero(textInk(cell.box & whole), points);
        if (points.empty())
            continue;
        const cv::Rect ink = cv::boundingRect(points);
        texts.emplace_back(cell.box.x + ink.x, cell.box.x + ink.br().x);
    }
    return wordsInOneColumnEach(grid, band, textHeight) && std::all_of(band.words.begin(), band.words.end(), [&](const cv::Rect &word) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::pair<int, int> &text) {
            return std::abs(word.x - text.first) <= slack || std::abs(word.br().x - text.second) <= slack
                || std::abs((word.x + word.br().x) - (text.first + text.second)) <= 2 * slack;
        });
    });
}

// The cells a line above a table makes where its own bars part it into as many fields as
// the table has columns, each field with words, from `top` to `bottom` at grid row `row`:
// a terminal's header line ("凭证号 | 科目 | 外币"), whose bars stand off the body's where
// the terminal draws wide characters wider than the two places it counts for them, so that
// its headings cross the body's columns. Each field is its column's heading, in order. A
// bar is an upright stroke alone, as tall as the line, no thicker than a rule of the
// font's; each stands past the column before it and short of the end of the one after.
std::optional<std::vector<TableGrid::Cell>> rowByItsBars(const TableGrid &grid, const Band &band, const cv::Mat &textInk,
                                                         int top, int bottom, int row, int textHeight)
{
    const auto columns = columnsOf(grid);
    if (!columns || grid.columnCount < 2)
        return std::nullopt;
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const cv::Rect line = band.box & whole;
    if (line.empty() || band.box.x < columns->front().first - textHeight)
        return std::nullopt;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(textInk(line), labels, stats, centroids, 8, CV_32S);
    const int thin = std::max(2, textHeight / 5);
    std::vector<cv::Rect> bars;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(line.x + stats.at<int>(i, cv::CC_STAT_LEFT), line.y + stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if (box.width <= thin && box.height * 5 >= textHeight * 4 && box.height * 4 >= line.height * 3)
            bars.push_back(box);
    }
    if (int(bars.size()) != grid.columnCount - 1)
        return std::nullopt;
    std::sort(bars.begin(), bars.end(), [](const cv::Rect &a, const cv::Rect &b) { return a.x < b.x; });
    // The line's own height and a pad: the room above it may hold the end of a line over
    // the table (a terminal's prompt and query), the room below the ends of the body's
    // bars, which reach up from the rule's crosses.
    const int pad = std::max(2, textHeight / 4);
    const int from = std::max(top, band.box.y - pad);
    const int to = std::min(bottom, band.box.br().y + pad);
    std::vector<TableGrid::Cell> cells;
    for (size_t c = 0; c < columns->size(); ++c) {
        if (c < bars.size() && (bars[c].x <= (*columns)[c].first || bars[c].br().x >= (*columns)[c + 1].second))
            return std::nullopt;
        const int left = c == 0 ? std::min(columns->front().first, band.box.x) : bars[c - 1].br().x;
        const int right = c == bars.size() ? std::max(columns->back().second, band.box.br().x) : bars[c].x;
        const cv::Rect field = cv::Rect(left, line.y, right - left, line.height) & whole;
        if (field.empty() || cv::countNonZero(textInk(field)) == 0)
            return std::nullopt;
        cells.push_back({{row, row}, {int(c), int(c)}, cv::Rect(left, from, right - left, to - from)});
    }
    return cells;
}

} // namespace

std::vector<bool> StrayText::loneEmptyBoxes(const cv::Mat &ink, const cv::Mat &labels, int count, int textHeight, int inside)
{
    // A letter's counters are smaller than the letter, and a character shaped as a box
    // stands among the others of its word.
    const cv::Rect whole(0, 0, ink.cols, ink.rows);
    std::vector<bool> box(size_t(std::max(count, 1)), false);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(ink.clone(), contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    const int apart = std::max(3, textHeight / 2);
    for (size_t c = 0; c < contours.size(); ++c) {
        const int hole = hierarchy[c][2];
        if (hierarchy[c][3] >= 0 || hole < 0)
            continue;
        const cv::Rect room = cv::boundingRect(contours[size_t(hole)]);
        if (hierarchy[size_t(hole)][0] >= 0 || hierarchy[size_t(hole)][2] >= 0 || room.width < inside || room.height < inside)
            continue;
        const cv::Rect outer = cv::boundingRect(contours[c]);
        const int label = labels.at<int>(contours[c].front());
        const cv::Rect around = cv::Rect(outer.x - apart, outer.y, outer.width + 2 * apart, outer.height) & whole;
        bool alone = true;
        for (int y = around.y; y < around.br().y && alone; ++y) {
            const int *row = labels.ptr<int>(y);
            for (int x = around.x; x < around.br().x && alone; ++x)
                alone = row[x] == 0 || row[x] == label;
        }
        box[size_t(label)] = alone;
    }
    return box;
}

cv::Mat StrayText::strayInk(const cv::Mat &textInk, const std::vector<TableGrid> &grids, int textHeight)
{
    cv::Mat covered = cv::Mat::zeros(textInk.size(), CV_8U);
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    // Letters may reach a little past a cell's inside, onto where its line was.
    const int margin = std::max(2, textHeight / 4);
    for (const TableGrid &grid : grids) {
        for (const TableGrid::Cell &cell : grid.cells) {
            const cv::Rect around = cv::Rect(cell.box.x - margin, cell.box.y - margin, cell.box.width + 2 * margin,
                                             cell.box.height + 2 * margin) & whole;
            covered(around).setTo(255);
        }
    }
    cv::Mat stray = textInk & ~covered;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(stray, labels, stats, centroids, 8, CV_32S);
    // How far into each piece its ink reaches: a letter's stroke is thin, a filled shape
    // (a chat's round picture of a person, a status dot) is ink deep inside.
    cv::Mat depth;
    cv::distanceTransform(stray, depth, cv::DIST_L2, 3);
    std::vector<float> deepest(size_t(std::max(count, 1)), 0.f);
    for (int y = 0; y < stray.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        const float *d = depth.ptr<float>(y);
        for (int x = 0; x < stray.cols; ++x)
            deepest[size_t(label[x])] = std::max(deepest[size_t(label[x])], d[x]);
    }
    // An empty box larger inside than a letter, standing apart from other ink (a check box,
    // a toolbar's icon frame), is no letter either.
    const std::vector<bool> box = loneEmptyBoxes(stray, labels, count, textHeight, textHeight);
    std::vector<uchar> kept(size_t(std::max(count, 1)), 0);
    for (int i = 1; i < count; ++i) {
        const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        // A speck is no text, nor is what is left of a line: long and no thicker than a
        // stroke.
        const bool speck = height < std::max(2, textHeight / 3) && width < std::max(3, textHeight / 2);
        const bool thin = std::min(width, height) * 4 < textHeight && std::max(width, height) > 2 * textHeight;
        // Ink deeper than a heavy heading's stroke is half as wide: no letter.
        const bool filled = deepest[size_t(i)] > std::max(3, textHeight / 3);
        // Nor, in letters two screen pixels to a point and larger, is a curve one pixel wide
        // (its ink no more than its length): the outline left of a filled shape turned over
        // as a band, seen in pieces (a phone's camera island, a floating button's shadowed
        // edge). Letters that size have strokes of two pixels and more.
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        const bool hairline = textHeight >= 24 && area * 5 <= 6 * std::max(width, height) + 10;
        // Nor is an open outline wider than three letters: the lower edge of a button drawn
        // with a shadow, its ends curving up, with no ink above the middle of its bottom. A
        // word is never one piece that wide unless underlined, and its letters stand there.
        // A piece one pixel tall has nothing above its bottom: the rest of a rule, no word.
        bool open = false;
        if (width > 3 * textHeight && height <= 2 * textHeight) {
            const cv::Rect above(stats.at<int>(i, cv::CC_STAT_LEFT) + width / 5, stats.at<int>(i, cv::CC_STAT_TOP),
                                 width * 3 / 5, height * 3 / 5);
            open = above.empty() || cv::countNonZero(labels(above) == i) == 0;
        }
        kept[size_t(i)] = speck || thin || filled || hairline || open || box[size_t(i)] ? 0 : 255;
    }
    for (int y = 0; y < stray.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        uchar *out = stray.ptr(y);
        for (int x = 0; x < stray.cols; ++x)
            out[x] = out[x] ? kept[size_t(label[x])] : 0;
    }
    return stray;
}

std::vector<StrayText::Line> StrayText::place(const cv::Mat &textInk, std::vector<TableGrid> &grids, int textHeight)
{
    std::vector<Line> lines;
    if (grids.empty())
        return lines;
    std::vector<Band> bands = bandsOf(strayInk(textInk, grids, textHeight), textHeight);
    // Each line goes with a table: the one it stands beside, else the nearest one above
    // or below it that shares some of its width, else the nearest one.
    struct Placed {
        int table;
        Place place;
        int distance;
    };
    std::vector<Placed> placed;
    for (const Band &band : bands) {
        std::optional<Placed> best;
        const auto consider = [&](Placed candidate) {
            if (!best || candidate.distance < best->distance)
                best = candidate;
        };
        for (int g = 0; g < int(grids.size()); ++g) {
            const cv::Rect &bounds = grids[size_t(g)].bounds;
            if (overlap(band.box.y, band.box.br().y, bounds.y, bounds.br().y) * 2 > band.box.height) {
                const int apart = std::max(bounds.x - band.box.br().x, band.box.x - bounds.br().x);
                consider({g, Place::beside, std::max(0, apart) - INT_MAX / 2});
                continue;
            }
            const bool shared = overlap(band.box.x, band.box.br().x, bounds.x, bounds.br().x) > 0;
            const int distance = shared ? 0 : INT_MAX / 4;
            if (band.box.br().y <= bounds.y + band.box.height / 2)
                consider({g, Place::header, distance + bounds.y - band.box.br().y});
            else
                consider({g, Place::footer, distance + band.box.y - bounds.br().y});
        }
        placed.push_back(*best);
    }
    // Lines in two or more columns right above or below a table are its missing rows:
    // taken nearest first, each next to the one before, within two letters or the table's
    // own rows' pitch (a header band's padding sets its row further off).
    for (int g = 0; g < int(grids.size()); ++g) {
        TableGrid &grid = grids[size_t(g)];
        const int near = std::max(2 * textHeight, grid.bounds.height / std::max(1, grid.rowCount));
        std::vector<size_t> above, below;
        for (size_t b = 0; b < bands.size(); ++b) {
            if (placed[b].table == g && placed[b].place == Place::header)
                above.push_back(b);
            if (placed[b].table == g && placed[b].place == Place::footer)
                below.push_back(b);
        }
        std::sort(above.begin(), above.end(), [&](size_t a, size_t b) { return bands[a].box.y > bands[b].box.y; });
        std::sort(below.begin(), below.end(), [&](size_t a, size_t b) { return bands[a].box.y < bands[b].box.y; });
        int edge = grid.bounds.y;
        for (const size_t b : above) {
            Band &band = bands[b];
            const int gap = edge - band.box.br().y;
            if (gap > near)
                break;
            const int top = std::max(0, band.box.y - std::max(0, gap));
            std::optional<std::vector<TableGrid::Cell>> row = rowOf(grid, band, top, edge, 0, textHeight);
            if (!row || !setAsTheCells(grid, band, textInk, textHeight)) {
                const bool inColumns = row && wordsInOneColumnEach(grid, band, textHeight);
                row = rowByItsBars(grid, band, textInk, top, edge, 0, textHeight);
                if (!row) {
                    band.unplacedRow = inColumns;
                    break;
                }
            }
            for (TableGrid::Cell &cell : grid.cells) {
                ++cell.rows.lower;
                ++cell.rows.upper;
            }
            grid.cells.insert(grid.cells.begin(), row->begin(), row->end());
            ++grid.rowCount;
            grid.bounds |= cv::Rect(grid.bounds.x, top, 1, edge - top);
            band.used = true;
            edge = top;
        }
        edge = grid.bounds.br().y;
        for (const size_t b : below) {
            Band &band = bands[b];
            const int gap = band.box.y - edge;
            if (gap > near)
                break;
            const int bottom = std::min(textInk.rows, band.box.br().y + std::max(0, gap));
            const auto row = rowOf(grid, band, edge, bottom, grid.rowCount, textHeight);
            if (!row)
                break;
            if (!setAsTheCells(grid, band, textInk, textHeight)) {
                band.unplacedRow = wordsInOneColumnEach(grid, band, textHeight);
                break;
            }
            grid.cells.insert(grid.cells.end(), row->begin(), row->end());
            ++grid.rowCount;
            grid.bounds |= cv::Rect(grid.bounds.x, edge, 1, bottom - edge);
            band.used = true;
            edge = bottom;
        }
    }
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const int pad = std::max(2, textHeight / 4);
    for (size_t b = 0; b < bands.size(); ++b) {
        if (bands[b].used)
            continue;
        const cv::Rect &box = bands[b].box;
        lines.push_back({placed[b].table, placed[b].place,
                         cv::Rect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad) & whole,
                         bands[b].unplacedRow});
    }
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.box.y < b.box.y; });
    return lines;
}
