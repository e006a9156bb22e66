#include "FalseLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

using Segment = RulingLines::Segment;

// The pixels of `mask` along each of `kept`, and none elsewhere.
cv::Mat keptPixels(const cv::Mat &mask, const std::vector<Segment> &kept, bool horizontal)
{
    cv::Mat out = cv::Mat::zeros(mask.size(), CV_8U);
    const cv::Rect whole(0, 0, mask.cols, mask.rows);
    for (const Segment &s : kept) {
        const int half = s.thickness / 2 + 1;
        const cv::Rect box = (horizontal ? cv::Rect(s.from, s.position - half, s.length(), 2 * half + 1)
                                         : cv::Rect(s.position - half, s.from, 2 * half + 1, s.length()))
                             & whole;
        mask(box).copyTo(out(box));
    }
    return out;
}

// `lines` with only the segments `across` and `down` of theirs, and their pixels.
RulingLines keptOnly(const RulingLines &lines, std::vector<Segment> across, std::vector<Segment> down)
{
    RulingLines out;
    out.horizontal = across.size() == lines.horizontalSegments.size() ? lines.horizontal
                                                                       : keptPixels(lines.horizontal, across, true);
    out.vertical = down.size() == lines.verticalSegments.size() ? lines.vertical : keptPixels(lines.vertical, down, false);
    out.horizontalSegments = std::move(across);
    out.verticalSegments = std::move(down);
    return out;
}

std::vector<Segment> unhaloed(const std::vector<Segment> &segments, const cv::Mat &gray, bool horizontal)
{
    std::vector<double> contrast;
    contrast.reserve(segments.size());
    for (const Segment &s : segments)
        contrast.push_back(FalseLines::contrastOf(gray, s, horizontal));
    std::vector<Segment> kept;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment &s = segments[i];
        const bool halo = std::any_of(segments.begin(), segments.end(), [&](const Segment &rule) {
            const size_t j = size_t(&rule - segments.data());
            const int apart = std::abs(rule.position - s.position);
            const int slack = std::max(s.thickness, rule.thickness) + 1;
            // Beside the rule, along it or a part of it, and far fainter. Two edges of a band
            // that both show no contrast of their own (a thick rule under a header band turned
            // over) are no one's halo: each would otherwise take the other with it.
            return j != i && apart > 0 && apart <= FalseLines::reach && rule.from <= s.from + slack
                && rule.to >= s.to - slack && contrast[i] < contrast[j]
                && contrast[i] * FalseLines::fainter <= contrast[j];
        });
        if (!halo)
            kept.push_back(s);
    }
    return kept;
}

} // namespace

double FalseLines::contrastOf(const cv::Mat &gray, const Segment &segment, bool horizontal)
{
    // The ground is looked at past the line's thickness and its own ringing, on both sides;
    // the lighter side counts, as a rule along a shaded row is darker than the row too.
    const int off = segment.thickness / 2 + 3;
    double sum = 0;
    int count = 0;
    for (int t = segment.from; t <= segment.to; ++t) {
        const cv::Point at = horizontal ? cv::Point(t, segment.position) : cv::Point(segment.position, t);
        const cv::Point step = horizontal ? cv::Point(0, off) : cv::Point(off, 0);
        const cv::Point before = at - step;
        const cv::Point after = at + step;
        const cv::Rect whole(0, 0, gray.cols, gray.rows);
        if (!whole.contains(at))
            continue;
        int ground = gray.at<uchar>(at);
        if (whole.contains(before))
            ground = std::max<int>(ground, gray.at<uchar>(before));
        if (whole.contains(after))
            ground = std::max<int>(ground, gray.at<uchar>(after));
        sum += ground - gray.at<uchar>(at);
        ++count;
    }
    return count > 0 ? sum / count : 0;
}

namespace {

double inkBeside(const cv::Mat &ink, const Segment &segment, bool bothSides)
{
    const int off = segment.thickness / 2 + 2;
    int along = 0;
    int inked = 0;
    if (segment.position - off < 0 || segment.position + off >= ink.rows)
        return 0;
    const int half = segment.thickness / 2;
    for (int x = std::max(0, segment.from); x <= std::min(ink.cols - 1, segment.to); ++x) {
        // Pieces of a run are joined across gaps: a gap is none of the run's length, or
        // two runs through the words of neighbouring cells pass for one with paper beside
        // it wherever it crosses the padding between them.
        bool own = false;
        for (int y = segment.position - half; y <= segment.position + half && !own; ++y)
            own = ink.at<uchar>(y, x) != 0;
        if (!own)
            continue;
        ++along;
        const bool above = ink.at<uchar>(segment.position - off, x);
        const bool below = ink.at<uchar>(segment.position + off, x);
        if (bothSides ? above && below : above || below)
            ++inked;
    }
    return along > 0 ? double(inked) / along : 0;
}

// The leftmost start and the rightmost end of the level `segments`: the table's width as
// its rules give it.
std::pair<int, int> levelExtent(const std::vector<Segment> &segments)
{
    int left = INT_MAX;
    int right = INT_MIN;
    for (const Segment &s : segments) {
        left = std::min(left, s.from);
        right = std::max(right, s.to);
    }
    return {left, right};
}

// `text` without the connected components of `labels` marked in `cleared`.
cv::Mat withoutComponents(const cv::Mat &text, const cv::Mat &labels, const std::vector<bool> &cleared)
{
    cv::Mat out = text.clone();
    for (int r = 0; r < out.rows; ++r) {
        const int *label = labels.ptr<int>(r);
        uchar *pixel = out.ptr<uchar>(r);
        for (int c = 0; c < out.cols; ++c) {
            if (label[c] > 0 && cleared[size_t(label[c])])
                pixel[c] = 0;
        }
    }
    return out;
}

} // namespace

double FalseLines::inkBesideOf(const cv::Mat &ink, const Segment &segment)
{
    return inkBeside(ink, segment, true);
}

double FalseLines::inkAlongOf(const cv::Mat &ink, const Segment &segment)
{
    return inkBeside(ink, segment, false);
}

RulingLines FalseLines::withoutHalos(const RulingLines &lines, const cv::Mat &gray)
{
    return keptOnly(lines, unhaloed(lines.horizontalSegments, gray, true),
                    unhaloed(lines.verticalSegments, gray, false));
}

RulingLines FalseLines::withoutRunsThroughText(const RulingLines &lines, const cv::Mat &ink)
{
    // A short run that meets nothing at either end, inside a grid of lines down, is the
    // middles of a row of blurred figures run together: a rule ends at a line down or at the
    // table's side. A long one is a rule whose ends faded (a band's edge turned level);
    // where no lines down cross it (rules alone, a table without lines down), it may be a
    // rule whatever its ends.
    const auto [left, right] = levelExtent(lines.horizontalSegments);
    const auto floating = [&](const Segment &s) {
        int crossing = 0;
        bool met = std::abs(s.from - left) <= reach || std::abs(s.to - right) <= reach;
        for (const Segment &v : lines.verticalSegments) {
            if (s.position < v.from - reach || s.position > v.to + reach)
                continue;
            ++crossing;
            const int near = reach + v.thickness;
            met = met || std::abs(v.position - s.from) <= near || std::abs(v.position - s.to) <= near;
        }
        return crossing >= 2 && !met && s.length() * 3 < right - left;
    };
    // A double rule's second line is no letters beside the first.
    const auto footOfFigures = [&](const Segment &s) {
        const bool doubled = std::any_of(lines.horizontalSegments.begin(), lines.horizontalSegments.end(),
                                         [&](const Segment &other) {
                                             return &other != &s && std::abs(other.position - s.position) <= reach
                                                 && other.from < s.to && other.to > s.from;
                                         });
        return !doubled && s.length() * 2 < right - left && inkAlongOf(ink, s) >= inkAlongFigures;
    };
    std::vector<Segment> across;
    for (const Segment &s : lines.horizontalSegments) {
        if (inkBesideOf(ink, s) < inkBesideText && !floating(s) && !footOfFigures(s))
            across.push_back(s);
    }
    // A stroke down through a character ("单", "中") that reaches a row's rules passes for a
    // short line down: the strokes crossing it put ink on both its sides. A run down from
    // the first rule across its place to the last, which two rules or more cross inside
    // it, goes through every row: a print's tight padding sets a column's right-aligned
    // figures and the next column's words against the line between them in every row
    // (Calc at 60 dpi). Strokes of characters set alike at the start of a few rows join
    // through the rules between them, but not through all of the table's. Such a line is
    // drawn as the rules are, no thicker than the thickest crossing it (a pixel more): a
    // scroll bar's trough beside a list runs through its rows too, but is a bar.
    const auto throughRows = [&](const Segment &v) {
        int crossed = 0;
        int first = INT_MAX;
        int last = INT_MIN;
        int thickest = 0;
        for (const Segment &h : across) {
            if (h.from >= v.position - reach || h.to <= v.position + reach)
                continue;
            first = std::min(first, h.position);
            last = std::max(last, h.position);
            if (h.position > v.from + reach && h.position < v.to - reach) {
                ++crossed;
                thickest = std::max(thickest, h.thickness);
            }
        }
        return crossed >= 2 && v.from <= first + reach && v.to >= last - reach && v.thickness <= thickest + 1;
    };
    cv::Mat turned;
    cv::transpose(ink, turned);
    std::vector<Segment> down;
    for (const Segment &s : lines.verticalSegments) {
        if (inkBesideOf(turned, s) < inkBesideStrokes || throughRows(s))
            down.push_back(s);
    }
    return keptOnly(lines, std::move(across), std::move(down));
}

RulingLines FalseLines::withoutBandSides(const RulingLines &lines)
{
    if (lines.verticalSegments.size() != 2)
        return lines;
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (const Segment &v : lines.verticalSegments) {
        top = std::min(top, v.from);
        bottom = std::max(bottom, v.to);
    }
    // The rules past the lines down, above them or below: each ends at both lines' sides.
    const auto past = [&](bool below) {
        std::vector<Segment> out;
        for (const Segment &s : lines.horizontalSegments) {
            if (below ? s.position > bottom + reach : s.position < top - reach)
                out.push_back(s);
        }
        return out;
    };
    const auto atSides = [&](const std::vector<Segment> &rules) {
        return rules.size() >= 2 && std::all_of(rules.begin(), rules.end(), [&](const Segment &s) {
                   return std::all_of(lines.verticalSegments.begin(), lines.verticalSegments.end(), [&](const Segment &v) {
                       const int near = reach + v.thickness;
                       return std::abs(v.position - s.from) <= near || std::abs(v.position - s.to) <= near;
                   });
               });
    };
    if (!atSides(past(true)) && !atSides(past(false)))
        return lines;
    return keptOnly(lines, lines.horizontalSegments, {});
}

cv::Mat FalseLines::withoutRuleEnds(const cv::Mat &text, const RulingLines &lines, int textHeight)
{
    if (lines.horizontalSegments.empty() || text.empty())
        return text;
    const auto [left, right] = levelExtent(lines.horizontalSegments);
    // No letter is this flat, a dash included, and none stands this close to a rule: a
    // cell's padding keeps it off. A full stop at the foot of a figure near its rule is
    // as tall as it is wide.
    const int flat = std::max(2, textHeight / 8);
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(text, labels, stats, centroids, 8, CV_32S);
    std::vector<bool> cleared(size_t(count), false);
    bool any = false;
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (height > flat || width < 2 * height || x + width < left - textHeight || x > right + textHeight)
            continue;
        cleared[size_t(i)] = std::any_of(lines.horizontalSegments.begin(), lines.horizontalSegments.end(),
                                         [&](const Segment &s) {
                                             const int near = s.thickness / 2 + 2;
                                             return y >= s.position - near && y + height - 1 <= s.position + near;
                                         });
        any = any || cleared[size_t(i)];
    }
    return any ? withoutComponents(text, labels, cleared) : text;
}

cv::Mat FalseLines::withoutBandEnds(const cv::Mat &text, const cv::Mat &gray, const RulingLines &lines, int textHeight)
{
    if (lines.horizontalSegments.size() < 2 || text.empty() || gray.size() != text.size())
        return text;
    std::vector<int> rules;
    for (const Segment &s : lines.horizontalSegments)
        rules.push_back(s.position);
    std::sort(rules.begin(), rules.end());
    // Paper is the lightest the picture gets; a band is far darker all along its middle.
    double lightest = 0;
    cv::minMaxLoc(gray, nullptr, &lightest);
    const int tinted = int(lightest) - 40;
    const int tolerance = std::max(2, textHeight / 6);
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(text, labels, stats, centroids, 8, CV_32S);
    std::vector<bool> cleared(size_t(count), false);
    bool any = false;
    for (size_t i = 1; i < rules.size(); ++i) {
        const int top = rules[i - 1] + 3;
        const int bottom = rules[i] - 3;
        if (bottom - top < textHeight / 2)
            continue;
        // The lightest pixel of each column between the rules: the band's tint where the
        // band is, whatever letters stand on it, and paper past its ends.
        cv::Mat lightestDown;
        cv::reduce(gray.rowRange(top, bottom + 1), lightestDown, 0, cv::REDUCE_MAX);
        int from = -1;
        int to = -1;
        int longest = 0;
        for (int x = 0; x < lightestDown.cols;) {
            if (lightestDown.at<uchar>(0, x) >= tinted) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < lightestDown.cols && lightestDown.at<uchar>(0, end + 1) < tinted)
                ++end;
            if (end - x + 1 > longest) {
                longest = end - x + 1;
                from = x;
                to = end;
            }
            x = end + 1;
        }
        if (longest < gray.cols / 3)
            continue;
        for (int c = 1; c < count; ++c) {
            const int x = stats.at<int>(c, cv::CC_STAT_LEFT);
            const int y = stats.at<int>(c, cv::CC_STAT_TOP);
            const int width = stats.at<int>(c, cv::CC_STAT_WIDTH);
            const int height = stats.at<int>(c, cv::CC_STAT_HEIGHT);
            if (width > textHeight / 2 || y + height - 1 < rules[i - 1] - tolerance || y > rules[i] + tolerance)
                continue;
            if (std::abs(x - from) <= tolerance || std::abs(x + width - 1 - to) <= tolerance)
                cleared[size_t(c)] = any = true;
        }
    }
    return any ? withoutComponents(text, labels, cleared) : text;
}
