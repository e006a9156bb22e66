#pragma once

#include "GlyphKinds.h"

#include <opencv2/core.hpp>

#include <vector>

// The figures of a table held against each other by their ink. A table's digits are set
// in one font and size, and wherever a digit falls on the same place within a pixel (a
// fixed-pitch or tabular font, a screen's whole pixels) it leaves the same ink: a digit
// read otherwise than the digits drawn exactly like it read surely ("¥6,860.66" where the
// same 0 reads 0 in "¥964.00" and "¥2,800.00") is the digit they read, and a digit drawn
// like digits read otherwise, none of them sure, is in doubt. Only cells of one line of
// narrow characters whose ink parts into as many shapes as their reading has characters
// are held so; the rest are left as read.
//
// Pure functions on the picture's text ink; thread-safe.
class FigureGlyphs {
public:
    // `doubted` is set where a digit was put right, or its like read otherwise unsurely.
    using Cell = GlyphKinds::Cell;
    // `ink` is the text's ink (255 on ink).
    static void putRight(const cv::Mat &ink, std::vector<Cell> &cells);
};
