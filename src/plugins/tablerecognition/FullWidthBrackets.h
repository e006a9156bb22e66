#pragma once

#include "GlyphKinds.h"

#include <opencv2/core.hpp>

#include <vector>

// Brackets as a table draws them. Chinese text brackets its words in full-width brackets,
// and the readers write those round Chinese words; round Latin letters and figures
// ("（G.652）" in a column of "（典型值）") they write the plain ones, which look alike at
// a glance. A bracket drawn exactly as a full-width one read round Chinese words elsewhere
// in the table (the same ink but for a pixel or so) is that bracket; a plain bracket is
// narrower and set otherwise, and stays.
//
// Pure functions on the picture's text ink; thread-safe.
class FullWidthBrackets {
public:
    using Cell = GlyphKinds::Cell;
    // `ink` is the text's ink (255 on ink).
    static void putRight(const cv::Mat &ink, std::vector<Cell> &cells);
};
