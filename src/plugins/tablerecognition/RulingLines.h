#pragma once

#include <opencv2/core.hpp>

#include <vector>

// The ruling lines of a picture: horizontal and vertical strokes much longer than any
// stroke of a letter. Found by opening the ink with a long thin kernel, so that text
// (whose strokes are at most about a letter long) falls away and lines, also thin grey
// ones, stay. Each line is kept as a segment with its thickness.
struct RulingLines {
    struct Segment {
        int position; // the centre line: y of a horizontal segment, x of a vertical one
        int from;     // where it starts and ends along its direction, inclusive
        int to;
        int thickness;
        int length() const { return to - from + 1; }
    };

    cv::Mat horizontal; // the pixels of the horizontal lines (CV_8U, 255 on a line)
    cv::Mat vertical;
    std::vector<Segment> horizontalSegments;
    std::vector<Segment> verticalSegments;

    // `ink` is the binarised picture (255 on ink); `textHeight` the height of a letter,
    // which decides how long a stroke must be to count as a line.
    static RulingLines find(const cv::Mat &ink, int textHeight);
    // Both masks together, slightly widened: what to take out of the ink before reading
    // text.
    cv::Mat mask() const;
};
