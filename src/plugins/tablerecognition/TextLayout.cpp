#include "TextLayout.h"

#include "StrayText.h"
#include "TextColumns.h"
#include "TextLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <tuple>

// A name in the first column set midway down blank cells, as many above as below it,
// names them all: tables without lines centre a cell over the rows it spans (a
// timetable's "上午" over four periods). Only where every name with a blank beside it
// takes its blanks so: a column whose names stand at the top of their blanks, or a
// blank left by a missing value, keeps its cells as they are.
void TextLayout::spanCentredNames(TableGrid &grid, int headerRows)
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

namespace {

// Which of `boxes` are the dots or dashes of a rule: six or more of one size (a pixel
// either way), no taller than wide, set along one line at one room apart, no wider than
// twice their size. A dotted rule at twice the density and more draws its dots four
// pixels and larger, hundreds of them, and counted as letters they made a letter as
// tall as a dot. A word's letters differ in size and room, and a digit is taller than wide.
std::vector<bool> rulePieces(const std::vector<cv::Rect> &boxes)
{
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto middle = [&](size_t i) { return 2 * boxes[i].y + boxes[i].height; };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::pair(middle(a), boxes[a].x) < std::pair(middle(b), boxes[b].x);
    });
    std::vector<bool> piece(boxes.size(), false);
    const auto alike = [](const cv::Rect &a, const cv::Rect &b) {
        return std::abs(a.width - b.width) <= 1 && std::abs(a.height - b.height) <= 1 && std::abs(2 * a.y + a.height - 2 * b.y - b.height) <= 2;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const cv::Rect &first = boxes[order[k]];
        if (first.height > first.width + 1)
            continue;
        // Its fellows on its line, left to right.
        std::vector<size_t> line;
        for (size_t j = k; j < order.size() && middle(order[j]) - middle(order[k]) <= 2; ++j) {
            if (alike(first, boxes[order[j]]))
                line.push_back(order[j]);
        }
        std::sort(line.begin(), line.end(), [&](size_t a, size_t b) { return boxes[a].x < boxes[b].x; });
        const int most = 2 * std::max(first.width, first.height);
        size_t start = 0;
        for (size_t i = 1; i <= line.size(); ++i) {
            const auto room = [&](size_t at) { return boxes[line[at]].x - boxes[line[at - 1]].br().x; };
            if (i < line.size() && room(i) >= 0 && room(i) <= most && (i == start + 1 || std::abs(room(i) - room(start + 1)) <= 1))
                continue;
            if (i - start >= 6) {
                for (size_t at = start; at < i; ++at)
                    piece[line[at]] = true;
            }
            start = i;
        }
    }
    return piece;
}

// One word in two thirds of `words` (each a word's ink cut to its bounds; a row drawn
// otherwise, the selected one or the one under the pointer, aside).
bool oneWordRepeated(const std::vector<cv::Mat> &words)
{
    for (const cv::Mat &word : words) {
        const auto alike = std::count_if(words.begin(), words.end(), [&](const cv::Mat &w) {
            return !w.empty() && w.size() == word.size() && cv::countNonZero(w != word) * 10 <= int(w.total());
        });
        if (3 * alike >= 2 * long(words.size()))
            return true;
    }
    return false;
}

} // namespace

int TextLayout::textHeight(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> boxes;
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        // Specks, lines and frames are no letters.
        if (h < 4 || w > 6 * h || h > ink.rows / 3 || w > ink.cols / 3)
            continue;
        boxes.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP), w, h);
    }
    // Nor are the dots and dashes of a rule.
    const std::vector<bool> ofRules = rulePieces(boxes);
    std::vector<int> heights;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!ofRules[i])
            heights.push_back(boxes[i].height);
    }
    if (heights.size() < 3)
        return 12;
    std::sort(heights.begin(), heights.end());
    // The tall letters (capitals, digits, Chinese characters), not accents and dots.
    return std::max(6, heights[heights.size() * 4 / 5]);
}

cv::Mat TextLayout::withoutBars(const cv::Mat &text, int textHeight)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(text, labels, stats, centroids, 8, CV_32S);
    std::vector<bool> bar = StrayText::loneEmptyBoxes(text, labels, count, textHeight, 3 * textHeight / 2);
    bool any = std::find(bar.begin(), bar.end(), true) != bar.end();
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT);
        const bool atSide = x == 0 || x + w == text.cols;
        bar[size_t(i)] = bar[size_t(i)] || h > 3 * textHeight || (3 * w <= textHeight && (5 * h > 9 * textHeight || (atSide && h > w)))
            || (6 * w <= textHeight && 2 * h >= 3 * textHeight);
        any = any || bar[size_t(i)];
    }
    if (!any)
        return text;
    cv::Mat out = text.clone();
    for (int y = 0; y < out.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        uchar *pixel = out.ptr(y);
        for (int x = 0; x < out.cols; ++x) {
            if (bar[size_t(label[x])])
                pixel[x] = 0;
        }
    }
    return out;
}

std::optional<TableGrid> TextLayout::borderless(const cv::Mat &ink, const cv::Rect &area, int textHeight,
                                                const std::vector<int> &sections)
{
    const cv::Mat text = withoutBars(ink(area), textHeight);
    if (cv::countNonZero(text) == 0)
        return std::nullopt;
    const TextLines::Bands bands = TextLines::bands(text, textHeight);
    if (bands.lines.size() < 2)
        return std::nullopt;
    const std::vector<TextLines::Phrase> phrases = TextLines::phrases(text, bands, textHeight);
    std::optional<TextLines::Rows> rows = TextLines::rows(phrases);
    if (!rows)
        return std::nullopt;
    // Lines around the table (a window's title, a sentence above and below it, a row of
    // buttons) never shape its columns: they stay out of the grid, and are read as the
    // table's header and footer lines.
    if (const Span block = tableRows(*rows, textHeight); block.first > 0 || block.last + 1 < rows->count) {
        std::vector<TextLines::Phrase> inside;
        for (size_t l = 0; l < rows->levels.size(); ++l) {
            const int row = rows->rowOf(l);
            if (row >= block.first && row <= block.last)
                inside.insert(inside.end(), rows->levels[l].phrases.begin(), rows->levels[l].phrases.end());
        }
        rows = TextLines::rows(inside);
        if (!rows)
            return std::nullopt;
    }
    int left = INT_MAX;
    int right = -1;
    for (const TextLines::Level &level : rows->levels) {
        for (const TextLines::Phrase &p : level.phrases) {
            left = std::min(left, p.from);
            right = std::max(right, p.to);
        }
    }
    std::vector<int> boundaries = TextColumns::boundaries(*rows, text.cols, left, right, textHeight);
    if (!sections.empty()) {
        std::vector<int> inside;
        for (const int x : sections) {
            if (x - area.x > left && x - area.x < right)
                inside.push_back(x - area.x);
        }
        splitAt(*rows, text, boundaries, inside);
        dropBesideSections(*rows, boundaries, inside);
    }
    splitAt(*rows, text, boundaries, alignedEdges(*rows, text, textHeight));
    if (boundaries.empty())
        return std::nullopt;
    splitHeadingsAtTheBodysGaps(*rows, text, boundaries, textHeight);
    joinRowActions(*rows, text, boundaries);
    TableGrid grid = cells(*rows, boundaries, area, left, right, textHeight);
    grid.columnsByText = true;
    spanCentredNames(grid, TextColumns::voters(*rows).headerRows);
    std::sort(grid.cells.begin(), grid.cells.end(), [](const TableGrid::Cell &a, const TableGrid::Cell &b) {
        return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
    });
    // Prose wraps into lines but does not line up in columns: a table has at least two
    // rows with text in more than one column.
    std::vector<int> cellsPerRow(rows->count, 0);
    for (const TableGrid::Cell &cell : grid.cells)
        ++cellsPerRow[cell.rows.lower];
    if (std::count_if(cellsPerRow.begin(), cellsPerRow.end(), [](int n) { return n >= 2; }) < 2)
        return std::nullopt;
    return grid;
}

void TextLayout::splitAt(TextLines::Rows &rows, const cv::Mat &text, std::vector<int> &boundaries, const std::vector<int> &places)
{
    const TextColumns::Vote vote = TextColumns::voters(rows);
    // The columns of the picture the body's rows set ink in.
    std::vector<bool> bodyInk(size_t(text.cols), false);
    for (size_t l = 0; l < rows.levels.size(); ++l) {
        if (rows.rowOf(l) < vote.headerRows)
            continue;
        const cv::Mat band = text.rowRange(rows.levels[l].top, rows.levels[l].bottom + 1);
        for (int x = 0; x < text.cols; ++x)
            bodyInk[size_t(x)] = bodyInk[size_t(x)] || cv::countNonZero(band.col(x)) > 0;
    }
    const auto blankBetween = [&](int a, int b) {
        for (int x = std::min(a, b); x <= std::max(a, b); ++x) {
            if (bodyInk[size_t(x)])
                return false;
        }
        return true;
    };
    for (const int x : places) {
        // A place the body's text runs through parts no column of it; one in a gap a
        // boundary was found in already parts the same two columns, where the place is.
        if (bodyInk[size_t(x)])
            continue;
        const auto same = std::find_if(boundaries.begin(), boundaries.end(), [&](int b) { return blankBetween(b, x); });
        if (same != boundaries.end())
            boundaries.erase(same);
        boundaries.insert(std::upper_bound(boundaries.begin(), boundaries.end(), x), x);
        // A phrase run on over the place, through a blank there, is two.
        for (TextLines::Level &level : rows.levels) {
            std::vector<TextLines::Phrase> cut;
            for (const TextLines::Phrase &p : level.phrases) {
                const cv::Mat band = text.rowRange(p.top, p.bottom + 1);
                const auto blank = [&](int at) { return cv::countNonZero(band.col(at)) == 0; };
                if (p.from >= x || p.to <= x || !blank(x)) {
                    cut.push_back(p);
                    continue;
                }
                int before = x;
                while (before > p.from && blank(before - 1))
                    --before;
                int after = x;
                while (after < p.to && blank(after + 1))
                    ++after;
                TextLines::Phrase first = p;
                first.to = before - 1;
                TextLines::Phrase second = p;
                second.from = after + 1;
                cut.push_back(first);
                cut.push_back(second);
            }
            level.phrases = std::move(cut);
        }
    }
}

void TextLayout::dropBesideSections(const TextLines::Rows &rows, std::vector<int> &boundaries, const std::vector<int> &sections)
{
    const auto section = [&](int x) { return std::find(sections.begin(), sections.end(), x) != sections.end(); };
    const auto holdsAPhrase = [&](int from, int to) {
        return std::any_of(rows.levels.begin(), rows.levels.end(), [&](const TextLines::Level &level) {
            return std::any_of(level.phrases.begin(), level.phrases.end(),
                               [&](const TextLines::Phrase &p) { return p.from > from && p.to < to; });
        });
    };
    for (size_t k = 0; k + 1 < boundaries.size();) {
        const int a = boundaries[k];
        const int b = boundaries[k + 1];
        if (section(a) != section(b) && !holdsAPhrase(a, b))
            boundaries.erase(boundaries.begin() + std::ptrdiff_t(section(a) ? k + 1 : k));
        else
            ++k;
    }
}

std::vector<int> TextLayout::alignedEdges(const TextLines::Rows &rows, const cv::Mat &text, int textHeight)
{
    const TextColumns::Vote vote = TextColumns::voters(rows);
    if (!vote.byBody)
        return {};
    // Each body row's blanks inside its phrases: where ink ends and where it starts again.
    struct Blank {
        int end, start; // the last inked column before, the first after
        const TextLines::Phrase *phrase;
    };
    std::vector<std::vector<Blank>> blanks;
    std::vector<const TextLines::Level *> body;
    for (size_t l = 0; l < rows.levels.size(); ++l) {
        if (rows.rowOf(l) < vote.headerRows || rows.spanning[l])
            continue;
        const TextLines::Level &level = rows.levels[l];
        body.push_back(&level);
        blanks.emplace_back();
        for (const TextLines::Phrase &p : level.phrases) {
            const cv::Mat band = text(cv::Range(level.top, level.bottom + 1), cv::Range(p.from, p.to + 1));
            int last = -1;
            for (int x = 0; x < band.cols; ++x) {
                if (cv::countNonZero(band.col(x)) == 0)
                    continue;
                if (last >= 0 && 10 * (x - last - 1) >= 3 * textHeight)
                    blanks.back().push_back({p.from + last, p.from + x, &p});
                last = x;
            }
        }
    }
    const int count = int(body.size());
    if (count < 3)
        return {};
    // Which columns of the picture the header's rows set ink in.
    std::vector<bool> headerInk(size_t(text.cols), false);
    for (size_t l = 0; l < rows.levels.size(); ++l) {
        if (rows.rowOf(l) >= vote.headerRows)
            continue;
        const cv::Mat band = text.rowRange(rows.levels[l].top, rows.levels[l].bottom + 1);
        for (int x = 0; x < text.cols; ++x)
            headerInk[size_t(x)] = headerInk[size_t(x)] || cv::countNonZero(band.col(x)) > 0;
    }
    // A heading ends near `x` (ink there, then a blank as wide as the body's), or starts
    // there; the room between two characters of one word is narrower.
    const int pad = std::max(2, textHeight / 4);
    const int room = (3 * textHeight + 9) / 10;
    const auto headingEdge = [&](int x, bool ends) {
        for (int at = std::max(room, x - pad); at <= std::min(text.cols - 1 - room, x + pad); ++at) {
            bool blank = headerInk[size_t(at)];
            for (int k = 1; k <= room && blank; ++k)
                blank = !headerInk[size_t(ends ? at + k : at - k)];
            if (blank)
                return true;
        }
        return false;
    };
    // Where one column's text is set right and the next one's left, about a space apart (a
    // size right beside a user), every row ends its ink at one place and starts it again at
    // one place, and the headings end or start there as well. Words inside one column's
    // cells line up so only where the words before and after are as wide in every row: a
    // date and its time in figures all as wide, an amount and its unit ("MiB", the same ink
    // in every row). Of the two sides, one differs in width from row to row (by half a
    // letter), and neither is one word repeated; the blank is three tenths of a letter or
    // more (a thousands comma's is less).
    std::vector<std::pair<int, int>> found;
    for (const std::vector<Blank> &seeds : blanks) {
        for (const Blank &seed : seeds) {
            if (std::any_of(found.begin(), found.end(), [&](const auto &f) { return std::abs(f.first - seed.end) <= 1 && std::abs(f.second - seed.start) <= 1; }))
                continue;
            std::vector<const Blank *> at(size_t(count), nullptr);
            int rowsAt = 0;
            bool clear = true;
            for (int r = 0; r < count && clear; ++r) {
                for (const Blank &b : blanks[size_t(r)]) {
                    if (std::abs(b.end - seed.end) <= 1 && std::abs(b.start - seed.start) <= 1)
                        at[size_t(r)] = &b;
                }
                if (at[size_t(r)]) {
                    ++rowsAt;
                    continue;
                }
                // A row without it leaves the place blank (an empty cell).
                for (const TextLines::Phrase &p : body[size_t(r)]->phrases)
                    clear = clear && (p.to < seed.end + 1 || p.from > seed.start - 1);
            }
            if (!clear || rowsAt < 3 || 3 * rowsAt < 2 * count)
                continue;
            found.push_back({seed.end, seed.start});
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<int> out;
    for (size_t i = 0; i < found.size(); ++i) {
        const auto [end, start] = found[i];
        // The words on each side in every row that has the blank: back to the phrase's start
        // or the last place taken, on to the phrase's end or the next such blank.
        std::vector<cv::Mat> before, after;
        int narrowest[2] = {INT_MAX, INT_MAX};
        int widest[2] = {0, 0};
        for (int r = 0; r < count; ++r) {
            const Blank *b = nullptr;
            for (const Blank &candidate : blanks[size_t(r)]) {
                if (std::abs(candidate.end - end) <= 1 && std::abs(candidate.start - start) <= 1)
                    b = &candidate;
            }
            if (!b)
                continue;
            int from = b->phrase->from;
            if (!out.empty() && out.back() > from && out.back() < b->end)
                from = out.back();
            int to = b->phrase->to;
            for (size_t k = i + 1; k < found.size(); ++k) {
                if (found[k].first > b->start && found[k].first < to)
                    to = found[k].first;
            }
            const cv::Mat band = text.rowRange(body[size_t(r)]->top, body[size_t(r)]->bottom + 1);
            const auto inkOf = [&](int a, int z) {
                std::vector<cv::Point> points;
                cv::findNonZero(band.colRange(a, z + 1), points);
                return points.empty() ? cv::Mat() : cv::Mat(band.colRange(a, z + 1)(cv::boundingRect(points)));
            };
            before.push_back(inkOf(from, b->end));
            after.push_back(inkOf(b->start, to));
            const int widths[2] = {before.back().cols, after.back().cols};
            for (int side = 0; side < 2; ++side) {
                narrowest[side] = std::min(narrowest[side], widths[side]);
                widest[side] = std::max(widest[side], widths[side]);
            }
        }
        const bool varies = 2 * (widest[0] - narrowest[0]) >= textHeight || 2 * (widest[1] - narrowest[1]) >= textHeight;
        if (varies && !oneWordRepeated(before) && !oneWordRepeated(after) && (headingEdge(end, true) || headingEdge(start, false)))
            out.push_back((end + start) / 2);
    }
    return out;
}

void TextLayout::joinRowActions(const TextLines::Rows &rows, const cv::Mat &text, std::vector<int> &boundaries)
{
    const TextColumns::Vote vote = TextColumns::voters(rows);
    if (!vote.byBody || vote.headerRows != 1 || boundaries.empty())
        return;
    const int columns = int(boundaries.size()) + 1;
    std::vector<bool> headed(size_t(columns), false);
    std::vector<std::vector<cv::Mat>> words(static_cast<size_t>(columns)); // each body line's ink in the column
    for (size_t l = 0; l < rows.levels.size(); ++l) {
        const TextLines::Level &level = rows.levels[l];
        if (rows.rowOf(l) < vote.headerRows) {
            // A heading over two columns heads both.
            for (const TextLines::Phrase &p : level.phrases) {
                for (int c = TextColumns::columnOf(boundaries, p.from); c <= TextColumns::columnOf(boundaries, p.to); ++c)
                    headed[size_t(c)] = true;
            }
            continue;
        }
        if (rows.spanning[l])
            continue;
        const cv::Mat band = text.rowRange(level.top, level.bottom + 1);
        for (int c = 0; c < columns; ++c) {
            const int from = c == 0 ? 0 : boundaries[size_t(c - 1)] + 1;
            const int to = c + 1 < columns ? boundaries[size_t(c)] : text.cols - 1;
            std::vector<cv::Point> points;
            cv::findNonZero(band.colRange(from, to + 1), points);
            words[size_t(c)].push_back(points.empty() ? cv::Mat() : cv::Mat(band.colRange(from, to + 1)(cv::boundingRect(points))));
        }
    }
    std::vector<bool> actions(size_t(columns), false);
    for (int c = 0; c < columns; ++c) {
        const std::vector<cv::Mat> &column = words[size_t(c)];
        actions[size_t(c)] = column.size() >= 3 && oneWordRepeated(column)
            && std::none_of(column.begin(), column.end(), [](const cv::Mat &w) { return w.empty(); });
    }
    for (int c = columns - 1; c >= 1; --c) {
        if (headed[size_t(c)] || !actions[size_t(c)])
            continue;
        int first = c - 1;
        while (first > 0 && actions[size_t(first)] && !headed[size_t(first)])
            --first;
        if (!actions[size_t(first)] || !headed[size_t(first)])
            continue;
        boundaries.erase(boundaries.begin() + first, boundaries.begin() + c);
        c = first;
    }
}

void TextLayout::splitHeadingsAtTheBodysGaps(TextLines::Rows &rows, const cv::Mat &text, std::vector<int> &boundaries,
                                             int textHeight)
{
    const TextColumns::Vote vote = TextColumns::voters(rows);
    if (!vote.byBody)
        return;
    // The room the body leaves round each boundary: between its last text before it and its
    // first text after it.
    std::vector<TextLines::Run> room;
    for (const int b : boundaries) {
        TextLines::Run free{INT_MIN, INT_MAX};
        for (size_t l = 0; l < rows.levels.size(); ++l) {
            if (rows.rowOf(l) < vote.headerRows)
                continue;
            for (const TextLines::Phrase &p : rows.levels[l].phrases) {
                if (p.to < b)
                    free.from = std::max(free.from, p.to + 1);
                else if (p.from > b)
                    free.to = std::min(free.to, p.from - 1);
            }
        }
        room.push_back(free);
    }
    // Headings set closer together than the letters of a word are apart run into one
    // phrase; where that phrase leaves a blank wider than a letter's own gaps inside the
    // room the body's columns leave, it is two headings, cut there. A name over two columns
    // (a group's) runs on through the room.
    const int blank = std::max(2, textHeight / 4);
    for (size_t l = 0; l < rows.levels.size(); ++l) {
        if (rows.rowOf(l) >= vote.headerRows)
            continue;
        std::vector<TextLines::Phrase> cut;
        for (const TextLines::Phrase &p : rows.levels[l].phrases) {
            std::vector<TextLines::Phrase> pieces{p};
            for (size_t i = 0; i < boundaries.size(); ++i) {
                TextLines::Phrase &last = pieces.back();
                const int from = std::max(last.from + 1, room[i].from);
                const int to = std::min(last.to - 1, room[i].to);
                if (last.from >= boundaries[i] || last.to <= boundaries[i] || from > to)
                    continue;
                // The widest run of columns without ink inside the room.
                const cv::Mat band = text(cv::Range(last.top, last.bottom + 1), cv::Range(from, to + 1));
                TextLines::Run widest{0, -1};
                for (int x = 0; x < band.cols;) {
                    if (cv::countNonZero(band.col(x)) > 0) {
                        ++x;
                        continue;
                    }
                    int end = x;
                    while (end + 1 < band.cols && cv::countNonZero(band.col(end + 1)) == 0)
                        ++end;
                    if (end - x > widest.to - widest.from)
                        widest = {from + x, from + end};
                    x = end + 1;
                }
                if (widest.to - widest.from + 1 < blank)
                    continue;
                TextLines::Phrase after = last;
                after.from = widest.to + 1;
                last.to = widest.from - 1;
                pieces.push_back(after);
                boundaries[i] = (widest.from + widest.to) / 2;
            }
            cut.insert(cut.end(), pieces.begin(), pieces.end());
        }
        rows.levels[l].phrases = std::move(cut);
    }
}

TextLayout::Span TextLayout::tableRows(const TextLines::Rows &rows, int textHeight)
{
    const std::vector<const TextLines::Level *> levels = rows.rowLevels();
    const int count = int(levels.size());
    const int minGap = std::max(4, textHeight * 6 / 10);
    // The gaps between each row's phrases, left to right.
    std::vector<std::vector<TextLines::Run>> gaps(count);
    std::vector<std::vector<TextLines::Phrase>> sorted(count);
    for (int r = 0; r < count; ++r) {
        sorted[r] = levels[r]->phrases;
        std::sort(sorted[r].begin(), sorted[r].end(), [](const auto &a, const auto &b) { return a.from < b.from; });
        int reached = INT_MIN;
        for (const TextLines::Phrase &p : sorted[r]) {
            if (reached != INT_MIN && p.from - reached - 1 >= minGap)
                gaps[r].push_back({reached + 1, p.from - 1});
            reached = std::max(reached, p.to);
        }
    }
    // Two rows of one table leave a gap between their columns at one place.
    const auto share = [&](int a, int b) {
        for (const TextLines::Run &x : gaps[a]) {
            for (const TextLines::Run &y : gaps[b]) {
                if (std::min(x.to, y.to) - std::max(x.from, y.from) + 1 >= std::max(2, minGap / 2))
                    return true;
            }
        }
        return false;
    };
    // A line of one phrase crossing a gap of a row beside it is prose, no row of the table.
    const auto crosses = [&](int single, int row) {
        const TextLines::Phrase &p = sorted[single].front();
        return std::any_of(gaps[row].begin(), gaps[row].end(), [&](const TextLines::Run &g) { return p.from < g.from && p.to > g.to; });
    };
    // A line of one phrase set where a phrase of a row beside it starts, ends or is
    // centred: a row with one cell filled.
    const int pad = std::max(2, textHeight / 4);
    const auto aligned = [&](int single, int beside) {
        const TextLines::Phrase &p = sorted[single].front();
        return std::any_of(sorted[beside].begin(), sorted[beside].end(), [&](const TextLines::Phrase &q) {
            return std::abs(p.from - q.from) <= pad || std::abs(p.to - q.to) <= pad
                || std::abs((p.from + p.to) - (q.from + q.to)) <= 2 * pad;
        });
    };
    // A table's rows stand about as far apart all down it; a blank several times the rows'
    // usual one (a phone's tab bar far under the table, a toolbar over it) parts the lines of
    // a window from the table, however their gaps fall.
    std::vector<int> blanks;
    for (int r = 1; r < count; ++r)
        blanks.push_back(levels[r]->top - levels[r - 1]->bottom);
    int usualBlank = 0;
    if (!blanks.empty()) {
        std::vector<int> sortedBlanks = blanks;
        std::nth_element(sortedBlanks.begin(), sortedBlanks.begin() + sortedBlanks.size() / 2, sortedBlanks.end());
        usualBlank = sortedBlanks[sortedBlanks.size() / 2];
    }
    const auto farApart = [&](int row) { return blanks[size_t(row - 1)] > std::max(2 * textHeight, 3 * usualBlank); };
    // Chains of rows that share their gaps one after the other; a line of one phrase
    // between two of them, in a column of theirs, is a row with one cell.
    Span best{0, -1};
    for (int r = 0; r < count;) {
        if (gaps[r].empty()) {
            ++r;
            continue;
        }
        Span chain{r, r};
        int last = r; // the last row of several phrases
        int next = r + 1;
        while (next < count && !farApart(next)) {
            if (!gaps[next].empty()) {
                if (!share(last, next))
                    break;
                chain.last = last = next;
            } else if (crosses(next, last) || !aligned(next, last)) {
                break;
            }
            ++next;
        }
        if (chain.last - chain.first > best.last - best.first)
            best = chain;
        r = chain.last + 1;
    }
    if (best.last - best.first < 1)
        return {0, count - 1};
    // Each end of the chain shares a gap with the row beside it only, which may be a header
    // whose short names leave wide gaps: a caption above the table, split where its full-width
    // brackets leave room, shares one by chance. A row of the table leaves room where the
    // other rows all part their columns; a line none of whose gaps is theirs stays outside.
    const auto partsWhereTheOthersDo = [&](int end) {
        // Where the other rows all leave room, between their text's two sides.
        int left = INT_MAX;
        int right = INT_MIN;
        for (int r = best.first; r <= best.last; ++r) {
            for (const TextLines::Phrase &p : sorted[r]) {
                if (r != end) {
                    left = std::min(left, p.from);
                    right = std::max(right, p.to);
                }
            }
        }
        if (left >= right)
            return true;
        std::vector<bool> free(size_t(right - left + 1), true);
        for (int r = best.first; r <= best.last; ++r) {
            if (r == end)
                continue;
            for (const TextLines::Phrase &p : sorted[r]) {
                for (int x = std::max(left, p.from); x <= std::min(right, p.to); ++x)
                    free[size_t(x - left)] = false;
            }
        }
        const int needed = std::max(2, minGap / 2);
        const std::vector<TextLines::Run> parts = TextLines::runs(free, 1);
        if (std::none_of(parts.begin(), parts.end(), [&](const TextLines::Run &run) { return run.to - run.from + 1 >= needed; }))
            return true;
        const auto leavesFree = [&](const TextLines::Run &run) {
            return std::any_of(gaps[end].begin(), gaps[end].end(), [&](const TextLines::Run &g) {
                return std::min(run.to, g.to) - std::max(run.from, g.from) + 1 >= needed;
            });
        };
        // A line set from the table's left side whose words run on across the room where
        // the other rows part their columns, more often than it leaves that room, is about
        // the table, no row of it (a terminal's command line over the output it printed, a
        // sentence split by chance where a gap lines up). A heading reaches into a gap from
        // one side and leaves the rest; one over two columns crosses a single gap; the
        // names of groups of columns stand centred over them, off the table's left side.
        const int from = sorted[end].front().from;
        int to = from;
        for (const TextLines::Phrase &p : sorted[end])
            to = std::max(to, p.to);
        int crossed = 0;
        int kept = 0;
        for (const TextLines::Run &run : parts) {
            if (run.to - run.from + 1 < needed || left + run.from <= from || left + run.to >= to)
                continue;
            (leavesFree({left + run.from, left + run.to}) ? kept : crossed) += 1;
        }
        if (crossed >= 2 && crossed > kept && std::abs(from - left) <= textHeight)
            return false;
        return std::any_of(gaps[end].begin(), gaps[end].end(), [&](const TextLines::Run &g) {
            int shared = 0;
            for (int x = std::max(left, g.from); x <= std::min(right, g.to); ++x)
                shared += free[size_t(x - left)] ? 1 : 0;
            return shared >= needed;
        });
    };
    while (best.last - best.first >= 2 && !partsWhereTheOthersDo(best.first))
        ++best.first;
    while (best.last - best.first >= 2 && !partsWhereTheOthersDo(best.last))
        --best.last;
    // A line of one phrase right before or after the chain, as far from it as its rows are
    // from each other, set where a column's text starts or ends, is its row too (a last
    // row with one name and empty cells).
    std::vector<int> pitches;
    for (int r = best.first + 1; r <= best.last; ++r)
        pitches.push_back(int(levels[r]->centre - levels[r - 1]->centre));
    std::sort(pitches.begin(), pitches.end());
    const int pitch = pitches[pitches.size() / 2];
    const auto alignedRow = [&](int single, int beside) {
        return !farApart(std::max(single, beside)) && gaps[single].empty() && !sorted[single].empty() && !crosses(single, beside) && aligned(single, beside)
            && std::abs(levels[single]->centre - levels[beside]->centre) * 4 <= pitch * 5;
    };
    while (best.first > 0 && alignedRow(best.first - 1, best.first))
        --best.first;
    while (best.last + 1 < count && alignedRow(best.last + 1, best.last))
        ++best.last;
    return best;
}

TableGrid TextLayout::cells(const TextLines::Rows &found, const std::vector<int> &separators, const cv::Rect &area, int left,
                            int right, int textHeight)
{
    const std::vector<TextLines::Level> &levels = found.levels;
    const std::vector<bool> &spanning = found.spanning;
    const std::vector<int> &rowOfLevel = found.rowOfLevel;
    const std::vector<const TextLines::Level *> rowLevels = found.rowLevels();
    const int rows = found.count;
    const TextColumns::Vote vote = TextColumns::voters(found);
    const int headerRows = vote.headerRows;
    const bool byBody = vote.byBody;
    const bool twoHeaderRows = found.twoHeaderRows();
    const auto columnOf = [&](int x) { return TextColumns::columnOf(separators, x); };
    using Phrase = TextLines::Phrase;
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
                bottom = std::min(r + 1 < rows ? (levels[l].bottom + rowLevels[r + 1]->top) / 2 : area.height - 1,
                                  levels[l].bottom + pad);
            }
            top = std::max(0, top);
            bottom = std::min(area.height - 1, bottom);
            const int x0 = std::max(0, g.from - pad);
            const int x1 = std::min(area.width - 1, g.to + pad);
            grid.cells.push_back({rowSpan, {g.first, g.last},
                                  cv::Rect(area.x + x0, area.y + top, x1 - x0 + 1, bottom - top + 1)});
        }
    }
    return grid;
}
