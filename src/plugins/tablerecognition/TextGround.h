#pragma once

#include <opencv2/core.hpp>

// The ground the letters of a picture stand on, pixel by pixel: the paper, a coloured or
// dark header band, the tint of a stripe, a dark theme. Tables colour whole rows, so the
// ground is the median of a wide, short window: across a row of a band its letters take
// less than half of any stretch, and a thin line is shorter than the window is tall.
//
// From it the recogniser turns over every band whose letters are lighter than it, lifts
// each band's tint off (so that a band looks like paper to the thresholds that find ink),
// and takes the bands' upper and lower edges as row boundaries, where no line may be
// drawn at all (stripes, a header band in a table without lines).
struct TextGround {
    // The ground of `gray` (8-bit), for letters about `textHeight` pixels tall.
    static cv::Mat of(const cv::Mat &gray, int textHeight);
    // A rough letter height of `gray` whose letters may be dark or light, before it is
    // known which areas to turn over.
    static int roughTextHeight(const cv::Mat &gray);
    // A ground darker than this is a band of light letters.
    static constexpr int darkBelow = 128;
    // The least step in the ground that makes a band's edge.
    static constexpr int edgeContrast = 6;
    // `gray` with every band of light letters turned over: dark letters everywhere, each
    // band's ground no lighter than the paper beside it. `onWhite`, where asked for, gets
    // the same bands turned over plainly (white for black), as the letters are read.
    static cv::Mat darkLetters(const cv::Mat &gray, cv::Mat *onWhite = nullptr);
    // `gray` (dark letters) divided by its ground (`ground`, of `gray`): every band as
    // white as paper, its letters as dark as they stand out.
    static cv::Mat lifted(const cv::Mat &gray, const cv::Mat &ground);
    // 255 on a one-pixel line along every edge between two level grounds that differ by
    // at least `contrast` (the upper row of the lower band).
    static cv::Mat edges(const cv::Mat &ground, int textHeight, int contrast = edgeContrast);
    // The edges that bound rows: those running across much of a table, cut where letters
    // (`ink`, 255 on ink) cross them, as a cell over two rows, tinted only in its upper
    // half, is crossed.
    static cv::Mat bandEdges(const cv::Mat &ground, const cv::Mat &ink, int textHeight);
};
