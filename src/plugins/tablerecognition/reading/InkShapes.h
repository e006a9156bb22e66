#pragma once

#include <QString>

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

// What a cell's ink shows of its marks, measured on the binarised letters of one line
// (255 on ink): a tick or a cross, signs a reading takes for look-alikes (±, ¥, ㎡),
// marks above the letters and dashes a reading may drop, and the text put right where
// the ink shows it otherwise (asDrawn).
struct InkShapes {
    // Whether the ink is one tick: a short stroke down to the lowest point, left of the
    // middle, and a long one up to the right.
    static bool isCheckMark(const cv::Mat &ink);
    // Whether the ink is one cross ("✗", or a letter X): two arms apart at its top and its
    // foot, crossing between.
    static bool isCross(const cv::Mat &ink);
    // How many crosses of the ink of one line float above the line, smaller than its
    // capitals: times signs ("3840×1440"), where a letter x stands on the line.
    static int raisedCrosses(const cv::Mat &ink);
    // How many marks of the ink of one line hang below the foot its letters stand on.
    static int descenders(const cv::Mat &ink);
    // Whether the ink ends in a mark low on the line, standing apart from what comes
    // before it: a comma or a full stop.
    static bool endsInMark(const cv::Mat &ink);
    // Whether the last mark of a line's ink is a small letter standing on the line (an "s",
    // where a digit is as tall as the line's others), apart from the marks before it.
    static bool endsInSmallLetter(const cv::Mat &ink);
    // How many plus-minus signs the ink shows: a cross with a bar of its width standing
    // apart below it.
    static int plusMinusSigns(const cv::Mat &ink);
    // Where those signs stand in the ink.
    static std::vector<cv::Rect> plusMinusBoxes(const cv::Mat &ink);
    // Whether the mark at `sign` in the ink of one line stands apart from the marks on both
    // sides of it, as a word does.
    static bool setApart(const cv::Mat &ink, const cv::Rect &sign);
    // Whether one mark is a plus-minus sign whose bar runs into the cross.
    static bool isJoinedPlusMinus(const cv::Mat &mark);
    // Whether the ink of one line ends in a unit drawn as one sign, a small digit over the
    // last stem of its "m" (㎡).
    static bool endsInComposedUnit(const cv::Mat &ink);
    // Whether the ink's first letter is a yuan sign: a "Y" whose stem two bars cross.
    static bool startsWithYen(const cv::Mat &ink);
    // Whether a mark `b` on a line `line` pixels tall from `top` is a digit's size, raised (its
    // foot in the upper two thirds of the line: at 11 pixels a line's third is a pixel or
    // two), taller than wide (a degree sign is round, an apostrophe small).
    // `square`: a digit as wide as tall is one too (a small ² is), where the reading already
    // says a mark stands there.
    static bool isRaisedDigit(const cv::Rect &b, int top, int line, bool square = false);
    // How many marks of the ink of one line stand above its small letters, apart from
    // them: dots, accents, apostrophes. `last` (when given) says whether the line ends in one.
    static int marksAbove(const cv::Mat &ink, bool *last = nullptr);
    // How many dashes the ink of one line shows: short level bars at the middle of the
    // line, apart from the letters ("-", each bar of "=").
    static int dashes(const cv::Mat &ink);
    // How many Chinese characters ink `width` wide and `height` tall has room for.
    static int chineseRoom(int width, int height);

    // `text` with what Tesseract reads as look-alikes put right where the ink shows it:
    // "+" or "士" for "±", "十" for "+", "Y" for "¥", "$" for "S", "m" or "ni" for "㎡",
    // the spaces lost around a plus-minus set apart, and a letter drawn small or capital
    // whose two cases differ in size only ("v2.4.1" read "V2.4.1"), before a number; a times
    // sign read "x", a micro sign read "u". As it is otherwise.
    static QString asDrawn(const QString &text, const cv::Mat &ink);
    // Whether the letter whose ink stands in columns `from` to `to` of a one-line `ink` is as
    // tall as the line's tallest (a capital "S") or a fifth or more shorter ("s"): for the
    // letters whose cases differ in size only, standing on the line. None where the
    // columns hold no ink.
    static std::optional<bool> isTallLetter(const cv::Mat &ink, int from, int to);
    // Whether the letter whose ink stands in columns `from` to `to` of a one-line `ink`
    // closes a blank in (a p's bowl, an A's counter), where a µ and a λ are open. None
    // where no mark stands there.
    static std::optional<bool> closesBlank(const cv::Mat &ink, int from, int to);
    // Whether the first mark of a one-line `ink` is a lambda: as tall as the line's
    // tallest, open, and its top at its left, where an A's apex stands in its middle.
    static bool startsWithLambda(const cv::Mat &ink);
};
