#pragma once

#include <opencv2/core.hpp>

class QImage;

// A table photographed or scanned is rarely level: over a table 800 pixels wide a tilt of
// 1° moves a rule 14 pixels, so a rule found as straight keeps only its middle and the
// outer columns fall away. The tilt is measured from the long straight marks of the
// picture (its rules, the edges of its shaded rows, the baselines of its rows of text):
// turned by the right angle, their ink gathers in the fewest rows and columns. The
// picture is turned level before anything else is looked at, so that shaded rows are
// judged along level edges; a picture already level within `leastTilt` is left as it
// is, so a screenshot is never softened by turning it.
//
// Pure functions of the picture; safe on any thread.
struct TiltCorrection {
    // Tilts up to this many degrees either way are measured and put right.
    static constexpr double largestTilt = 3.0;
    // Below this many degrees a picture counts as level.
    static constexpr double leastTilt = 0.1;
    // A tilt counts only where turning by it gathers the ink this much more than level.
    static constexpr double clearGain = 1.03;

    // The angle in degrees by which `gray` (dark letters on a light ground, 8-bit) must be
    // turned, counter-clockwise as seen, for its lines to lie level; 0 when it is level or
    // has too little ink to tell.
    static double tiltOf(const cv::Mat &gray);
    // `picture` (8-bit grey, or four 8-bit channels) turned by `degrees` counter-clockwise
    // about its centre, enlarged so that no corner is cut; what was outside the picture
    // takes the colour most of its edge has.
    static cv::Mat turned(const cv::Mat &picture, double degrees);
    // `image` made level, or `image` itself when it already is; the tilt is measured on
    // `letters`, the same picture as dark letters on a light ground.
    static QImage levelled(const QImage &image, const cv::Mat &letters);
};
