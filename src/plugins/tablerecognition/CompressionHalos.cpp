/*
 * Removes from a set of ruling lines the faint ones that run close beside a much darker one. Each
 * segment's contrast is measured in the grey picture, then compared with that of the other
 * segments of its direction. The pixel masks are then cut down to the segments that remain, so
 * masks and segments agree.
 */
#include "CompressionHalos.h"

#include <algorithm>
#include <vector>

namespace {

using Segment = RulingLines::Segment;

// The pixels of `mask` along each of `kept`, and none elsewhere.
cv::Mat keptPixels(const cv::Mat &mask, const std::vector<Segment> &kept, bool horizontal)
{
    cv::Mat out = cv::Mat::zeros(mask.size(), CV_8U);
    const cv::Rect whole(0, 0, mask.cols, mask.rows);
    for (const Segment &s : kept) {
        // One pixel of margin on each side for soft edges: a thickness of 3 gives half = 2, a
        // strip 5 pixels wide.
        const int half = s.thickness / 2 + 1;
        // Clipped to the mask, as OpenCV throws on a region that reaches past the edge.
        const cv::Rect box = (horizontal ? cv::Rect(s.from, s.position - half, s.length(), 2 * half + 1)
                                         : cv::Rect(s.position - half, s.from, 2 * half + 1, s.length()))
                             & whole;
        // Copied rather than filled, so gaps in the line stay gaps.
        mask(box).copyTo(out(box));
    }
    return out;
}

std::vector<Segment> withoutHalos(const std::vector<Segment> &segments, const cv::Mat &gray, bool horizontal)
{
    std::vector<double> contrast;
    contrast.reserve(segments.size());
    for (const Segment &s : segments)
        contrast.push_back(CompressionHalos::contrastOf(gray, s, horizontal));
    std::vector<Segment> kept;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment &s = segments[i];
        // Compared with the whole input, not with `kept`, so the result doesn't depend on the
        // segments' order. Beside a rule of contrast 90, a line of 20 goes (60 <= 90) and one of
        // 40 stays (120 > 90).
        const bool halo = std::any_of(segments.begin(), segments.end(), [&](const Segment &rule) {
            const size_t j = size_t(&rule - segments.data());
            const int apart = std::abs(rule.position - s.position);
            const int slack = std::max(s.thickness, rule.thickness) + 1;
            // Beside the rule, along it or a part of it, and far fainter.
            return j != i && apart > 0 && apart <= CompressionHalos::reach && rule.from <= s.from + slack
                && rule.to >= s.to - slack && contrast[i] * CompressionHalos::fainter <= contrast[j];
        });
        if (!halo)
            kept.push_back(s);
    }
    return kept;
}

} // namespace

double CompressionHalos::contrastOf(const cv::Mat &gray, const Segment &segment, bool horizontal)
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
        // Starting from the line's own pixel keeps the difference from going below zero. A pixel
        // of 80 between 200 and 250 adds 170.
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

RulingLines CompressionHalos::without(const RulingLines &lines, const cv::Mat &gray)
{
    RulingLines out;
    out.horizontalSegments = withoutHalos(lines.horizontalSegments, gray, true);
    out.verticalSegments = withoutHalos(lines.verticalSegments, gray, false);
    // Segments are only ever dropped, so equal counts mean an unchanged list; the mask then shares
    // its pixels with the one in `lines`.
    out.horizontal = out.horizontalSegments.size() == lines.horizontalSegments.size()
        ? lines.horizontal
        : keptPixels(lines.horizontal, out.horizontalSegments, true);
    out.vertical = out.verticalSegments.size() == lines.verticalSegments.size()
        ? lines.vertical
        : keptPixels(lines.vertical, out.verticalSegments, false);
    return out;
}
