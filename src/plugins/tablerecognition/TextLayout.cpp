#include "TextLayout.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <tuple>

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

// A name in the first column set midway down blank cells, as many above as below it,
// names them all: tables without lines centre a cell over the rows it spans (a
// timetable's "上午" over four periods). Only where every name with a blank beside it
// takes its blanks so: a column whose names stand at the top of their blanks, or a
// blank left by a missing value, keeps its cells as they are.
void spanCentredNames(TableGrid &grid, int headerRows)
{
    const int rows = grid.rowCount;
    std::vector<int> holder(rows, -1);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        const TableGrid::Cell &cell = grid.cells[i];
        if (cell.columns.lower != 0)
            continue;
        for (int r = cell.rows.lower; r <= cell.rows.upper; ++r)
            holder[r] = int(i);
    }
    const auto blank = [&](int r) { return r >= headerRows && r < rows && holder[r] < 0; };
    std::vector<std::pair<size_t, int>> reaches; // cell, rows taken above and below
    std::vector<bool> taken(rows, false);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        const TableGrid::Cell &cell = grid.cells[i];
        if (cell.columns.lower != 0 || cell.columns.upper != 0 || cell.rows.lower < headerRows)
            continue;
        int k = 0;
        while (blank(cell.rows.lower - k - 1) && blank(cell.rows.upper + k + 1))
            ++k;
        if (k == 0 && (blank(cell.rows.lower - 1) || blank(cell.rows.upper + 1)))
            return;
        for (int r = cell.rows.lower - k; r <= cell.rows.upper + k; ++r) {
            if (holder[r] < 0 && taken[r])
                return;
            taken[r] = true;
        }
        if (k > 0)
            reaches.push_back({i, k});
    }
    for (int r = headerRows; r < rows; ++r) {
        if (holder[r] < 0 && !taken[r])
            return;
    }
    for (const auto &[i, k] : reaches) {
        grid.cells[i].rows.lower -= k;
        grid.cells[i].rows.upper += k;
    }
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

    // Phrases: ink of a band joined across gaps narrower than a wide space, each with the
    // rows its own ink takes.
    struct Phrase {
        int from, to; // columns, inclusive
        int top, bottom;
        int centre() const { return (top + bottom) / 2; }
    };
    const int wordGap = std::max(3, lineHeight * 6 / 10);
    std::vector<Phrase> phrases;
    int left = INT_MAX;
    int right = -1;
    // A phrase taller than a line holds lines of two rows that overlap sideways (a header
    // over two columns above their names): it is cut where no ink crosses, and each cut
    // is taken apart again.
    const int tallest = std::max(lineHeight, textHeight) * 8 / 5;
    const int cut = std::max(2, textHeight / 6);
    const int speck = std::max(1, textHeight / 6);
    const std::function<void(int, int, int, int, int)> collect = [&](int top, int bottom, int from, int to, int depth) {
        const cv::Mat band = text(cv::Range(top, bottom + 1), cv::Range(from, to + 1));
        std::vector<bool> columnInk(band.cols);
        for (int x = 0; x < band.cols; ++x)
            columnInk[x] = cv::countNonZero(band.col(x)) > 0;
        for (const Run &p : runs(columnInk, wordGap)) {
            const cv::Mat piece = band.colRange(p.from, p.to + 1);
            std::vector<bool> rowInk(piece.rows);
            for (int y = 0; y < piece.rows; ++y)
                rowInk[y] = cv::countNonZero(piece.row(y)) > 0;
            const std::vector<Run> lines = runs(rowInk, cut);
            if (lines.empty())
                continue;
            const int height = lines.back().to - lines.front().from + 1;
            // A speck alone (a compressed picture's ringing at a band's corner), or a few
            // scattered along a band's edge turned level, is no phrase: it would make a
            // row or a column of its own. No letter has less ink than a speck's square.
            if ((height <= speck && p.to - p.from + 1 <= speck) || cv::countNonZero(piece) < speck * speck)
                continue;
            if (height > tallest && lines.size() > 1 && depth < 3) {
                for (const Run &line : lines)
                    collect(top + line.from, top + line.to, from + p.from, from + p.to, depth + 1);
                continue;
            }
            phrases.push_back({from + p.from, from + p.to, top + lines.front().from, top + lines.back().to});
            left = std::min(left, from + p.from);
            right = std::max(right, from + p.to);
        }
    };
    for (const Run &line : bands)
        collect(line.from, line.to, 0, text.cols - 1, 0);

    // Rows: phrases whose middles stand at one height. A phrase centred between two rows
    // (a header cell over two header rows, as tables without lines centre it) makes a
    // level of its own, and it spans the two rows when it stands in columns both leave
    // free: then it is no row.
    std::sort(phrases.begin(), phrases.end(), [](const Phrase &a, const Phrase &b) { return a.centre() < b.centre(); });
    std::vector<int> phraseHeights;
    for (const Phrase &p : phrases)
        phraseHeights.push_back(p.bottom - p.top + 1);
    const int phraseHeight = std::max(1, median(phraseHeights));
    struct Level {
        std::vector<Phrase> phrases;
        int top = INT_MAX, bottom = -1;
        double centre = 0;
    };
    std::vector<Level> levels;
    for (const Phrase &p : phrases) {
        // A phrase of the row shares most of its height with the row's, or the row most
        // of its own with the phrase (a short word, "em", or a tick lies inside the other);
        // one centred between two rows shares less than half.
        const int height = levels.empty() ? 0 : std::min(p.bottom - p.top, levels.back().bottom - levels.back().top) + 1;
        const int shared = levels.empty() ? 0 : std::min(p.bottom, levels.back().bottom) - std::max(p.top, levels.back().top) + 1;
        if (levels.empty() || shared * 5 < height * 3)
            levels.emplace_back();
        Level &level = levels.back();
        level.phrases.push_back(p);
        level.top = std::min(level.top, p.top);
        level.bottom = std::max(level.bottom, p.bottom);
        double sum = 0;
        for (const Phrase &q : level.phrases)
            sum += q.centre();
        level.centre = sum / double(level.phrases.size());
    }
    const auto apart = [](const Level &a, const Level &b) {
        for (const Phrase &p : a.phrases) {
            for (const Phrase &q : b.phrases) {
                if (p.from <= q.to && q.from <= p.to)
                    return false;
            }
        }
        return true;
    };
    std::vector<bool> spanning(levels.size(), false);
    for (size_t l = 1; l + 1 < levels.size(); ++l) {
        if (spanning[l - 1])
            continue;
        const Level &above = levels[l - 1];
        const Level &below = levels[l + 1];
        const double middle = (above.centre + below.centre) / 2;
        if (std::abs(levels[l].centre - middle) <= phraseHeight * 0.35 && below.centre - above.centre <= 4.0 * phraseHeight
            && apart(levels[l], above) && apart(levels[l], below))
            spanning[l] = true;
    }
    std::vector<int> rowOfLevel(levels.size(), -1);
    int rows = 0;
    for (size_t l = 0; l < levels.size(); ++l) {
        if (!spanning[l])
            rowOfLevel[l] = rows++;
    }
    if (rows < 2)
        return std::nullopt;
    std::vector<const Level *> rowLevels;
    for (size_t l = 0; l < levels.size(); ++l) {
        if (!spanning[l])
            rowLevels.push_back(&levels[l]);
    }

    // Column boundaries: gaps that (nearly) every row leaves free. A few rows may cross
    // one (a title or a header over several columns).
    // The columns are those of the body: a header's cells stand over several columns (and
    // fit in the gaps between them) as the body's never do. The header is the first row,
    // and the second when a cell spans both.
    std::vector<int> covered(text.cols, 0);
    const bool twoHeaderRows = std::find(spanning.begin(), spanning.end(), true) != spanning.end()
        && rowOfLevel[size_t(std::find(spanning.begin(), spanning.end(), true) - spanning.begin()) - 1] == 0;
    const int headerRows = twoHeaderRows ? 2 : 1;
    const bool byBody = rows - headerRows >= 2;
    for (size_t l = 0; l < levels.size(); ++l) {
        const Level &level = levels[l];
        const int row = spanning[l] ? rowOfLevel[l - 1] : rowOfLevel[l];
        if (byBody && row < headerRows)
            continue;
        std::vector<bool> inked(text.cols, false);
        for (const Phrase &p : level.phrases) {
            for (int x = p.from; x <= p.to; ++x)
                inked[x] = true;
        }
        for (int x = 0; x < text.cols; ++x)
            covered[x] += inked[x] ? 1 : 0;
    }
    const int counted = byBody ? rows - headerRows : rows;
    const int allowance = counted >= 3 ? std::max(1, counted / 4) : 0;
    const int minGap = std::max(4, textHeight * 6 / 10);
    std::vector<int> separators;
    std::vector<Run> stretches; // the stretch each separator was chosen in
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
        if (inside && end - x + 1 >= minGap && to - from + 1 >= std::min(minGap, end - x + 1)) {
            separators.push_back((from + to) / 2);
            stretches.push_back({x, end});
        }
        x = end + 1;
    }
    // A header word longer than its column reaches into the gap beside it, past the
    // middle the body's rows leave free ("Area (km²)" over short numbers): the boundary
    // moves aside into what the gap leaves free of every row, or the word and its
    // neighbour would make one cell over two columns. A phrase inside the gap, or over
    // all of it, is a header over both columns and keeps the boundary where it is.
    for (size_t i = 0; i < separators.size(); ++i) {
        const Run gap = stretches[i];
        int lo = gap.from;
        int hi = gap.to;
        bool overhung = false;
        bool spanned = false;
        for (const Level &level : levels) {
            for (const Phrase &p : level.phrases) {
                if (p.to < gap.from || p.from > gap.to)
                    continue;
                if (p.from < gap.from && p.to < gap.to)
                    lo = std::max(lo, p.to + 1);
                else if (p.from > gap.from && p.to > gap.to)
                    hi = std::min(hi, p.from - 1);
                else
                    spanned = true;
                overhung = overhung || (p.from <= separators[i] && separators[i] <= p.to);
            }
        }
        if (overhung && !spanned && hi - lo + 1 >= std::max(2, textHeight / 4))
            separators[i] = (lo + hi) / 2;
    }
    const auto columnOf = [&](int x) {
        return int(std::upper_bound(separators.begin(), separators.end(), x) - separators.begin());
    };
    // A short header over two columns fits in the gap between them and makes a column of
    // its own, which only the header uses: its two boundaries are one, through it.
    for (bool joined = true; joined && separators.size() >= 2;) {
        joined = false;
        const int columns = int(separators.size()) + 1;
        std::vector<int> used(columns, 0);
        std::vector<bool> belowHeader(columns, false);
        for (size_t l = 0; l < levels.size(); ++l) {
            std::vector<bool> here(columns, false);
            for (const Phrase &p : levels[l].phrases)
                here[columnOf((p.from + p.to) / 2)] = true;
            const int row = spanning[l] ? rowOfLevel[l - 1] : rowOfLevel[l];
            for (int c = 0; c < columns; ++c) {
                used[c] += here[c] ? 1 : 0;
                if (here[c] && row > 1)
                    belowHeader[c] = true;
            }
        }
        for (int c = 1; c + 1 < columns; ++c) {
            if (used[c] <= allowance && !belowHeader[c] && used[c - 1] > allowance && used[c + 1] > allowance) {
                separators[c - 1] = (separators[c - 1] + separators[c]) / 2;
                separators.erase(separators.begin() + c);
                joined = true;
                break;
            }
        }
    }
    if (separators.empty())
        return std::nullopt;

    TableGrid grid;
    grid.rowCount = rows;
    grid.columnCount = int(separators.size()) + 1;
    grid.bounds = cv::Rect(area.x + left, area.y + levels.front().top, right - left + 1,
                           levels.back().bottom - levels.front().top + 1);
    const int pad = std::max(2, textHeight / 3);
    // Where each column's body text lies, and which columns the second header row names:
    // a group's name in the first of two header rows stands centred over the columns it
    // groups, and may fit inside one of them.
    const int columnCount = int(separators.size()) + 1;
    std::vector<std::pair<int, int>> extents(columnCount, {INT_MAX, -1});
    std::vector<bool> named(columnCount, false);
    struct Heading {
        int column, from, to;
    };
    std::vector<Heading> headings;
    for (size_t l = 0; l < levels.size(); ++l) {
        const int row = spanning[l] ? rowOfLevel[l - 1] : rowOfLevel[l];
        for (const Phrase &p : levels[l].phrases) {
            const int c = columnOf((p.from + p.to) / 2);
            if (row >= headerRows) {
                extents[c].first = std::min(extents[c].first, p.from);
                extents[c].second = std::max(extents[c].second, p.to);
            } else if (row == 1 && !spanning[l]) {
                named[c] = true;
                headings.push_back({c, p.from, p.to});
            }
        }
    }
    // Which side the page sets its headings to, told by the second row's against the text
    // of their columns; none where they stand centred.
    int setLeft = 0;
    int setRight = 0;
    for (const auto &[c, from, to] : headings) {
        if (extents[c].second < 0)
            continue;
        // A heading about as wide as its column's text lines up on both sides: the nearer
        // side counts.
        const int offLeft = std::abs(from - extents[c].first);
        const int offRight = std::abs(to - extents[c].second);
        setLeft += offLeft <= pad && offLeft + 1 < offRight;
        setRight += offRight <= pad && offRight + 1 < offLeft;
    }
    // A column the second row names, over body text.
    const auto headed = [&](int c) { return named[c] && extents[c].second >= 0; };
    // The columns a cell over both header rows stands in.
    std::vector<bool> overBoth(columnCount, false);
    for (size_t l = 0; l < levels.size(); ++l) {
        if (!spanning[l] || rowOfLevel[l - 1] != 0)
            continue;
        for (const Phrase &p : levels[l].phrases) {
            for (int c = columnOf(p.from); c <= columnOf(p.to); ++c)
                overBoth[c] = true;
        }
    }
    const auto groupedColumns = [&](int first, int last, int from, int to, int lowest, int highest) {
        const auto offCentre = [&](int a, int b) {
            return std::abs((extents[a].first + extents[b].second) - (from + to));
        };
        std::pair<int, int> best{first, last};
        if (extents[first].second < 0 || extents[last].second < 0)
            return best;
        // A page that sets its headings to one side sets a group's name there too: it starts
        // where its first column's text starts (or ends where its last one's ends) and
        // reaches over the named columns up to the next group's.
        if (setLeft > setRight && std::abs(from - extents[first].first) <= pad && headed(first)) {
            int b = last;
            while (b + 1 <= highest && headed(b + 1))
                ++b;
            if (b > first)
                return std::pair(first, b);
        }
        if (setRight > setLeft && std::abs(to - extents[last].second) <= pad && headed(last)) {
            int a = first;
            while (a - 1 >= lowest && headed(a - 1))
                --a;
            if (a < last)
                return std::pair(a, last);
        }
        for (int a = std::max(lowest, first - 3); a <= first; ++a) {
            for (int b = last; b <= std::min(highest, last + 3); ++b) {
                bool fits = b > a;
                for (int c = a; fits && c <= b; ++c)
                    fits = headed(c);
                if (fits && offCentre(a, b) < offCentre(best.first, best.second))
                    best = {a, b};
            }
        }
        return best;
    };
    for (size_t l = 0; l < levels.size(); ++l) {
        // Phrases of one row that share a column are one cell.
        struct Group {
            int first, last, from, to, top, bottom;
        };
        std::vector<Phrase> sorted = levels[l].phrases;
        std::sort(sorted.begin(), sorted.end(), [](const Phrase &a, const Phrase &b) { return a.from < b.from; });
        std::vector<Group> groups;
        for (const Phrase &p : sorted) {
            const int first = columnOf(p.from);
            const int last = columnOf(p.to);
            if (!groups.empty() && first <= groups.back().last) {
                Group &g = groups.back();
                g.last = std::max(g.last, last);
                g.to = p.to;
                g.top = std::min(g.top, p.top);
                g.bottom = std::max(g.bottom, p.bottom);
            } else {
                groups.push_back({first, last, p.from, p.to, p.top, p.bottom});
            }
        }
        const int r = spanning[l] ? rowOfLevel[l - 1] : rowOfLevel[l];
        const RecognizedCell::Span rowSpan{r, spanning[l] ? rowOfLevel[l + 1] : r};
        if (twoHeaderRows && byBody && r == 0 && !spanning[l]) {
            for (size_t i = 0; i < groups.size(); ++i) {
                const int lowest = i > 0 ? groups[i - 1].last + 1 : 0;
                const int highest = i + 1 < groups.size() ? groups[i + 1].first - 1 : columnCount - 1;
                std::tie(groups[i].first, groups[i].last) =
                    groupedColumns(groups[i].first, groups[i].last, groups[i].from, groups[i].to, lowest, highest);
            }
            // Every column the second row names stands under a group. A name no wider than one
            // column, on a page whose headings are as wide as their columns' text, shows no
            // side by itself; columns left under no group then belong to a group beside them.
            // A run with a group on one side only shows which way the page's groups reach,
            // and a run between two groups goes that way.
            std::vector<int> owner(columnCount, -1);
            for (size_t i = 0; i < groups.size(); ++i) {
                for (int c = groups[i].first; c <= groups[i].last; ++c)
                    owner[c] = int(i);
            }
            struct Orphans {
                int from, to, before, after; // the groups beside them, or -1
            };
            std::vector<Orphans> orphans;
            for (int c = 0; c < columnCount; ++c) {
                if (owner[c] >= 0 || overBoth[c] || !headed(c))
                    continue;
                int end = c;
                while (end + 1 < columnCount && owner[end + 1] < 0 && !overBoth[end + 1] && headed(end + 1))
                    ++end;
                orphans.push_back({c, end, c > 0 ? owner[c - 1] : -1, end + 1 < columnCount ? owner[end + 1] : -1});
                c = end;
            }
            int reachRight = setLeft > setRight ? 1 : 0;
            int reachLeft = setRight > setLeft ? 1 : 0;
            for (const Orphans &o : orphans) {
                reachRight += o.before >= 0 && o.after < 0;
                reachLeft += o.after >= 0 && o.before < 0;
            }
            for (const Orphans &o : orphans) {
                if (o.before >= 0 && (o.after < 0 || reachRight > reachLeft))
                    groups[size_t(o.before)].last = o.to;
                else if (o.after >= 0 && (o.before < 0 || reachLeft > reachRight))
                    groups[size_t(o.after)].first = o.from;
            }
        }
        for (const Group &g : groups) {
            int top = g.top - pad;
            int bottom = g.bottom + pad;
            if (!spanning[l]) {
                // Never reaching into the neighbouring rows.
                top = std::max(r > 0 ? (rowLevels[r - 1]->bottom + levels[l].top) / 2 + 1 : 0, levels[l].top - pad);
                bottom = std::min(r + 1 < rows ? (levels[l].bottom + rowLevels[r + 1]->top) / 2 : text.rows - 1,
                                  levels[l].bottom + pad);
            }
            top = std::max(0, top);
            bottom = std::min(text.rows - 1, bottom);
            const int x0 = std::max(0, g.from - pad);
            const int x1 = std::min(text.cols - 1, g.to + pad);
            grid.cells.push_back({rowSpan, {g.first, g.last},
                                  cv::Rect(area.x + x0, area.y + top, x1 - x0 + 1, bottom - top + 1)});
        }
    }
    spanCentredNames(grid, headerRows);
    std::sort(grid.cells.begin(), grid.cells.end(), [](const TableGrid::Cell &a, const TableGrid::Cell &b) {
        return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
    });
    // Prose wraps into lines but does not line up in columns: a table has at least two
    // rows with text in more than one column.
    std::vector<int> cellsPerRow(rows, 0);
    for (const TableGrid::Cell &cell : grid.cells)
        ++cellsPerRow[cell.rows.lower];
    if (std::count_if(cellsPerRow.begin(), cellsPerRow.end(), [](int n) { return n >= 2; }) < 2)
        return std::nullopt;
    return grid;
}
