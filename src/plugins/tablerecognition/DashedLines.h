#pragma once

#include <opencv2/core.hpp>

// Rules drawn as dashes or dots (a dashed row rule, a dotted one, an ASCII table's
// "+-----+" and its "|" down the rows): pieces too short to be lines each, set one after
// the other along one line at an even pitch. Each such run is drawn through as one line,
// so that the ruling lines are found where they are meant.
struct DashedLines {
    // The runs of dashes and dots in `ink` (255 on ink) drawn as lines, 255 on them;
    // `textHeight` the height of a letter, which letters' strokes are measured by.
    static cv::Mat joined(const cv::Mat &ink, int textHeight);
};
