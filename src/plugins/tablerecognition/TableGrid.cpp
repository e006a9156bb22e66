#include "TableGrid.h"

#include "TextLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>

namespace {

using Segment = RulingLines::Segment;

// Positions of the segments that lie across `area`, nearby ones taken as one line
// (weighted by length).
std::vector<int> boundaries(const std::vector<Segment> &segments, int tolerance)
{
    std::vector<Segment> sorted = segments;
    std::sort(sorted.begin(), sorted.end(), [](const Segment &a, const Segment &b) { return a.position < b.position; });
    std::vector<int> out;
    double weighted = 0;
    double weight = 0;
    int last = -1'000'000;
    for (const Segment &s : sorted) {
        if (weight > 0 && s.position - last > tolerance) {
            out.push_back(int(weighted / weight + 0.5));
            weighted = weight = 0;
        }
        weighted += double(s.position) * s.length();
        weight += s.length();
        last = s.position;
    }
    if (weight > 0)
        out.push_back(int(weighted / weight + 0.5));
    return out;
}

// Share of [from, to] along a line at `position` (± tolerance) that `lines` covers.
double coverage(const cv::Mat &lines, bool horizontal, int position, int from, int to, int tolerance)
{
    if (to < from)
        return 0;
    int covered = 0;
    const int lo = std::max(0, position - tolerance);
    const int hi = std::min((horizontal ? lines.rows : lines.cols) - 1, position + tolerance);
    for (int t = from; t <= to; ++t) {
        bool hit = false;
        for (int p = lo; p <= hi && !hit; ++p)
            hit = horizontal ? lines.at<uchar>(p, t) != 0 : lines.at<uchar>(t, p) != 0;
        covered += hit ? 1 : 0;
    }
    return double(covered) / double(to - from + 1);
}

// How a line at `position` meets the cell between `from` and `to`: whether it covers most of
// the span, and whether it runs in from one side through a third of it and stops there.
// A rule between two cells never stops in the middle of one (where cells are merged, it
// ends at the line down at the merged cell's side); a rule that runs from the table's edge
// and seems to stop in a cell faded out, as the edge of a header band turned level from a
// photo does where the band lies lighter, and runs on, unseen, to the other edge. Also
// whether it reaches both sides of the cell, as a rule between two cells does.
struct Meeting {
    enum class Fade { none, forward, back };
    bool divides = false;
    Fade fade = Fade::none;
    bool reachesBoth = false;
};
Meeting meets(const cv::Mat &lines, bool horizontal, int position, int from, int to, int tolerance)
{
    Meeting out;
    out.divides = coverage(lines, horizontal, position, from, to, tolerance) >= 0.5;
    const int third = (to - from + 1) / 3;
    if (third <= 0) {
        out.reachesBoth = out.divides;
        return out;
    }
    const double start = coverage(lines, horizontal, position, from, from + third, tolerance);
    const double end = coverage(lines, horizontal, position, to - third, to, tolerance);
    out.reachesBoth = start >= 0.9 && end >= 0.9;
    if (start >= 0.9 && end < 0.5)
        out.fade = Meeting::Fade::forward;
    else if (end >= 0.9 && start < 0.5)
        out.fade = Meeting::Fade::back;
    return out;
}

// Whether one of `segments` lies at `position` (± tolerance) all along the span between
// `from` and `to`, two boundaries apart: a line's run, joined across where its ink pauses.
bool runsThrough(const std::vector<Segment> &segments, int position, int from, int to, int tolerance)
{
    return std::any_of(segments.begin(), segments.end(), [&](const Segment &s) {
        return std::abs(s.position - position) <= tolerance && s.from <= from + tolerance && s.to >= to - tolerance;
    });
}

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int i) { return parent[i] == i ? i : parent[i] = find(parent[i]); }
    void join(int a, int b) { parent[find(a)] = find(b); }
};

std::vector<Segment> within(const std::vector<Segment> &segments, const cv::Rect &area, bool horizontal)
{
    std::vector<Segment> out;
    for (const Segment &s : segments) {
        const cv::Rect box = horizontal ? cv::Rect(s.from, s.position, s.length(), 1)
                                        : cv::Rect(s.position, s.from, 1, s.length());
        if ((box & area).area() > 0)
            out.push_back(s);
    }
    return out;
}

// A ruled table boxed inside a window whose frame its lines run on to (a band's edge, a
// selected row's, reaching the window's side): the box's top and bottom rules, of one
// width, with a line down at each of their ends and one between, all running from the one
// rule to the other, where no line down over the box's width runs on past its rules for
// two letters or more (a frame's sides over a title row, a header's sections). The
// window's bars and margins round the box, whose controls' edges (a title bar's icon, its
// buttons) stand in line with the table's lines, are no rows or columns of it. Empty where
// no such box lies inside the lines.
std::optional<cv::Rect> windowedBox(const std::vector<Segment> &horizontal, const std::vector<Segment> &vertical,
                                    const std::vector<int> &ys, int tolerance, int textHeight)
{
    if (ys.size() < 2)
        return std::nullopt;
    const int stroke = 2 * textHeight;
    std::optional<cv::Rect> best;
    for (const Segment &top : horizontal) {
        for (const Segment &bottom : horizontal) {
            if (bottom.position - top.position < stroke || std::abs(top.from - bottom.from) > tolerance
                || std::abs(top.to - bottom.to) > tolerance || top.length() < 3 * textHeight)
                continue;
            const int left = std::min(top.from, bottom.from);
            const int right = std::max(top.to, bottom.to);
            if (ys.front() >= top.position - tolerance && ys.back() <= bottom.position + tolerance)
                continue;
            const auto spans = [&](const Segment &v) {
                return v.from <= top.position + tolerance && v.to >= bottom.position - tolerance;
            };
            const auto sideAt = [&](int x) {
                return std::any_of(vertical.begin(), vertical.end(), [&](const Segment &v) {
                    return std::abs(v.position - x) <= tolerance && spans(v);
                });
            };
            const bool between = std::any_of(vertical.begin(), vertical.end(), [&](const Segment &v) {
                return v.position > left + tolerance && v.position < right - tolerance && spans(v);
            });
            const bool runsOn = std::any_of(vertical.begin(), vertical.end(), [&](const Segment &v) {
                return v.position >= left - tolerance && v.position <= right + tolerance && v.length() >= stroke
                    && (v.from < top.position - tolerance || v.to > bottom.position + tolerance);
            });
            if (!sideAt(left) || !sideAt(right) || !between || runsOn)
                continue;
            // Out to the box's own lines: the window's beside it (a band's edge a few pixels
            // out) stay outside.
            const int margin = std::max({3, top.thickness, bottom.thickness}) + 1;
            const cv::Rect box(left - margin, top.position - margin, right - left + 2 * margin + 1,
                               bottom.position - top.position + 2 * margin + 1);
            if (!best || box.area() > best->area())
                best = box;
        }
    }
    return best;
}

// `lines` within `box` alone.
RulingLines clipped(const RulingLines &lines, const cv::Rect &box)
{
    RulingLines out;
    const cv::Rect inside = box & cv::Rect(0, 0, lines.horizontal.cols, lines.horizontal.rows);
    out.horizontal = cv::Mat::zeros(lines.horizontal.size(), lines.horizontal.type());
    out.vertical = cv::Mat::zeros(lines.vertical.size(), lines.vertical.type());
    lines.horizontal(inside).copyTo(out.horizontal(inside));
    lines.vertical(inside).copyTo(out.vertical(inside));
    const auto clip = [](const std::vector<Segment> &segments, int low, int high, int from, int to) {
        std::vector<Segment> kept;
        for (Segment s : segments) {
            if (s.position < low || s.position >= high || s.to < from || s.from >= to)
                continue;
            s.from = std::max(s.from, from);
            s.to = std::min(s.to, to - 1);
            kept.push_back(s);
        }
        return kept;
    };
    out.horizontalSegments = clip(lines.horizontalSegments, inside.y, inside.br().y, inside.x, inside.br().x);
    out.verticalSegments = clip(lines.verticalSegments, inside.x, inside.br().x, inside.y, inside.br().y);
    return out;
}

std::optional<TableGrid> gridOf(const RulingLines &lines, const cv::Rect &area, int textHeight)
{
    const std::vector<Segment> horizontal = within(lines.horizontalSegments, area, true);
    const std::vector<Segment> vertical = within(lines.verticalSegments, area, false);
    int thickness = 1;
    for (const Segment &s : horizontal)
        thickness = std::max(thickness, s.thickness);
    for (const Segment &s : vertical)
        thickness = std::max(thickness, s.thickness);
    const int tolerance = std::max(3, thickness + 1);
    std::vector<int> ys = boundaries(horizontal, tolerance);
    std::vector<int> xs = boundaries(vertical, tolerance);
    if (const std::optional<cv::Rect> box = windowedBox(horizontal, vertical, ys, tolerance, textHeight))
        return gridOf(clipped(lines, *box), *box, textHeight);
    // A table ruled only under its header (a terminal's, psql's) draws no sides: the rule
    // that its lines down cross runs on past the first and the last of them over the outer
    // columns, and its ends bound them.
    if (xs.size() >= 2) {
        const int column = 2 * textHeight;
        int from = xs.front();
        int to = xs.back();
        for (const Segment &h : horizontal) {
            const int crossings = int(std::count_if(vertical.begin(), vertical.end(), [&](const Segment &v) {
                return v.position > h.from && v.position < h.to && v.from < h.position - tolerance && v.to > h.position + tolerance;
            }));
            if (crossings < 2)
                continue;
            if (h.from < xs.front() - column)
                from = std::min(from, h.from);
            if (h.to > xs.back() + column)
                to = std::max(to, h.to);
        }
        if (from < xs.front())
            xs.insert(xs.begin(), from);
        if (to > xs.back())
            xs.push_back(to);
    }
    // Such a table's lines down, two or more running a row past the rules, bound it above
    // and below.
    if (!ys.empty() && xs.size() >= 2) {
        const int row = 2 * textHeight;
        const auto past = [&](bool above) {
            std::vector<int> ends;
            for (const Segment &s : vertical) {
                if (above ? s.from < ys.front() - row : s.to > ys.back() + row)
                    ends.push_back(above ? s.from : s.to);
            }
            std::sort(ends.begin(), ends.end());
            return ends.size() >= 2 ? std::optional<int>(above ? ends.back() : ends.front()) : std::nullopt;
        };
        if (const std::optional<int> top = past(true))
            ys.insert(ys.begin(), *top);
        if (const std::optional<int> bottom = past(false))
            ys.push_back(*bottom);
    }
    if (ys.size() < 2 || xs.size() < 2)
        return std::nullopt;
    // Too small to hold a letter: two strokes of one line, not two lines.
    const int margin = thickness / 2 + 2;
    // A boundary inside the table that divides no cell (a short run left of blurred letters,
    // along less than half of every cell it passes) would only cut every cell along it in
    // two and join the halves again as merged cells.
    const auto cellsDivided = [&](const cv::Mat &mask, bool across, int at, const std::vector<int> &others) {
        int divided = 0;
        for (size_t k = 0; k + 1 < others.size(); ++k) {
            if (coverage(mask, across, at, others[k] + margin, others[k + 1] - margin, tolerance) >= 0.5)
                ++divided;
        }
        return divided;
    };
    // Nor does a letter's stroke beside a line (the first stem of an "M" close to the
    // table's side, blurred into the rule above it): it divides one cell of many, less
    // than two letters' height from the next boundary. A narrow column's rule divides
    // most of its cells.
    const auto stroke = [&](const std::vector<int> &at, size_t i, int divided, size_t across) {
        const int nearest = std::min(at[i] - at[i - 1], at[i + 1] - at[i]);
        return divided == 1 && across >= 4 && nearest < 2 * textHeight;
    };
    // A line down that divides few of the rows and in each of them hangs from a rule and
    // stops inside the cell, or stops short of both, is a letter's stroke blurred into the
    // rule (the stem of the "i" of "income" under its dot; a small picture's "1" or "4"
    // lengthened by a JPEG's ringing): a rule between two cells runs from rule to rule.
    const auto hanging = [&](int x) {
        int divided = 0;
        for (size_t k = 0; k + 1 < ys.size(); ++k) {
            const Meeting met = meets(lines.vertical, false, x, ys[k] + margin, ys[k + 1] - margin, tolerance);
            if (met.divides && met.reachesBoth)
                return false;
            divided += met.divides ? 1 : 0;
        }
        return divided * 3 <= int(ys.size()) - 1;
    };
    const auto dividers = [&](std::vector<int> &at, const cv::Mat &mask, bool across, const std::vector<int> &others) {
        std::vector<int> kept{at.front()};
        for (size_t i = 1; i + 1 < at.size(); ++i) {
            const int divided = cellsDivided(mask, across, at[i], others);
            if (divided > 0 && !stroke(at, i, divided, others.size() - 1) && (across || !hanging(at[i])))
                kept.push_back(at[i]);
        }
        kept.push_back(at.back());
        at = kept;
    };
    dividers(ys, lines.horizontal, true, xs);
    dividers(xs, lines.vertical, false, ys);
    // A rule runs the table's width also where the frame's corners are rounded: it stops
    // short of the sides by the corner's curve.
    const int corner = std::max(tolerance, textHeight / 2);
    const auto runsAcross = [&](int y) {
        return std::any_of(horizontal.begin(), horizontal.end(), [&](const Segment &s) {
            return std::abs(s.position - y) <= tolerance && s.from <= xs.front() + corner && s.to >= xs.back() - corner;
        });
    };
    // Boxes set in line with the table above or below it (a chat's message bubble, whose
    // side runs on into the table's) are no rows of it: rules short of the table's width
    // outside one that runs it all.
    const auto shortRule = [&](int y) {
        const bool some = std::any_of(horizontal.begin(), horizontal.end(), [&](const Segment &s) {
            return std::abs(s.position - y) <= tolerance;
        });
        return some && !runsAcross(y);
    };
    // Rows the table's own lines down between its columns go on into are its rows, whatever
    // their rules (a band's edge faded where a photo was turned level). A line down that
    // only the box outside has (a bubble's side standing over a column of the table) runs
    // on from no row of the table.
    const auto innerLinePast = [&](int y) {
        return std::any_of(vertical.begin(), vertical.end(), [&](const Segment &s) {
            const bool inner = std::any_of(xs.begin() + 1, xs.end() - 1, [&](int x) { return std::abs(s.position - x) <= tolerance; });
            return inner && s.from < y - corner && s.to > y + corner;
        });
    };
    const size_t rulesFound = ys.size();
    const auto firstAcross = std::find_if(ys.begin(), ys.end(), runsAcross);
    if (firstAcross != ys.end() && firstAcross != ys.begin() && std::all_of(ys.begin(), firstAcross, shortRule)
        && !innerLinePast(*firstAcross) && ys.end() - firstAcross >= 3)
        ys.erase(ys.begin(), firstAcross);
    const auto lastAcross = std::find_if(ys.rbegin(), ys.rend(), runsAcross);
    if (lastAcross != ys.rend() && lastAcross != ys.rbegin() && std::all_of(ys.rbegin(), lastAcross, shortRule)
        && !innerLinePast(*lastAcross) && ys.rend() - lastAcross >= 3)
        ys.erase(lastAcross.base(), ys.end());
    // The sides of those boxes divided only their own rows: among the table's they are no
    // columns.
    if (ys.size() < rulesFound)
        dividers(xs, lines.vertical, false, ys);
    const int rows = int(ys.size()) - 1;
    const int columns = int(xs.size()) - 1;

    UnionFind groups(rows * columns);
    const int probe = tolerance;
    // Along one line between cells, which of the `count` cells it divides.
    const auto dividing = [](int count, const std::function<Meeting(int)> &meetsCell) {
        std::vector<Meeting> met(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            met[size_t(k)] = meetsCell(k);
        std::vector<bool> out(size_t(count), false);
        for (int k = 0; k < count; ++k)
            out[size_t(k)] = met[size_t(k)].divides;
        const auto dividesAll = [&](int first, int last) {
            return std::all_of(met.begin() + first, met.begin() + last, [](const Meeting &m) { return m.divides; });
        };
        for (int k = 0; k < count; ++k) {
            // Only a rule that divides every cell from the edge up to this one fades here.
            if (met[size_t(k)].fade == Meeting::Fade::forward && k > 0 && dividesAll(0, k))
                std::fill(out.begin() + k, out.end(), true);
            if (met[size_t(k)].fade == Meeting::Fade::back && k + 1 < count && dividesAll(k + 1, count))
                std::fill(out.begin(), out.begin() + k + 1, true);
        }
        return out;
    };
    for (int r = 0; r + 1 < rows; ++r) {
        const std::vector<bool> divided = dividing(columns, [&](int c) {
            return meets(lines.horizontal, true, ys[r + 1], xs[c] + margin, xs[c + 1] - margin, probe);
        });
        for (int c = 0; c < columns; ++c) {
            if (!divided[size_t(c)])
                groups.join(r * columns + c, (r + 1) * columns + c);
        }
    }
    for (int c = 0; c + 1 < columns; ++c) {
        const std::vector<bool> divided = dividing(rows, [&](int r) {
            return meets(lines.vertical, false, xs[c + 1], ys[r] + margin, ys[r + 1] - margin, probe);
        });
        for (int r = 0; r < rows; ++r) {
            if (!divided[size_t(r)])
                groups.join(r * columns + c, r * columns + c + 1);
        }
    }
    struct Extent {
        int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1, count = 0;
        void add(int r, int c)
        {
            top = std::min(top, r);
            bottom = std::max(bottom, r);
            left = std::min(left, c);
            right = std::max(right, c);
            ++count;
        }
        bool rectangle() const { return count == (bottom - top + 1) * (right - left + 1); }
    };
    std::map<int, Extent> extents;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            extents[groups.find(r * columns + c)].add(r, c);
    }
    TableGrid grid;
    grid.rowCount = rows;
    grid.columnCount = columns;
    grid.bounds = cv::Rect(xs.front(), ys.front(), xs.back() - xs.front() + 1, ys.back() - ys.front() + 1);
    // A side is framed where its rule runs the table's width and no line down goes on past
    // it: a row the lines missed there would have its lines down.
    const auto framed = [&](int y, int outward) {
        return runsAcross(y)
            && std::none_of(vertical.begin(), vertical.end(), [&](const Segment &s) {
                   return outward < 0 ? s.from < y - tolerance - margin : s.to > y + tolerance + margin;
               });
    };
    grid.framedAbove = framed(ys.front(), -1);
    grid.framedBelow = framed(ys.back(), 1);
    const auto addCell = [&](int top, int left, int bottom, int right) {
        const int x0 = xs[left] + margin;
        const int y0 = ys[top] + margin;
        const int x1 = xs[right + 1] - margin;
        const int y1 = ys[bottom + 1] - margin;
        grid.cells.push_back({{top, bottom}, {left, right}, cv::Rect(x0, y0, std::max(0, x1 - x0 + 1), std::max(0, y1 - y0 + 1))});
    };
    for (const auto &[root, e] : extents) {
        if (e.rectangle()) {
            addCell(e.top, e.left, e.bottom, e.right);
            continue;
        }
        // Not a rectangle: a line left out along part of a cell. A chat program draws no
        // line after a row's last cell, also where a cell over two rows stands beside it;
        // the line down there, seen above and below, runs on through the gap as one, and
        // divides the cells beside it. Cut along such runs, the group may fall into
        // rectangles; where it does not (a line seen in part), its positions stay cells of
        // their own rather than overlapping a neighbour.
        // A row of the group across the whole grid that no line down divides (a window's
        // bar over or under the list in it, whose sides' lines run on beside the rows) is
        // one cell across: cut into the columns above it, its text would pass for a row.
        std::vector<bool> across(size_t(rows), false);
        for (int r = e.top; r <= e.bottom; ++r) {
            bool whole = true;
            for (int c = 0; c < columns && whole; ++c)
                whole = groups.find(r * columns + c) == root
                    && (c + 1 == columns
                        || !meets(lines.vertical, false, xs[c + 1], ys[r] + margin, ys[r + 1] - margin, probe).divides);
            if (whole) {
                across[size_t(r)] = true;
                addCell(r, 0, r, columns - 1);
            }
        }
        const auto inGroup = [&](int r, int c) { return !across[size_t(r)] && groups.find(r * columns + c) == root; };
        UnionFind parts(rows * columns);
        for (int r = e.top; r <= e.bottom; ++r) {
            for (int c = e.left; c <= e.right; ++c) {
                if (!inGroup(r, c))
                    continue;
                if (c + 1 <= e.right && inGroup(r, c + 1) && !runsThrough(vertical, xs[c + 1], ys[r], ys[r + 1], tolerance))
                    parts.join(r * columns + c, r * columns + c + 1);
                if (r + 1 <= e.bottom && inGroup(r + 1, c) && !runsThrough(horizontal, ys[r + 1], xs[c], xs[c + 1], tolerance))
                    parts.join(r * columns + c, (r + 1) * columns + c);
            }
        }
        std::map<int, Extent> pieces;
        for (int r = e.top; r <= e.bottom; ++r) {
            for (int c = e.left; c <= e.right; ++c) {
                if (inGroup(r, c))
                    pieces[parts.find(r * columns + c)].add(r, c);
            }
        }
        if (std::all_of(pieces.begin(), pieces.end(), [](const auto &piece) { return piece.second.rectangle(); })) {
            for (const auto &[part, p] : pieces)
                addCell(p.top, p.left, p.bottom, p.right);
            continue;
        }
        for (int r = e.top; r <= e.bottom; ++r) {
            for (int c = e.left; c <= e.right; ++c) {
                if (inGroup(r, c))
                    addCell(r, c, r, c);
            }
        }
    }
    std::sort(grid.cells.begin(), grid.cells.end(), [](const TableGrid::Cell &a, const TableGrid::Cell &b) {
        return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
    });
    return grid;
}

// The areas of runs of rules that part rows: three or more rules one under the other,
// each starting and ending where the one before does (within a quarter of a letter: a
// button's edges under a card's are a little shorter or longer), a row or a
// few apart; a rule of another width between two of them (a header band's edge seen
// across the page) does not part the run. Each area reaches over the rows beyond its first
// and last rule and a letter beyond the rules' ends (the text of a band may start before
// its edge is seen). Those of the runs of most rules come first.
std::vector<cv::Rect> ruleParted(std::vector<Segment> rules, int textHeight)
{
    std::sort(rules.begin(), rules.end(), [](const Segment &a, const Segment &b) { return a.position < b.position; });
    const int tolerance = std::max(3, textHeight / 4);
    std::vector<bool> used(rules.size(), false);
    std::vector<std::pair<size_t, cv::Rect>> areas; // each with its count of rules
    for (size_t first = 0; first < rules.size(); ++first) {
        if (used[first] || rules[first].length() < 6 * textHeight)
            continue;
        std::vector<size_t> run{first};
        for (size_t next = first + 1; next < rules.size(); ++next) {
            const Segment &a = rules[run.back()];
            const Segment &b = rules[next];
            const int apart = b.position - a.position;
            if (apart > 6 * textHeight)
                break;
            if (!used[next] && apart >= textHeight && std::abs(a.from - b.from) <= tolerance && std::abs(a.to - b.to) <= tolerance)
                run.push_back(next);
        }
        if (run.size() < 3)
            continue;
        std::vector<int> pitches;
        int from = INT_MAX;
        int to = INT_MIN;
        for (size_t k = 0; k < run.size(); ++k) {
            used[run[k]] = true;
            from = std::min(from, rules[run[k]].from);
            to = std::max(to, rules[run[k]].to);
            if (k > 0)
                pitches.push_back(rules[run[k]].position - rules[run[k - 1]].position);
        }
        std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
        const int pitch = pitches[pitches.size() / 2];
        // Rows beyond the first and the last rule (a header, a last row, where a band's edge
        // was not seen: two of them), up to a rule across the table that is no rule of the run
        // (a card's edge, a window's bar): what lies beyond that is the window's. A band a row tall right over
        // the first rule (a header band, whose edges are seen across the page) is the header;
        // so is one shorter, down to half a row: headings alone need less room than rows
        // that hold avatars or buttons.
        const int near = std::max(3, pitch / 8);
        int top = rules[run.front()].position - 2 * pitch;
        int bottom = rules[run.back()].position + 2 * pitch;
        // How much of the run's width the rules at a height (within a quarter of a letter)
        // cover together, across gaps of up to three letters: a bar's edge is seen in pieces
        // where a tab's underline runs along it.
        const auto coveredAt = [&](int position) {
            std::vector<std::pair<int, int>> pieces;
            for (size_t k = 0; k < rules.size(); ++k) {
                if (std::abs(rules[k].position - position) <= tolerance && std::find(run.begin(), run.end(), k) == run.end())
                    pieces.emplace_back(std::max(rules[k].from, from), std::min(rules[k].to, to));
            }
            std::sort(pieces.begin(), pieces.end());
            int covered = 0;
            int reached = from - 1;
            for (const auto &[a, b] : pieces) {
                const int start = a - reached <= 3 * textHeight ? reached + 1 : a;
                if (b > reached)
                    covered += b - std::max(start, reached + 1) + 1;
                reached = std::max(reached, b);
            }
            return covered;
        };
        for (size_t k = 0; k < rules.size(); ++k) {
            const Segment &other = rules[k];
            // A rule under some columns only (a group's name underlined) is the table's own.
            if (std::find(run.begin(), run.end(), k) != run.end() || coveredAt(other.position) * 10 < (to - from + 1) * 9)
                continue;
            if (other.position > rules[run.back()].position) {
                bottom = std::min(bottom, other.position);
                continue;
            }
            if (other.position >= rules[run.front()].position || other.position <= top)
                continue;
            const auto bandTop = [&](bool rowTall) {
                const auto upper = std::find_if(rules.begin(), rules.end(), [&](const Segment &upper) {
                    const int tall = other.position - upper.position;
                    return (rowTall ? std::abs(tall - pitch) <= near : tall * 2 >= pitch && tall < pitch)
                        && std::abs(upper.from - other.from) <= tolerance && std::abs(upper.to - other.to) <= tolerance;
                });
                return upper == rules.end() ? std::optional<int>() : std::optional<int>(upper->position);
            };
            if (bandTop(true))
                top = std::max(top, other.position - pitch);
            else if (const std::optional<int> shorter = bandTop(false))
                top = std::max(top, *shorter);
            else
                top = std::max(top, other.position);
        }
        areas.emplace_back(run.size(), cv::Rect(from - textHeight, top, to - from + 2 * textHeight + 1, bottom - top + 1));
    }
    // The edges of a phone's boxes (a search field's, a card's, a button's) may stand a row
    // apart as three rules of one width do; the table has most rules, and is taken first.
    std::stable_sort(areas.begin(), areas.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<cv::Rect> out;
    for (const auto &[count, area] : areas)
        out.push_back(area);
    return out;
}

// Lines down that part the first row or two only, over rows three letters tall or more
// together that no line parts: a list view's header sections (raised, or parted by
// separators) over rows no line parts, or a window's bars over the list. Such lines bound no
// column of the rows below; the text lines up in those. A row is parted where two of its
// cells are two letters wide or more: a scrollbar's trough beside the rows, an icon's box
// before a name, parts none, nor does a sliver between two lines of a bar.
bool linesDownInHeaderOnly(const TableGrid &grid, int textHeight, std::vector<int> *sections = nullptr)
{
    std::vector<int> wide(size_t(grid.rowCount), 0);
    std::vector<int> tops(size_t(grid.rowCount), INT_MAX);
    std::vector<int> bottoms(size_t(grid.rowCount), -1);
    for (const TableGrid::Cell &cell : grid.cells) {
        for (int r = cell.rows.lower; r <= cell.rows.upper; ++r) {
            tops[size_t(r)] = std::min(tops[size_t(r)], cell.box.y);
            bottoms[size_t(r)] = std::max(bottoms[size_t(r)], cell.box.br().y);
            if (cell.box.width >= 2 * textHeight)
                ++wide[size_t(r)];
        }
    }
    int lastParted = -1;
    int firstRow = -1;
    bool oneWideInEach = true;
    int rows = 0; // counted without slivers
    for (int r = 0; r < grid.rowCount; ++r) {
        if (4 * (bottoms[size_t(r)] - tops[size_t(r)]) < 3 * textHeight)
            continue;
        if (wide[size_t(r)] >= 2) {
            if (rows > 1)
                return false;
            lastParted = r;
        }
        oneWideInEach = oneWideInEach && wide[size_t(r)] == 1;
        firstRow = firstRow < 0 ? r : firstRow;
        ++rows;
    }
    // Lines down that part no row at all (a scrollbar's trough beside rows ruled by their
    // stripes' edges, the header's sections lost where the header's rule was) leave one
    // column as wide as a table: its text decides, as under a header's sections. A grid of
    // narrow cells (digits in small boxes) has no such column and stays ruled.
    if (lastParted < 0)
        return oneWideInEach && rows >= 3 && bottoms.back() - tops[size_t(firstRow)] >= 3 * textHeight;
    if (lastParted + 1 >= grid.rowCount)
        return false;
    if (bottoms.back() - tops[size_t(lastParted + 1)] < 3 * textHeight)
        return false;
    // Where two sections two letters wide or more meet in the parted rows (a scrollbar's
    // trough or an icon's box beside them is no section).
    if (sections) {
        for (int r = 0; r <= lastParted; ++r) {
            std::vector<const TableGrid::Cell *> row;
            for (const size_t i : grid.cellsInRow(r).cells)
                row.push_back(&grid.cells[i]);
            std::sort(row.begin(), row.end(), [](const auto *a, const auto *b) { return a->columns.lower < b->columns.lower; });
            for (size_t i = 1; i < row.size(); ++i) {
                if (row[i - 1]->box.width >= 2 * textHeight && row[i]->box.width >= 2 * textHeight)
                    sections->push_back((row[i - 1]->box.br().x + row[i]->box.x) / 2);
            }
        }
        std::sort(sections->begin(), sections->end());
        sections->erase(std::unique(sections->begin(), sections->end()), sections->end());
    }
    return true;
}

// A row of framed buttons (a pagination bar's "‹ 1 2 3 ›", a button group): one row no
// taller than a line of text and its padding, every box no wider than a short word. A
// table has more than one row, and a header band over rows has columns as wide as their
// data; the buttons' words are a line beside the table, not a table of their own.
bool buttonRow(const TableGrid &grid, int textHeight)
{
    return grid.rowCount == 1 && grid.bounds.height <= 3 * textHeight
        && std::all_of(grid.cells.begin(), grid.cells.end(), [&](const TableGrid::Cell &cell) {
               return cell.box.width <= 5 * textHeight;
           });
}

} // namespace

TableGrid::Found TableGrid::ruled(const RulingLines &lines, cv::Size size, int textHeight)
{
    Found found;
    cv::Mat both = lines.horizontal | lines.vertical;
    if (both.empty())
        return found;
    // A line runs on where its pixels pause: where a thick pale rule under a band crosses
    // a line down, neither has ink of its own, and the header would be cut off as a table
    // apart.
    for (const Segment &s : lines.horizontalSegments)
        cv::line(both, {s.from, s.position}, {s.to, s.position}, 255);
    for (const Segment &s : lines.verticalSegments)
        cv::line(both, {s.position, s.from}, {s.position, s.to}, 255);
    cv::dilate(both, both, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(both, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> areas;
    for (int i = 1; i < count; ++i) {
        const cv::Rect area(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                            stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        // A lone line or a small box (an underline, a frame round a word) is no table.
        if (area.width < 3 * textHeight || area.height < textHeight)
            continue;
        areas.push_back(area);
    }
    std::sort(areas.begin(), areas.end(), [](const cv::Rect &a, const cv::Rect &b) {
        return std::pair(a.y, a.x) < std::pair(b.y, b.x);
    });
    struct Table {
        cv::Rect area;
        std::optional<TableGrid> grid; // none for an open area
        bool rowRuled = false;
        std::vector<int> sections;
    };
    std::vector<Table> tables;
    for (const cv::Rect &area : areas) {
        std::optional<TableGrid> grid = gridOf(lines, area, textHeight);
        std::vector<int> sections;
        if (grid && grid->columnCount > 1 && !linesDownInHeaderOnly(*grid, textHeight, &sections)) {
            tables.push_back({area, std::move(grid), false, {}});
            continue;
        }
        // Horizontal rules only, or one box round it all, or lines down that part a header's
        // sections alone: the text inside decides the columns.
        if (grid || within(lines.horizontalSegments, area, true).size() >= 2)
            tables.push_back({area & cv::Rect(0, 0, size.width, size.height), std::nullopt, false, sections});
    }
    // Rules that part rows and nothing else (a phone's list, a page's rows ruled between
    // them) touch no other line, and each was left out above as a lone line. Three or more
    // of one width, one under the other a row or a few apart, bound the table within a
    // window: its columns come from the text inside, and the window's lines round it (a
    // status bar, a title, a button) stay outside.
    const cv::Rect picture(0, 0, size.width, size.height);
    // A header's band ruled into its sections alone, its lines touching no frame, right over
    // rows no line down parts (a tree view with no grid lines): the band and the rows are one
    // list, its sections parting the columns the rows' text sets. Apart, the band was a table
    // of one row and the rows another, or none. `top` is where the rows' area starts, `first`
    // its first rule, where the band's own rule may be one of the rows'.
    const auto bandOver = [&](const cv::Rect &area, int first) {
        return std::find_if(tables.begin(), tables.end(), [&](const Table &t) {
            const int along = std::min(t.area.br().x, area.br().x) - std::max(t.area.x, area.x);
            const bool over = (t.area.y < area.y && t.area.br().y >= area.y - 2 * textHeight
                               && t.area.br().y <= area.y + 3 * textHeight)
                || (t.area.y <= first + 3 * textHeight && t.area.br().y >= first - 2 * textHeight);
            return t.grid && t.grid->rowCount == 1 && t.grid->columnCount > 1 && over && along * 5 >= t.area.width * 4;
        });
    };
    // The band and the rows' area as one open area, the band's lines down (its sides too,
    // where the list runs on past them) its header's sections.
    const auto asHeader = [&](const Table &band, const cv::Rect &area, std::vector<int> sections) {
        const cv::Rect list = (band.area | area) & picture;
        std::vector<int> down{band.grid->bounds.x, band.grid->bounds.br().x - 1};
        for (size_t k = 1; k < band.grid->cells.size(); ++k)
            down.push_back((band.grid->cells[k - 1].box.br().x + band.grid->cells[k].box.x) / 2);
        for (const int x : down) {
            if (x - list.x >= 2 * textHeight && list.br().x - x >= 2 * textHeight)
                sections.push_back(x);
        }
        std::sort(sections.begin(), sections.end());
        sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
        return Table{list, std::nullopt, false, sections};
    };
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].grid || tables[i].rowRuled)
            continue;
        const auto band = bandOver(tables[i].area, tables[i].area.y);
        if (band == tables.end() || band->area == tables[i].area)
            continue;
        tables[i] = asHeader(*band, tables[i].area, tables[i].sections);
        if (size_t(band - tables.begin()) < i)
            --i;
        tables.erase(band);
    }
    for (const cv::Rect &area : ruleParted(lines.horizontalSegments, textHeight)) {
        int firstRule = area.br().y;
        for (const Segment &s : lines.horizontalSegments) {
            const int across = std::min(s.to, area.br().x) - std::max(s.from, area.x);
            if (s.position >= area.y && across * 10 >= (area.width - 2 * textHeight) * 9)
                firstRule = std::min(firstRule, s.position);
        }
        if (const auto band = bandOver(area, firstRule); band != tables.end()) {
            *band = asHeader(*band, area, {});
            continue;
        }
        const bool taken = std::any_of(tables.begin(), tables.end(), [&](const Table &t) { return (t.area & area).area() > 0; });
        if (!taken)
            tables.push_back({area & picture, std::nullopt, true, {}});
    }
    // A frame round a table (a window's border round the table in it, a card's box) is no
    // table itself: its lines are not the table's, and the window's text is no cell.
    for (const Table &table : tables) {
        std::vector<cv::Rect> inside;
        bool tableInside = false;
        for (const Table &inner : tables) {
            if (inner.area != table.area && (inner.area & table.area) == inner.area) {
                inside.push_back(inner.area);
                tableInside = tableInside || inner.grid.has_value();
            }
        }
        // Its own lines down are its two sides alone: a spreadsheet's gridlines round a
        // small ruled box (a toolbar's) are the table. A button's sides, no taller than a
        // line or two of text, divide no columns.
        std::vector<int> ownDown;
        for (const Segment &s : within(lines.verticalSegments, table.area, false)) {
            if (s.length() < 3 * textHeight)
                continue;
            const cv::Point middle(s.position, (s.from + s.to) / 2);
            if (std::none_of(inside.begin(), inside.end(), [&](const cv::Rect &r) { return r.contains(middle); })
                && std::none_of(ownDown.begin(), ownDown.end(), [&](int x) { return std::abs(x - s.position) <= 3; }))
                ownDown.push_back(s.position);
        }
        const bool framesAnother = tableInside && ownDown.size() <= 2;
        if (framesAnother || (table.grid && buttonRow(*table.grid, textHeight)))
            continue;
        if (table.grid) {
            found.grids.push_back(*table.grid);
        } else if (table.rowRuled) {
            found.rowRuledAreas.push_back(table.area);
        } else {
            found.openAreas.push_back(table.area);
            found.headerSections.push_back(table.sections);
        }
    }
    return found;
}

void TableGrid::splitSpansByText(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const int blank = std::max(2, textHeight);
    // Across rows (`down`) or across columns: the span of a cell, and where a box lies along it.
    const auto spanOf = [](const Cell &cell, bool down) { return down ? cell.rows : cell.columns; };
    const auto acrossOf = [](const Cell &cell, bool down) { return down ? cell.columns : cell.rows; };
    const auto from = [](const cv::Rect &box, bool down) { return down ? box.y : box.x; };
    const auto length = [](const cv::Rect &box, bool down) { return down ? box.height : box.width; };
    for (const bool down : {true, false}) {
        // Where the rest of the table lays each row (column): the box of a cell of it alone.
        const int count = down ? grid.rowCount : grid.columnCount;
        std::vector<std::optional<std::pair<int, int>>> bands(static_cast<size_t>(count));
        for (const Cell &cell : grid.cells) {
            const RecognizedCell::Span span = spanOf(cell, down);
            if (span.count() == 1 && !bands[size_t(span.lower)])
                bands[size_t(span.lower)] = std::pair(from(cell.box, down), from(cell.box, down) + length(cell.box, down));
        }
        std::vector<Cell> cells;
        bool cut = false;
        for (const Cell &cell : grid.cells) {
            const RecognizedCell::Span span = spanOf(cell, down);
            const cv::Rect inside = cell.box & whole;
            bool parts = span.count() > 1 && acrossOf(cell, down).count() == 1 && !inside.empty();
            for (int k = span.lower; parts && k <= span.upper; ++k)
                parts = bands[size_t(k)].has_value();
            if (!parts) {
                cells.push_back(cell);
                continue;
            }
            // The cell's ink along the span, and the blank runs in it.
            cv::Mat profile;
            cv::reduce(textInk(inside), profile, down ? 1 : 0, cv::REDUCE_MAX);
            const int start = from(inside, down);
            const auto inked = [&](int at) {
                const int i = at - start;
                return i >= 0 && i < int(profile.total()) && profile.at<uchar>(i) != 0;
            };
            const auto inkBetween = [&](int a, int b) {
                for (int at = a; at < b; ++at) {
                    if (inked(at))
                        return true;
                }
                return false;
            };
            for (int k = span.lower; parts && k <= span.upper; ++k) {
                const auto [top, bottom] = *bands[size_t(k)];
                parts = inkBetween(top, bottom);
                if (k == span.upper || !parts)
                    continue;
                // The line after row k, midway to the next row, in a blank a letter tall.
                const int line = (bottom + bands[size_t(k + 1)]->first) / 2;
                int a = line;
                int b = line;
                while (a > top && !inked(a - 1))
                    --a;
                while (b < bands[size_t(k + 1)]->second && !inked(b))
                    ++b;
                parts = !inked(line) && b - a >= blank;
            }
            if (!parts) {
                cells.push_back(cell);
                continue;
            }
            for (int k = span.lower; k <= span.upper; ++k) {
                const auto [top, bottom] = *bands[size_t(k)];
                Cell part = cell;
                (down ? part.rows : part.columns) = {k, k};
                part.box = down ? cv::Rect(cell.box.x, top, cell.box.width, bottom - top)
                                : cv::Rect(top, cell.box.y, bottom - top, cell.box.height);
                cells.push_back(part);
            }
            cut = true;
        }
        if (!cut)
            continue;
        std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
            return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
        });
        grid.cells = std::move(cells);
    }
}

namespace {

TableGrid::Crossing crossing(const std::vector<TableGrid::Cell> &cells, RecognizedCell::Span TableGrid::Cell::*along, int at)
{
    TableGrid::Crossing out;
    for (size_t i = 0; i < cells.size(); ++i) {
        const RecognizedCell::Span &span = cells[i].*along;
        if (span.lower <= at && span.upper >= at) {
            out.cells.push_back(i);
            out.spanned = out.spanned || span.count() > 1;
        }
    }
    return out;
}

// Whether two drawings are alike: `b` brought to `a`'s size, three quarters of the ink of
// either in both.
bool sameDrawing(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat scaled;
    cv::resize(b, scaled, a.size(), 0, 0, cv::INTER_NEAREST);
    const int both = cv::countNonZero(a & scaled);
    const int either = cv::countNonZero(a | scaled);
    return either > 0 && both * 4 >= either * 3;
}

} // namespace

TableGrid::Crossing TableGrid::cellsInRow(int row) const
{
    return crossing(cells, &Cell::rows, row);
}

TableGrid::Crossing TableGrid::cellsInColumn(int column) const
{
    return crossing(cells, &Cell::columns, column);
}

void TableGrid::splitRowsByText(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    // The lines of text of one cell, top to bottom, in the picture's rows.
    const auto linesOf = [&](const cv::Rect &box) {
        std::vector<TextLines::Run> out;
        const cv::Rect inside = box & whole;
        if (inside.empty())
            return out;
        for (const TextLines::Run &line : TextLines::bands(textInk(inside), textHeight).lines)
            out.push_back({inside.y + line.from, inside.y + line.to});
        return out;
    };
    // The pitch of the table's rows of one line: the height most of them have.
    std::vector<int> oneLine;
    for (int r = 0; r < grid.rowCount; ++r) {
        const auto [row, spanned] = grid.cellsInRow(r);
        size_t most = 0;
        int height = 0;
        for (const size_t i : row) {
            most = std::max(most, linesOf(grid.cells[i].box).size());
            height = std::max(height, grid.cells[i].box.height);
        }
        if (!spanned && most == 1)
            oneLine.push_back(height);
    }
    std::sort(oneLine.begin(), oneLine.end());
    const int pitch = oneLine.size() >= 2 ? oneLine[oneLine.size() / 2] : 0;
    // What a rule and the cells' margins take between two rows: a row of two lines whose
    // rule was lost is two rows' cells and that room, and its lines stand a row and that
    // room apart (a 1.5x table at 0.75 by nearest neighbour: rows of 21 pixels, 26 apart).
    std::vector<int> between;
    for (int r = 0; r + 1 < grid.rowCount; ++r) {
        const auto [row, spanned] = grid.cellsInRow(r);
        const auto [next, nextSpanned] = grid.cellsInRow(r + 1);
        if (!spanned && !nextSpanned && !row.empty() && !next.empty())
            between.push_back(grid.cells[next.front()].box.y - grid.cells[row.front()].box.br().y);
    }
    std::sort(between.begin(), between.end());
    const int room = between.empty() ? 0 : std::clamp(between[between.size() / 2], 0, pitch / 2);
    for (int r = 0; r < grid.rowCount; ++r) {
        const auto [row, spanned] = grid.cellsInRow(r);
        if (spanned || row.size() < 2)
            continue;
        // The lines every cell of the row sets its text on: the most any cell has.
        std::vector<TextLines::Run> lines;
        std::vector<std::vector<TextLines::Run>> cellLines;
        for (const size_t i : row) {
            cellLines.push_back(linesOf(grid.cells[i].box));
            if (cellLines.back().size() > lines.size())
                lines = cellLines.back();
        }
        // Three lines or more, each cell's on them (a cell may leave one empty), and at
        // least two cells filling them all: rows the table draws no rules between (a
        // terminal's table). Two lines may be a row of cells of two lines: they are two
        // rows only where they stand as far apart as the table's rows of one line do, in a
        // row as tall as two of them, and two thirds of the cells with text fill both (the
        // rule between two rows sampled away; a cell's own lines stand a line apart, and
        // the cells of one line beside them stand on neither).
        if (lines.size() < 2)
            continue;
        const bool rowsApart = [&] {
            if (pitch <= 0)
                return false;
            int height = 0;
            for (const size_t i : row)
                height = std::max(height, grid.cells[i].box.height);
            const int rows = int(lines.size());
            if (std::abs(height - rows * pitch - (rows - 1) * room) * 4 > pitch)
                return false;
            for (size_t k = 1; k < lines.size(); ++k) {
                const int apart = (lines[k].from + lines[k].to - lines[k - 1].from - lines[k - 1].to) / 2;
                if (std::abs(apart - pitch - room) * 4 > pitch)
                    return false;
            }
            return true;
        }();
        if (lines.size() < 3 && !rowsApart)
            continue;
        // A cell's band lies on the lines where it covers one of them by half or more: a
        // terminal sets its lines so close that the tails of "g" and "p" reach the next
        // line's letters, and the band of such a cell holds several lines.
        const auto onALine = [&](const TextLines::Run &l) {
            return std::any_of(lines.begin(), lines.end(), [&](const TextLines::Run &m) {
                const int shared = std::min(l.to, m.to) - std::max(l.from, m.from) + 1;
                return shared >= std::min(l.to - l.from, m.to - m.from) / 2 + 1;
            });
        };
        int full = 0;
        int withText = 0;
        bool fits = true;
        for (const std::vector<TextLines::Run> &own : cellLines) {
            withText += own.empty() ? 0 : 1;
            fits = fits && std::all_of(own.begin(), own.end(), onALine);
            const bool fills = std::all_of(lines.begin(), lines.end(), [&](const TextLines::Run &m) {
                return std::any_of(own.begin(), own.end(), [&](const TextLines::Run &l) {
                    return std::min(l.to, m.to) - std::max(l.from, m.from) + 1 >= (m.to - m.from) / 2 + 1;
                });
            });
            full += fills ? 1 : 0;
        }
        if (!fits || full < 2 || (lines.size() < 3 && full * 3 < withText * 2))
            continue;
        // The row cut midway between its lines.
        const int added = int(lines.size()) - 1;
        std::vector<Cell> cells;
        for (Cell &cell : grid.cells) {
            if (cell.rows.lower > r) {
                cell.rows.lower += added;
                cell.rows.upper += added;
            }
        }
        for (const size_t i : row) {
            const Cell &cell = grid.cells[i];
            for (size_t k = 0; k < lines.size(); ++k) {
                const int top = k == 0 ? cell.box.y : (lines[k - 1].to + lines[k].from) / 2 + 1;
                const int bottom = k + 1 == lines.size() ? cell.box.br().y - 1 : (lines[k].to + lines[k + 1].from) / 2;
                cells.push_back({{r + int(k), r + int(k)}, cell.columns, cv::Rect(cell.box.x, top, cell.box.width, bottom - top + 1)});
            }
        }
        std::vector<Cell> kept;
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            if (std::find(row.begin(), row.end(), i) == row.end())
                kept.push_back(grid.cells[i]);
        }
        kept.insert(kept.end(), cells.begin(), cells.end());
        std::sort(kept.begin(), kept.end(), [](const Cell &a, const Cell &b) {
            return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
        });
        grid.cells = std::move(kept);
        grid.rowCount += added;
        r += added;
    }
}

void TableGrid::splitColumnsByText(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const int widest = std::max(2, textHeight);
    for (int c = 0; c < grid.columnCount; ++c) {
        const auto [column, spanned] = grid.cellsInColumn(c);
        if (spanned || column.size() < 3)
            continue;
        // The picture's columns of pixels inside the column that hold ink in some cell, and
        // each inked cell's ink along them.
        int left = INT_MAX, right = INT_MIN;
        for (const size_t i : column) {
            left = std::min(left, grid.cells[i].box.x);
            right = std::max(right, grid.cells[i].box.br().x);
        }
        if (right - left < 3 * widest)
            continue;
        std::vector<std::vector<bool>> inked;
        std::vector<size_t> withInk;
        std::vector<bool> anyInk(size_t(right - left), false);
        for (const size_t i : column) {
            const cv::Rect inside = grid.cells[i].box & whole;
            if (inside.empty())
                continue;
            cv::Mat across;
            cv::reduce(textInk(inside), across, 0, cv::REDUCE_MAX);
            std::vector<bool> own(size_t(right - left), false);
            bool some = false;
            for (int x = 0; x < inside.width; ++x) {
                if (across.at<uchar>(0, x)) {
                    own[size_t(inside.x + x - left)] = true;
                    some = true;
                }
            }
            if (!some)
                continue;
            for (size_t x = 0; x < own.size(); ++x)
                anyInk[x] = anyInk[x] || own[x];
            inked.push_back(std::move(own));
            withInk.push_back(i);
        }
        if (withInk.size() < 3)
            continue;
        // The widest blank no cell inks, between ink on both sides.
        int bestFrom = -1, bestTo = -1;
        for (int x = 0; x < int(anyInk.size());) {
            if (anyInk[size_t(x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < int(anyInk.size()) && !anyInk[size_t(end)])
                ++end;
            const bool between = x > 0 && end < int(anyInk.size());
            if (between && end - x > bestTo - bestFrom) {
                bestFrom = x;
                bestTo = end;
            }
            x = end;
        }
        if (bestFrom < 0 || bestTo - bestFrom < widest)
            continue;
        // Text on both sides in most cells; each side wider than a sign alone in some cell.
        int both = 0;
        int widestLeft = 0, widestRight = 0;
        for (const std::vector<bool> &own : inked) {
            const auto first = std::find(own.begin(), own.end(), true) - own.begin();
            const auto last = own.rend() - std::find(own.rbegin(), own.rend(), true) - 1;
            const bool onLeft = first < bestFrom;
            const bool onRight = last >= bestTo;
            both += onLeft && onRight ? 1 : 0;
            if (onLeft) {
                const auto end = std::find(own.rbegin() + (own.size() - size_t(bestFrom)), own.rend(), true);
                widestLeft = std::max(widestLeft, int(own.rend() - end) - int(first));
            }
            if (onRight) {
                const auto start = std::find(own.begin() + bestTo, own.end(), true) - own.begin();
                widestRight = std::max(widestRight, int(last - start + 1));
            }
        }
        const int sign = textHeight * 6 / 5;
        if (both < 3 || both * 3 < int(inked.size()) * 2 || widestLeft <= sign || widestRight <= sign)
            continue;
        const int cut = left + (bestFrom + bestTo) / 2;
        std::vector<Cell> cells;
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            Cell cell = grid.cells[i];
            if (cell.columns.lower > c) {
                ++cell.columns.lower;
                ++cell.columns.upper;
            }
            if (std::find(column.begin(), column.end(), i) == column.end()) {
                cells.push_back(cell);
                continue;
            }
            const cv::Rect &box = cell.box;
            cells.push_back({cell.rows, {c, c}, cv::Rect(box.x, box.y, std::max(1, cut - box.x), box.height)});
            cells.push_back({cell.rows, {c + 1, c + 1}, cv::Rect(cut + 1, box.y, std::max(1, box.br().x - cut - 1), box.height)});
        }
        std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
            return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
        });
        grid.cells = std::move(cells);
        ++grid.columnCount;
        ++c;
    }
}

void TableGrid::leaveOutHeaderControls(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    // At a heading's right (a filter's button, a sort arrow and a funnel), and at its left
    // (a section's separator a header draws at every heading but the first, an icon set
    // before every heading), the same way round.
    std::vector<size_t> headings;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        if (grid.cells[i].rows.lower == 0)
            headings.push_back(i);
    }
    for (const bool atLeft : {false, true})
        leaveOutControlsAt(grid, textInk, textHeight, headings, atLeft, false);
}

void TableGrid::leaveOutSortArrows(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    // A triangle: each line of its ink one run, narrowing (or widening) steadily from a base
    // half again to two and a half times as wide as it is tall down to a point midway
    // along it, lower than the letters.
    const auto triangle = [&](const cv::Mat &shape) {
        std::vector<cv::Point> points;
        cv::findNonZero(shape, points);
        if (points.empty())
            return false;
        const cv::Rect bounds = cv::boundingRect(points);
        if (bounds.height < 3 || bounds.height * 5 > textHeight * 4 || bounds.width * 3 < textHeight
            || bounds.width > textHeight * 3 / 2 || bounds.width < bounds.height * 3 / 2 || bounds.width * 2 > bounds.height * 5)
            return false;
        const cv::Mat ink = shape(bounds);
        std::vector<int> widths;
        for (int y = 0; y < ink.rows; ++y) {
            std::vector<bool> on(size_t(ink.cols));
            for (int x = 0; x < ink.cols; ++x)
                on[size_t(x)] = ink.at<uchar>(y, x) != 0;
            if (TextLines::runs(on, 2).size() != 1)
                return false;
            widths.push_back(int(std::count(on.begin(), on.end(), true)));
        }
        const bool down = widths.front() > widths.back();
        for (size_t y = 1; y < widths.size(); ++y) {
            const int step = down ? widths[y - 1] - widths[y] : widths[y] - widths[y - 1];
            if (step < -1)
                return false;
        }
        const int base = std::max(widths.front(), widths.back());
        const int point = std::min(widths.front(), widths.back());
        // Its point midway along its base: a serif's bump at the end of a stroke across
        // ("一" in a serif face) narrows to one side.
        const int pointRow = widths.front() < widths.back() ? 0 : ink.rows - 1;
        std::vector<cv::Point> tip;
        cv::findNonZero(ink.row(pointRow), tip);
        const int tipMiddle = tip.empty() ? 0 : (tip.front().x + tip.back().x) / 2;
        return base * 4 >= bounds.width * 3 && point * 3 <= base && std::abs(tipMiddle * 2 - (ink.cols - 1)) * 5 <= ink.cols * 2;
    };
    for (Cell &cell : grid.cells) {
        const cv::Rect box = cell.box & whole;
        if (cell.rows.lower != 0 || box.empty())
            continue;
        const cv::Mat ink = textInk(box);
        std::vector<bool> inked(size_t(ink.cols), false);
        for (int x = 0; x < ink.cols; ++x)
            inked[size_t(x)] = cv::countNonZero(ink.col(x)) > 0;
        // Any blank column parts it: an arrow may all but touch the heading.
        const std::vector<TextLines::Run> runs = TextLines::runs(inked, 1);
        if (runs.size() < 2 || !triangle(ink.colRange(runs.back().from, runs.back().to + 1)))
            continue;
        const int apart = runs.back().from - runs[runs.size() - 2].to - 1;
        const int room = std::min(std::max(2, textHeight / 4), (apart + 1) / 2);
        cell.box.width = std::min(cell.box.width, box.x - cell.box.x + runs[runs.size() - 2].to + room + 1);
    }
}

void TableGrid::leaveOutRowIcons(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    for (int column = 0; column < grid.columnCount; ++column) {
        std::vector<size_t> body;
        for (const size_t i : grid.cellsInColumn(column).cells) {
            if (grid.cells[i].rows.lower > 0 && grid.cells[i].columns.lower == column)
                body.push_back(i);
        }
        if (body.size() >= 3)
            leaveOutControlsAt(grid, textInk, textHeight, body, true, true);
    }
}

void TableGrid::joinIconColumns(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const auto inkOf = [&](const Cell &cell) {
        std::vector<cv::Point> points;
        const cv::Rect box = cell.box & whole;
        if (!box.empty())
            cv::findNonZero(textInk(box), points);
        return points.empty() ? cv::Rect() : cv::boundingRect(points) + box.tl();
    };
    for (int c = 0; c + 1 < grid.columnCount; ++c) {
        std::vector<size_t> icons;
        std::vector<size_t> names;
        int bodyRows = 0;
        bool fits = true;
        for (size_t i = 0; i < grid.cells.size() && fits; ++i) {
            const Cell &cell = grid.cells[i];
            const bool inC = cell.columns.lower <= c && cell.columns.upper >= c;
            const bool inNext = cell.columns.lower <= c + 1 && cell.columns.upper >= c + 1;
            if (!inC && !inNext)
                continue;
            if (cell.rows.lower == 0) {
                // A heading of the icons' own is a column of its own.
                fits = !(inC && cell.columns.upper == c && !inkOf(cell).empty());
                continue;
            }
            // Cells over more than the two columns, or over part of them, are laid out
            // otherwise.
            if (cell.columns.lower < c || cell.columns.upper > c + 1 || cell.rows.count() != 1) {
                fits = false;
                continue;
            }
            if (cell.columns.upper == c) {
                ++bodyRows;
                const cv::Rect ink = inkOf(cell);
                if (ink.empty())
                    continue;
                std::vector<bool> inked(size_t(ink.width), false);
                for (int x = 0; x < ink.width; ++x)
                    inked[size_t(x)] = cv::countNonZero(textInk(cv::Rect(ink.x + x, ink.y, 1, ink.height))) > 0;
                const bool icon = TextLines::runs(inked, 1).size() == 1 && ink.width * 10 >= textHeight * 7
                    && ink.height * 10 >= textHeight * 8 && ink.width <= 2 * textHeight && ink.height <= 2 * textHeight
                    && ink.width * 4 >= ink.height * 3 && ink.height * 4 >= ink.width * 3;
                if (!icon)
                    fits = false;
                else
                    icons.push_back(i);
            } else if (cell.columns.lower == c + 1 && !inkOf(cell).empty()) {
                names.push_back(i);
            }
        }
        if (!fits || icons.size() < 3 || int(icons.size()) * 2 < bodyRows)
            continue;
        // Each icon beside a name of its row, and drawn as the middle one is, pixel for
        // pixel but a quarter, in most rows (a selected row's may be drawn otherwise).
        std::vector<cv::Mat> drawings;
        for (const size_t i : icons) {
            const bool named = std::any_of(names.begin(), names.end(), [&](size_t n) {
                return grid.cells[n].rows.lower == grid.cells[i].rows.lower;
            });
            if (!named) {
                fits = false;
                break;
            }
            drawings.push_back(textInk(inkOf(grid.cells[i])).clone());
        }
        if (!fits)
            continue;
        std::vector<size_t> order(drawings.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return drawings[a].cols < drawings[b].cols; });
        const cv::Mat &middle = drawings[order[order.size() / 2]];
        const long alike = std::count_if(drawings.begin(), drawings.end(), [&](const cv::Mat &d) { return sameDrawing(middle, d); });
        if (alike * 2 <= long(drawings.size()))
            continue;
        // One column: each icon's cell joins its row's cell of the next column.
        std::vector<bool> dropped(grid.cells.size(), false);
        for (const size_t i : icons) {
            for (const size_t n : names) {
                if (grid.cells[n].rows.lower == grid.cells[i].rows.lower) {
                    grid.cells[n].box |= grid.cells[i].box;
                    dropped[i] = true;
                }
            }
        }
        // Empty cells of the icons' column go with their row's next cell where it has
        // one, else stay as that row's cell of the joined column.
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            Cell &cell = grid.cells[i];
            if (dropped[i] || cell.columns.upper != c || cell.columns.lower != c)
                continue;
            for (size_t n = 0; n < grid.cells.size(); ++n) {
                if (!dropped[n] && n != i && grid.cells[n].columns.lower == c + 1 && grid.cells[n].rows.lower == cell.rows.lower) {
                    grid.cells[n].box |= cell.box;
                    dropped[i] = true;
                    break;
                }
            }
        }
        std::vector<Cell> kept;
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            if (dropped[i])
                continue;
            Cell cell = grid.cells[i];
            if (cell.columns.lower > c)
                --cell.columns.lower;
            if (cell.columns.upper > c)
                --cell.columns.upper;
            kept.push_back(cell);
        }
        grid.cells = std::move(kept);
        --grid.columnCount;
        return;
    }
}

void TableGrid::leaveOutControlsAt(TableGrid &grid, const cv::Mat &textInk, int textHeight, const std::vector<size_t> &group,
                                   bool atLeft, bool icons)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    struct Control {
        size_t cell;
        int textEnd; // the text's inked column nearest the controls, in the picture
        int apart; // blank columns between the text and the controls
        int width, height;
        bool atEdge; // within a letter of the cell's side
        cv::Mat drawing; // the controls' ink, cut to it
        bool low = false; // an icon no taller than its row's text
    };
    std::vector<Control> controls;
    struct Fused {
        size_t cell;
        cv::Mat ink; // seen from the controls' side
        TextLines::Run shape;
    };
    std::vector<Fused> fused;
    int inked = 0; // cells of the group with ink
    for (const size_t i : group) {
        const Cell &cell = grid.cells[i];
        const cv::Rect box = cell.box & whole;
        if (box.empty())
            continue;
        if (icons && cv::countNonZero(textInk(box)) == 0)
            continue;
        ++inked;
        // Looked at from the controls' side: mirrored (a copy), the left's controls end the row.
        cv::Mat ink;
        if (atLeft)
            cv::flip(textInk(box), ink, 1);
        else
            ink = textInk(box);
        std::vector<bool> inkedColumns(size_t(ink.cols), false);
        for (int x = 0; x < ink.cols; ++x)
            inkedColumns[size_t(x)] = cv::countNonZero(ink.col(x)) > 0;
        // An icon before a row's text may all but touch it (a toolkit sets it a pixel or
        // two before the name): any blank column parts it.
        const std::vector<TextLines::Run> runs = TextLines::runs(inkedColumns, icons ? 1 : std::max(2, textHeight / 4));
        const auto heightOf = [&](const TextLines::Run &shape) {
            std::vector<cv::Point> points;
            cv::findNonZero(ink.colRange(shape.from, shape.to + 1), points);
            return cv::boundingRect(points).height;
        };
        // How tall the row's text is up to column `to` (from the far side): an icon stands
        // taller than the text of its own row, where the first character of a word every
        // row starts with ("已取消", "已发货") is as tall as the rest.
        const auto textHeightBefore = [&](int to) {
            std::vector<cv::Point> points;
            if (to >= 0)
                cv::findNonZero(ink.colRange(0, to + 1), points);
            return points.empty() ? 0 : cv::boundingRect(points).height;
        };
        // The controls from the side: a data grid sets a sort arrow and a filter's funnel
        // side by side, each a shape of its own set apart as one alone is. An icon before
        // a row's text is drawn to the row's height, taller than its letters, and about as
        // wide as tall; no sign or letter set apart at a cell's side is both.
        const auto taller = [&](size_t r) {
            const int height = heightOf(runs[r]);
            return height * 20 >= textHeight * 23 && height * 20 >= textHeightBefore(runs[r].from - 1) * 23;
        };
        const auto isControl = [&](size_t r) {
            const TextLines::Run &shape = runs[r];
            const int apart = shape.from - runs[r - 1].to - 1;
            const int width = shape.to - shape.from + 1;
            const int height = heightOf(shape);
            if (icons) {
                // An icon drawn no taller than the row's characters (a toolkit's 16-pixel
                // icon beside 15-pixel Chinese) is square, a letter tall at least, and set
                // half a letter or more from the text, further than a space parts a
                // character from the next word ("第 3 周"); it counts only drawn the same in
                // most rows (below), as a character every row starts with would be.
                const bool squareApart = apart * 2 >= textHeight && height * 10 >= textHeight * 8
                    && width * 4 >= height * 3 && height * 4 >= width * 3;
                // A dash right after it joins it to what follows, as a code's letter or a
                // voucher's character ("记-133", which a terminal sets a whole place apart
                // from its dash): a name after an icon starts with a letter or a digit.
                const TextLines::Run &next = runs[r - 1];
                const int nextWidth = next.to - next.from + 1;
                const int nextHeight = heightOf(next);
                const bool dashAfter = nextHeight * 4 <= textHeight && nextWidth >= 2 * nextHeight && r >= 2;
                return width * 10 >= textHeight * 7 && width <= 2 * textHeight && height <= 2 * textHeight
                    && (taller(r) || squareApart) && !dashAfter;
            }
            return apart * 2 >= textHeight && width * 2 <= 3 * textHeight && height * 3 >= textHeight
                && height * 5 <= 8 * textHeight;
        };
        // An icon the first letter touches: one shape with it, held against the icons
        // standing alone below.
        if (icons && !runs.empty() && runs.back().to - runs.back().from + 1 > textHeight) {
            const TextLines::Run &shape = runs.back();
            if (heightOf(shape) * 20 >= textHeight * 23 && heightOf(shape) <= 2 * textHeight)
                fused.push_back({i, ink, shape});
        }
        if (runs.size() < 2 || !isControl(runs.size() - 1))
            continue;
        size_t first = runs.size() - 1;
        if (!icons && first >= 2 && isControl(first - 1))
            --first;
        cv::Mat drawn = ink.colRange(runs[first].from, runs.back().to + 1);
        std::vector<cv::Point> points;
        cv::findNonZero(drawn, points);
        const cv::Rect bounds = cv::boundingRect(points);
        const int textEnd = atLeft ? box.x + ink.cols - 1 - runs[first - 1].to : box.x + runs[first - 1].to;
        drawn = drawn(bounds).clone();
        if (atLeft)
            cv::flip(drawn, drawn, 1);
        controls.push_back({i, textEnd, runs[first].from - runs[first - 1].to - 1, bounds.width, bounds.height,
                            ink.cols - 1 - runs.back().to <= textHeight, drawn, icons && !taller(runs.size() - 1)});
    }
    const int members = inked;
    // Alike: as wide and as tall as the middle one, give or take a fifth of a letter. A
    // shape set right after a heading, away from the cell's side, may be a word's last
    // letter or figure ("Week 1"): it is a control only where every heading has it drawn
    // the same, pixel for pixel but a few. Icons stand before most of a column's rows (three
    // at least), the most of them drawn the same where they all but touch the text.
    // A shape the icon and the first letter make together starts with an icon where its
    // first columns, as wide as the middle icon alone, are drawn as it is.
    // The icon alone is the narrowest shape three rows share (give or take a fifth of a
    // letter); wider ones hold a letter as well.
    const int slack = std::max(2, textHeight / 5);
    std::optional<Control> icon;
    if (icons && atLeft) {
        std::sort(controls.begin(), controls.end(), [](const Control &a, const Control &b) { return a.width < b.width; });
        for (size_t k = 0; k < controls.size() && !icon; ++k) {
            std::vector<const Control *> near;
            for (const Control &c : controls) {
                if (std::abs(c.width - controls[k].width) <= slack)
                    near.push_back(&c);
            }
            if (near.size() >= 3)
                icon = *near[near.size() / 2];
        }
    }
    if (icon) {
        std::erase_if(controls, [&](const Control &c) { return c.width > icon->width + slack; });
        for (const Fused &f : fused) {
            if (f.shape.to - f.shape.from + 1 <= icon->width
                || std::any_of(controls.begin(), controls.end(), [&](const Control &c) { return c.cell == f.cell; }))
                continue;
            const int from = f.shape.to - icon->width + 1;
            std::vector<cv::Point> points;
            cv::findNonZero(f.ink.colRange(from, f.shape.to + 1), points);
            const cv::Rect bounds = cv::boundingRect(points);
            cv::Mat drawn = f.ink.colRange(from, f.shape.to + 1)(bounds).clone();
            cv::flip(drawn, drawn, 1);
            std::vector<cv::Point> rest;
            cv::findNonZero(f.ink.colRange(0, from), rest);
            if (std::abs(bounds.height - icon->height) > slack || !sameDrawing(icon->drawing, drawn)
                || (!rest.empty() && bounds.height * 20 < cv::boundingRect(rest).height * 23))
                continue;
            const cv::Rect box = grid.cells[f.cell].box & whole;
            controls.push_back({f.cell, box.x + f.ink.cols - from, 0, icon->width, bounds.height,
                                f.ink.cols - 1 - f.shape.to <= textHeight, drawn});
        }
    }
    const size_t fewest = icons ? 3 : 2;
    for (const bool atEdge : {true, false}) {
        std::vector<Control> placed;
        for (const Control &c : controls) {
            if (c.atEdge || !atEdge)
                placed.push_back(c);
        }
        if (placed.size() < fewest || int(placed.size()) * 2 < members || (!atEdge && int(placed.size()) < members))
            continue;
        std::vector<Control> sorted = placed;
        std::sort(sorted.begin(), sorted.end(), [](const Control &a, const Control &b) { return a.width < b.width; });
        const Control &middle = sorted[sorted.size() / 2];
        std::vector<const Control *> alike;
        int drawnAlike = 0;
        bool touching = false;
        bool low = false;
        for (const Control &c : placed) {
            if (std::abs(c.width - middle.width) <= slack && std::abs(c.height - middle.height) <= slack
                && (atEdge || sameDrawing(middle.drawing, c.drawing))) {
                alike.push_back(&c);
                drawnAlike += sameDrawing(middle.drawing, c.drawing) ? 1 : 0;
                touching = touching || c.apart * 2 < textHeight;
                low = low || c.low;
            }
        }
        if (alike.size() < fewest || int(alike.size()) * 2 < members || (!atEdge && int(alike.size()) < members))
            continue;
        if (icons && (touching || low) && (drawnAlike < int(fewest) || drawnAlike * 2 < members))
            continue;
        const int pad = std::max(2, textHeight / 4);
        for (const Control *c : alike) {
            cv::Rect &box = grid.cells[c->cell].box;
            // Half the room between, where the text all but touches its icon.
            const int room = std::min(pad, (c->apart + 1) / 2);
            if (atLeft) {
                const int from = std::max(box.x, c->textEnd - room);
                box.width -= from - box.x;
                box.x = from;
            } else {
                box.width = std::min(box.width, c->textEnd + room - box.x + 1);
            }
        }
        if (icons)
            break;
    }
}

void TableGrid::leaveOutWindow(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    if (grid.rowCount < 4 || grid.columnCount < 3)
        return;
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const auto across = [&](const Cell &cell) { return cell.columns.lower == 0 && cell.columns.upper == grid.columnCount - 1; };
    const auto cellAt = [&](const std::function<bool(const Cell &)> &which) {
        return std::find_if(grid.cells.begin(), grid.cells.end(), which);
    };
    int top = 0;
    for (auto it = cellAt([&](const Cell &c) { return c.rows.lower == top && across(c); }); it != grid.cells.end();
         it = cellAt([&](const Cell &c) { return c.rows.lower == top && across(c); }))
        top = it->rows.upper + 1;
    int bottom = grid.rowCount - 1;
    for (auto it = cellAt([&](const Cell &c) { return c.rows.upper == bottom && across(c); }); it != grid.cells.end();
         it = cellAt([&](const Cell &c) { return c.rows.upper == bottom && across(c); }))
        bottom = it->rows.lower - 1;
    if ((top == 0 && bottom == grid.rowCount - 1) || bottom - top < 1)
        return;
    // A speck or two of a JPEG's noise is no text.
    const auto empty = [&](const Cell &cell) { return cv::countNonZero(textInk(cell.box & whole)) < textHeight; };
    // Between the bars, the column at a side stands apart from the others in every row
    // and holds nothing.
    const auto windowColumn = [&](int column) {
        int alone = 0;
        for (const Cell &cell : grid.cells) {
            if (cell.rows.upper < top || cell.rows.lower > bottom || cell.columns.lower > column || cell.columns.upper < column)
                continue;
            if (cell.columns.count() != 1 || cell.rows.lower < top || cell.rows.upper > bottom || !empty(cell))
                return false;
            alone += cell.rows.count();
        }
        return alone >= 2;
    };
    const int left = windowColumn(0) ? 1 : 0;
    const int right = windowColumn(grid.columnCount - 1) ? grid.columnCount - 2 : grid.columnCount - 1;
    if (left == 0 && right == grid.columnCount - 1)
        return;
    // The sheet's blank space before the bars (rows drawn empty under the last filled one)
    // is the window's too.
    const auto emptyRow = [&](int row) {
        return std::all_of(grid.cells.begin(), grid.cells.end(), [&](const Cell &cell) {
            return cell.rows.lower > row || cell.rows.upper < row || cell.columns.upper < left || cell.columns.lower > right
                || (cell.rows.count() == 1 && empty(cell));
        });
    };
    while (bottom > top + 1 && emptyRow(bottom))
        --bottom;
    while (top < bottom - 1 && emptyRow(top))
        ++top;
    std::vector<Cell> kept;
    cv::Rect bounds;
    for (const Cell &cell : grid.cells) {
        if (cell.rows.lower < top || cell.rows.upper > bottom || cell.columns.lower < left || cell.columns.upper > right)
            continue;
        Cell moved = cell;
        moved.rows = {cell.rows.lower - top, cell.rows.upper - top};
        moved.columns = {cell.columns.lower - left, cell.columns.upper - left};
        bounds = bounds.empty() ? cell.box : (bounds | cell.box);
        kept.push_back(moved);
    }
    // Round the insides, out to the lines.
    const int line = std::max(2, textHeight / 6);
    grid.bounds = cv::Rect(bounds.x - line, bounds.y - line, bounds.width + 2 * line, bounds.height + 2 * line) & whole;
    // The rules the bars stood beyond close the table: what lies past them is the window's.
    grid.framedAbove = grid.framedAbove || top > 0;
    grid.framedBelow = grid.framedBelow || bottom < grid.rowCount - 1;
    grid.cells = std::move(kept);
    grid.rowCount = bottom - top + 1;
    grid.columnCount = right - left + 1;
}

void TableGrid::leaveOutLonePhraseRows(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const auto onePhrase = [&](int row) {
        const Crossing crossing = grid.cellsInRow(row);
        return !crossing.spanned && std::count_if(crossing.cells.begin(), crossing.cells.end(), [&](size_t i) {
            return cv::countNonZero(textInk(grid.cells[i].box & whole)) >= textHeight;
        }) == 1;
    };
    int top = 0;
    int bottom = grid.rowCount - 1;
    // Two rows of the table stay: a header and one row.
    while (grid.columnCount >= 3 && bottom - top >= 2 && onePhrase(top))
        ++top;
    while (grid.columnCount >= 3 && bottom - top >= 2 && onePhrase(bottom))
        --bottom;
    keepRows(grid, top, bottom);
}

void TableGrid::keepRows(TableGrid &grid, int top, int bottom)
{
    if (top == 0 && bottom == grid.rowCount - 1)
        return;
    std::vector<Cell> kept;
    cv::Rect bounds;
    for (const Cell &cell : grid.cells) {
        if (cell.rows.lower < top || cell.rows.upper > bottom)
            continue;
        Cell moved = cell;
        moved.rows = {cell.rows.lower - top, cell.rows.upper - top};
        bounds = bounds.empty() ? cell.box : (bounds | cell.box);
        kept.push_back(moved);
    }
    grid.bounds = grid.bounds & cv::Rect(grid.bounds.x, bounds.y, grid.bounds.width, bounds.height);
    grid.cells = std::move(kept);
    grid.rowCount = bottom - top + 1;
}

void TableGrid::leaveOutSlivers(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    // A row lower than a letter holds no line of text: what ink it has is a fragment (a
    // band's end, grain, a double rule's speck), and read as a row it shifts nothing but
    // adds a row of junk that the user would take for the table's first or last. Only at
    // the table's edges: inside, such a row is a merged cell's part or a gap between rules.
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    const auto sliver = [&](int row) {
        int ink = 0;
        for (const Cell &cell : grid.cells) {
            if (cell.rows.lower > row || cell.rows.upper < row)
                continue;
            if (cell.rows.count() > 1 || cell.box.height * 5 >= textHeight * 4)
                return false;
            ink += cv::countNonZero(textInk(cell.box & whole));
        }
        // Less ink than half a letter's box: no word however short.
        return ink * 2 < textHeight * textHeight;
    };
    int top = 0;
    int bottom = grid.rowCount - 1;
    while (bottom - top >= 2 && sliver(top))
        ++top;
    while (bottom - top >= 2 && sliver(bottom))
        --bottom;
    keepRows(grid, top, bottom);
}

void TableGrid::leaveOutFrameGaps(TableGrid &grid, const cv::Mat &textInk, int textHeight)
{
    const cv::Rect whole(0, 0, textInk.cols, textInk.rows);
    // A gap's cell: lower or narrower than half a letter, with no more ink than a speck.
    std::vector<bool> gapCell(grid.cells.size(), false);
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        const cv::Rect box = grid.cells[i].box & whole;
        gapCell[i] = (box.height * 2 < textHeight || box.width * 2 < textHeight) && cv::countNonZero(textInk(box)) * 4 <= textHeight;
    }
    // A row or column is a gap where every cell over it is a gap's cell and those within it
    // alone are lower (narrower) than half a letter.
    const auto gaps = [&](RecognizedCell::Span Cell::*along, int count, int cv::Rect::*size) {
        std::vector<bool> out(size_t(count), false);
        for (int at = 0; at < count; ++at) {
            bool gap = true;
            bool measured = false;
            for (size_t i = 0; i < grid.cells.size() && gap; ++i) {
                const Cell &cell = grid.cells[i];
                const RecognizedCell::Span span = cell.*along;
                if (span.lower > at || span.upper < at)
                    continue;
                gap = gapCell[i];
                if (span.count() == 1) {
                    measured = true;
                    gap = gap && cell.box.*size * 2 < textHeight;
                }
            }
            out[size_t(at)] = gap && measured;
        }
        return out;
    };
    const std::vector<bool> rows = gaps(&Cell::rows, grid.rowCount, &cv::Rect::height);
    const std::vector<bool> columns = gaps(&Cell::columns, grid.columnCount, &cv::Rect::width);
    const long rowsLeft = std::count(rows.begin(), rows.end(), false);
    const long columnsLeft = std::count(columns.begin(), columns.end(), false);
    if ((rowsLeft == grid.rowCount && columnsLeft == grid.columnCount) || rowsLeft == 0 || columnsLeft == 0)
        return;
    // Each kept position's new number; a span keeps the positions left in it.
    const auto renumbered = [](const std::vector<bool> &dropped, RecognizedCell::Span span) -> std::optional<RecognizedCell::Span> {
        int lower = -1, upper = -1;
        for (int at = span.lower; at <= span.upper; ++at) {
            if (dropped[size_t(at)])
                continue;
            const int moved = at - int(std::count(dropped.begin(), dropped.begin() + at, true));
            lower = lower < 0 ? moved : lower;
            upper = moved;
        }
        return lower < 0 ? std::nullopt : std::optional<RecognizedCell::Span>({lower, upper});
    };
    std::vector<Cell> kept;
    for (const Cell &cell : grid.cells) {
        const std::optional<RecognizedCell::Span> r = renumbered(rows, cell.rows);
        const std::optional<RecognizedCell::Span> c = renumbered(columns, cell.columns);
        if (r && c)
            kept.push_back({*r, *c, cell.box});
    }
    grid.cells = std::move(kept);
    grid.rowCount = int(rowsLeft);
    grid.columnCount = int(columnsLeft);
}

cv::Rect TableGrid::aboveStatusBar(const RulingLines &lines, const cv::Mat &gray, const cv::Mat &textInk,
                                   const cv::Rect &area, int textHeight)
{
    const cv::Rect whole(0, 0, gray.cols, gray.rows);
    // Darker than the ground on both sides along most of it: a line drawn, not an edge.
    const auto drawn = [&](const Segment &s) {
        const int off = s.thickness / 2 + 2;
        if (s.position - off < 0 || s.position + off >= gray.rows)
            return false;
        int darker = 0;
        int along = 0;
        for (int x = std::max(0, s.from); x <= std::min(gray.cols - 1, s.to); ++x, ++along) {
            const int ground = std::min(gray.at<uchar>(s.position - off, x), gray.at<uchar>(s.position + off, x));
            darker += ground - gray.at<uchar>(s.position, x) >= 12 ? 1 : 0;
        }
        return along > 0 && darker * 4 >= along * 3;
    };
    std::vector<int> rules; // lines drawn across the area, top to bottom
    for (const Segment &s : lines.horizontalSegments) {
        const int across = std::min(s.to, area.br().x - 1) - std::max(s.from, area.x) + 1;
        if (s.position > area.y + textHeight && s.position < area.br().y - textHeight && across * 10 >= area.width * 9 && drawn(s))
            rules.push_back(s.position);
    }
    if (rules.empty())
        return area;
    std::sort(rules.begin(), rules.end());
    const int bar = rules.back();
    const int above = rules.size() > 1 ? rules[rules.size() - 2] : area.y;
    if (area.br().y - bar > 7 * textHeight / 2 || bar - above < 8 * textHeight)
        return area;
    const cv::Rect under = cv::Rect(area.x, bar + 2, area.width, area.br().y - bar - 2) & whole;
    if (under.empty())
        return area;
    const cv::Mat ink = textInk(under);
    // One line of text, its words no further apart than two letters (a full-width comma
    // leaves a letter's room): a status, not a row of cells.
    const TextLines::Bands bands = TextLines::bands(ink, textHeight);
    if (bands.lines.size() != 1)
        return area;
    std::vector<bool> inked(size_t(ink.cols), false);
    for (const TextLines::Phrase &phrase : TextLines::phrases(ink, bands, textHeight))
        std::fill(inked.begin() + phrase.from, inked.begin() + phrase.to + 1, true);
    if (TextLines::runs(inked, 2 * textHeight).size() != 1)
        return area;
    return cv::Rect(area.x, area.y, area.width, bar - area.y);
}

cv::Rect TableGrid::insideFrame(const RulingLines &lines, const cv::Rect &area)
{
    // The area was found with its lines widened by two pixels each side.
    const int reach = 4;
    int left = area.x, top = area.y, right = area.br().x - 1, bottom = area.br().y - 1;
    // Lines along the area's near and far sides (x for lines down, y for rules across) that
    // run most of its extent the other way move those sides inside them.
    const auto within = [&](const std::vector<Segment> &segments, int extent, int &near, int &far) {
        const int from = near, to = far;
        for (const Segment &s : segments) {
            if (s.length() * 5 < extent * 4)
                continue;
            if (s.position - from <= reach)
                near = std::max(near, s.position + s.thickness / 2 + 2);
            if (to - s.position <= reach)
                far = std::min(far, s.position - s.thickness / 2 - 2);
        }
    };
    within(lines.verticalSegments, area.height, left, right);
    within(lines.horizontalSegments, area.width, top, bottom);
    if (right <= left || bottom <= top)
        return area;
    return cv::Rect(left, top, right - left + 1, bottom - top + 1);
}

cv::Rect TableGrid::rowsOfRuledText(const cv::Mat &textInk, const cv::Rect &text, std::vector<int> rules, int textHeight)
{
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end(), [](int a, int b) { return b - a <= 2; }), rules.end());
    const cv::Rect area = text & cv::Rect(0, 0, textInk.cols, textInk.rows);
    if (rules.size() < 3 || area.empty())
        return text;
    // The lines of text, top to bottom (runs of pixel rows with ink, specks aside), and
    // where each starts at the left.
    struct Line {
        int top, bottom, left;
        int middle() const { return (top + bottom) / 2; }
    };
    std::vector<bool> inked(size_t(area.height), false);
    for (int y = 0; y < area.height; ++y)
        inked[size_t(y)] = cv::countNonZero(textInk(area).row(y)) > 0;
    std::vector<Line> lines;
    for (const TextLines::Run &run : TextLines::runs(inked, 1)) {
        if ((run.to - run.from + 1) * 2 < textHeight)
            continue;
        std::vector<cv::Point> points;
        cv::findNonZero(textInk(cv::Rect(area.x, area.y + run.from, area.width, run.to - run.from + 1)), points);
        lines.push_back({area.y + run.from, area.y + run.to, area.x + cv::boundingRect(points).x});
    }
    const auto between = [&](int from, int to) {
        std::vector<const Line *> out;
        for (const Line &l : lines) {
            if (l.middle() > from && l.middle() < to)
                out.push_back(&l);
        }
        return out;
    };
    // A rule with nothing between it and the one before parts no row of the table.
    while (rules.size() >= 3 && between(rules[rules.size() - 2], rules.back()).empty())
        rules.pop_back();
    // How far under its rule each ruled row's text starts, and where the rows start.
    std::vector<int> offsets;
    int left = INT_MAX;
    for (size_t k = 0; k + 1 < rules.size(); ++k) {
        const std::vector<const Line *> row = between(rules[k], rules[k + 1]);
        if (row.empty())
            continue;
        offsets.push_back(row.front()->top - rules[k]);
        for (const Line *l : row)
            left = std::min(left, l->left);
    }
    const std::vector<const Line *> under = between(rules.back(), INT_MAX);
    // Rules over the first lines alone (a window's bars over a list, a list's header and
    // a stripe or two seen) bound no rows: most of the text stands under them.
    if (under.empty() || offsets.size() < 2 || under.size() >= offsets.size())
        return text;
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    const int offset = offsets[offsets.size() / 2];
    // A last row stands where the next row would, and starts where the rows do, or near
    // it: a block set at the right (totals under the items) or a line further down is none.
    const Line &next = *under.front();
    if (next.top - rules.back() <= offset + std::max(3, textHeight / 4) && (next.left - left) * 3 < area.width)
        return text;
    cv::Rect kept = text;
    kept.height = std::max(1, rules.back() - text.y);
    return kept;
}

void TableGrid::joinRowsBetweenRules(TableGrid &grid, const std::vector<int> &rules)
{
    if (grid.rowCount < 2 || rules.size() < 2)
        return;
    if (std::any_of(grid.cells.begin(), grid.cells.end(), [](const Cell &c) { return c.rows.count() > 1; }))
        return;
    std::vector<int> top(size_t(grid.rowCount), INT_MAX), bottom(size_t(grid.rowCount), INT_MIN);
    for (const Cell &cell : grid.cells) {
        top[size_t(cell.rows.lower)] = std::min(top[size_t(cell.rows.lower)], cell.box.y);
        bottom[size_t(cell.rows.lower)] = std::max(bottom[size_t(cell.rows.lower)], cell.box.br().y - 1);
    }
    const auto ruleBetween = [&](int from, int to) {
        return std::any_of(rules.begin(), rules.end(), [&](int y) { return y >= from && y <= to; });
    };
    const auto middle = [&](int r) { return (top[size_t(r)] + bottom[size_t(r)]) / 2; };
    for (int r = grid.rowCount - 2; r >= 0; --r) {
        const bool above = std::any_of(rules.begin(), rules.end(), [&](int y) { return y < middle(r); });
        const bool below = std::any_of(rules.begin(), rules.end(), [&](int y) { return y > middle(r + 1); });
        if (!above || !below || ruleBetween(middle(r), middle(r + 1)))
            continue;
        // A cell's second line stands under some cells of the row only: a line that fills
        // every column the line above does is a row of its own, whose rule was not seen
        // (a band's edge lost in grain).
        const auto columnsOf = [&](int row) {
            std::vector<int> out;
            for (const Cell &cell : grid.cells) {
                if (cell.rows.lower == row)
                    out.push_back(cell.columns.lower);
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        const std::vector<int> upper = columnsOf(r);
        const std::vector<int> lower = columnsOf(r + 1);
        if (lower.size() >= upper.size() || !std::includes(upper.begin(), upper.end(), lower.begin(), lower.end()))
            continue;
        // Row r + 1 joins row r: its cells join those of r in their column.
        std::vector<Cell> kept;
        for (const Cell &cell : grid.cells) {
            if (cell.rows.lower != r + 1) {
                kept.push_back(cell);
                continue;
            }
            const auto same = std::find_if(kept.begin(), kept.end(), [&](const Cell &c) {
                return c.rows.lower == r && c.columns.lower == cell.columns.lower && c.columns.upper == cell.columns.upper;
            });
            if (same != kept.end()) {
                same->box |= cell.box;
                continue;
            }
            if (std::any_of(kept.begin(), kept.end(), [&](const Cell &c) {
                    return c.rows.lower == r && c.columns.lower <= cell.columns.upper && c.columns.upper >= cell.columns.lower;
                }))
                return; // cells of other spans meet: left as laid out
            Cell moved = cell;
            moved.rows = {r, r};
            kept.push_back(moved);
        }
        for (Cell &cell : kept) {
            if (cell.rows.lower > r + 1) {
                --cell.rows.lower;
                --cell.rows.upper;
            }
        }
        std::sort(kept.begin(), kept.end(), [](const Cell &a, const Cell &b) {
            return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
        });
        grid.cells = std::move(kept);
        top[size_t(r)] = std::min(top[size_t(r)], top[size_t(r + 1)]);
        bottom[size_t(r)] = std::max(bottom[size_t(r)], bottom[size_t(r + 1)]);
        top.erase(top.begin() + r + 1);
        bottom.erase(bottom.begin() + r + 1);
        --grid.rowCount;
    }
}
