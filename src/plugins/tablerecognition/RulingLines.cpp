#include "RulingLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

using Segment = RulingLines::Segment;

std::vector<RulingLines::Segment> segments(const cv::Mat &lines, bool horizontal, int maxThickness)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(lines, labels, stats, centroids, 8, CV_32S);
    std::vector<RulingLines::Segment> found;
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        const int along = horizontal ? w : h;
        // A slanted or bent component spans more across than its strokes are thick.
        const int thickness = std::max(1, (area + along / 2) / std::max(1, along));
        if (thickness > maxThickness)
            continue;
        if (horizontal)
            found.push_back({int(centroids.at<double>(i, 1) + 0.5), x, x + w - 1, thickness});
        else
            found.push_back({int(centroids.at<double>(i, 0) + 0.5), y, y + h - 1, thickness});
    }
    return found;
}

// Pieces of one line made one: a faint line breaks where dark letters beside it darken
// the surroundings it is measured against, and its pieces would each be too short to count
// as a line.
std::vector<Segment> joined(std::vector<Segment> pieces, int gap)
{
    std::sort(pieces.begin(), pieces.end(), [](const Segment &a, const Segment &b) {
        return std::pair(a.position, a.from) < std::pair(b.position, b.from);
    });
    std::vector<Segment> out;
    for (const Segment &piece : pieces) {
        bool merged = false;
        for (Segment &line : out) {
            if (std::abs(line.position - piece.position) <= 1 && piece.from - line.to - 1 <= gap && line.from - piece.to - 1 <= gap) {
                line = {line.position, std::min(line.from, piece.from), std::max(line.to, piece.to),
                        std::max(line.thickness, piece.thickness)};
                merged = true;
                break;
            }
        }
        if (!merged)
            out.push_back(piece);
    }
    return out;
}

// Pieces that stand in a close row of their like, four or more, each no further from the
// next than half a letter, are a texture (a title bar's grip of dots, hatching), not lines:
// a table's lines down are a column apart, a double rule's two lines two. Joined with a
// line beyond them, they would carry it through the text between (a header's separators
// run into the title bar's grip over the window's label, and were dropped with it).
std::vector<Segment> withoutTextures(std::vector<Segment> pieces, int textHeight)
{
    const int close = std::max(2, textHeight / 2);
    const auto alongside = [](const Segment &a, const Segment &b) {
        const int overlap = std::min(a.to, b.to) - std::max(a.from, b.from) + 1;
        return overlap * 3 >= std::min(a.length(), b.length()) * 2;
    };
    std::sort(pieces.begin(), pieces.end(), [](const Segment &a, const Segment &b) { return a.position < b.position; });
    std::vector<bool> texture(pieces.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The row of like pieces this one starts, each within `close` of the one before.
        std::vector<size_t> row{i};
        for (size_t j = i + 1; j < pieces.size() && pieces[j].position - pieces[row.back()].position <= close; ++j) {
            if (pieces[j].position > pieces[row.back()].position && alongside(pieces[j], pieces[i]))
                row.push_back(j);
        }
        if (row.size() >= 4) {
            for (size_t k : row)
                texture[k] = true;
        }
    }
    std::vector<Segment> out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!texture[i])
            out.push_back(pieces[i]);
    }
    return out;
}

// Whether `line` touches or crosses one of `others` (which run the other way).
bool meetsAny(const Segment &line, const std::vector<Segment> &others, int reach)
{
    for (const Segment &other : others) {
        if (other.position >= line.from - reach && other.position <= line.to + reach
            && line.position >= other.from - reach && line.position <= other.to + reach)
            return true;
    }
    return false;
}

// Keeps only the components of `mask` that `segments` kept.
cv::Mat drawn(const cv::Size &size, const std::vector<RulingLines::Segment> &segments, bool horizontal,
              const cv::Mat &pixels)
{
    cv::Mat out = cv::Mat::zeros(size, CV_8U);
    for (const RulingLines::Segment &s : segments) {
        const int half = s.thickness / 2 + 1;
        cv::Rect box = horizontal ? cv::Rect(s.from, s.position - half, s.length(), 2 * half + 1)
                                  : cv::Rect(s.position - half, s.from, 2 * half + 1, s.length());
        box &= cv::Rect(0, 0, size.width, size.height);
        pixels(box).copyTo(out(box), pixels(box));
    }
    return out;
}

} // namespace

RulingLines RulingLines::find(const cv::Mat &ink, int textHeight)
{
    RulingLines lines;
    // Longer than the widest stroke of a letter (a dash, "一"), shorter than the
    // narrowest cell.
    const int horizontalKernel = std::max(20, 3 * textHeight);
    // Taller than the tallest stroke of a letter, shorter than a row.
    const int verticalKernel = std::max(14, textHeight * 17 / 10);
    const int maxThickness = std::max(5, textHeight / 2);

    cv::Mat horizontal;
    cv::morphologyEx(ink, horizontal, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {horizontalKernel, 1}));
    cv::Mat vertical;
    cv::morphologyEx(ink, vertical, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, verticalKernel}));

    // A faint rule below a row of text loses a stretch under every word of it.
    const int gap = std::max(4, 4 * textHeight);
    const std::vector<Segment> across = joined(withoutTextures(segments(horizontal, true, maxThickness), textHeight), gap);
    const std::vector<Segment> down = joined(withoutTextures(segments(vertical, false, maxThickness), textHeight), gap);
    // A line of a table meets another line (the frame, a column's edge), or runs across
    // much of the picture (the rules of a table without columns). A run of letters'
    // serifs or a stroke of a character does neither: cells keep their text off the lines.
    const int reach = std::max(4, textHeight / 3);
    const int longLine = 8 * textHeight;
    for (const Segment &h : across) {
        if (h.length() >= std::min(longLine, ink.cols / 2) || meetsAny(h, down, reach))
            lines.horizontalSegments.push_back(h);
    }
    for (const Segment &v : down) {
        if (v.length() >= std::min(longLine, ink.rows / 2) || meetsAny(v, across, reach))
            lines.verticalSegments.push_back(v);
    }
    lines.horizontal = drawn(ink.size(), lines.horizontalSegments, true, horizontal);
    lines.vertical = drawn(ink.size(), lines.verticalSegments, false, vertical);
    return lines;
}

cv::Mat RulingLines::mask() const
{
    cv::Mat both = horizontal | vertical;
    cv::dilate(both, both, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    return both;
}
