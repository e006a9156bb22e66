// A column of rows' menu buttons (⋯) taken out of the text's ink, and the dots that are
// text kept: an ellipsis after a word, dots in too few rows, dots as large as icons; and
// a column of them under a heading of its own kept for the layout.
#include "MenuButtons.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int letter = 14;

// A word of letters as strokes two pixels wide, as text's ink is.
void word(cv::Mat &ink, int x, int y, int width)
{
    for (int at = x; at + 2 <= x + width; at += 7)
        ink(cv::Rect(at, y, 2, letter)).setTo(255);
}

// Three filled dots of `size` a dot apart, across from (x, y), or down.
void dots(cv::Mat &ink, int x, int y, int size, bool upright = false)
{
    for (int k = 0; k < 3; ++k)
        ink(cv::Rect(x + (upright ? 0 : 2 * k * size), y + (upright ? 2 * k * size : 0), size, size)).setTo(255);
}

} // namespace

TEST(MenuButtons, TakesOutAColumnOfMenuButtonsAndKeepsDotsThatAreText)
{
    const struct Case {
        const char *what;
        int rows;        // holding dots
        int size;        // of a dot
        int after;       // room between the word before and the dots
        bool upright;
        bool headed;     // a heading over the dots' column
        bool takenOut;
    } cases[] = {
        {"a column of ⋯", 4, 4, 60, false, false, true},
        {"a column of ⋮", 4, 4, 60, true, false, true},
        {"under a heading of its own", 4, 4, 60, false, true, false},
        {"⋮ under a heading of its own", 4, 4, 60, true, true, false},
        {"in two rows only", 2, 4, 60, false, false, false},
        {"an ellipsis after a word", 4, 3, 3, false, false, false},
        {"dots as large as icons", 4, 9, 60, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat words = cv::Mat::zeros(240, 300, CV_8U);
        word(words, 20, 20, 60);
        if (c.headed)
            word(words, 110 + c.after, 20, 30);
        for (int r = 0; r < 4; ++r)
            word(words, 20, 60 + 40 * r, 100);
        cv::Mat ink = words.clone();
        for (int r = 0; r < c.rows; ++r)
            dots(ink, 120 + c.after, 64 + 40 * r, c.size, c.upright);
        // The words always kept; the dots taken out, or all of the ink kept as it was.
        EXPECT_EQ(cv::countNonZero(MenuButtons::without(ink, letter) != (c.takenOut ? words : ink)), 0);
    }
}
