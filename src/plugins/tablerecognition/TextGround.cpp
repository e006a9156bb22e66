#include "TextGround.h"

#include "TextLayout.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {

// The running median of every row of `in` over 2·reach + 1 pixels (fewer at its ends),
// kept up to date as the window slides rather than sorted anew.
cv::Mat rowMedians(const cv::Mat &in, int reach)
{
    cv::Mat out(in.size(), CV_8U);
    for (int y = 0; y < in.rows; ++y) {
        const uchar *row = in.ptr(y);
        uchar *result = out.ptr(y);
        std::array<int, 256> histogram{};
        int count = 0;
        int median = 0;
        int below = 0; // values in the window less than `median`
        const auto add = [&](int v) {
            ++histogram[v];
            ++count;
            below += v < median ? 1 : 0;
        };
        const auto remove = [&](int v) {
            --histogram[v];
            --count;
            below -= v < median ? 1 : 0;
        };
        for (int x = 0; x < std::min(reach, in.cols); ++x)
            add(row[x]);
        for (int x = 0; x < in.cols; ++x) {
            if (x + reach < in.cols)
                add(row[x + reach]);
            if (x - reach - 1 >= 0)
                remove(row[x - reach - 1]);
            const int half = count / 2;
            while (below > half)
                below -= histogram[--median];
            while (below + histogram[median] <= half)
                below += histogram[median++];
            result[x] = uchar(median);
        }
    }
    return out;
}

// Where a light letter stands at a band's end, a row through it stops turning over at
// the letter's first stroke, and the band and the strokes between it and the band's end
// stay as they were: half a letter of dark ink on dark. Most rows of a band, above and
// below its letters, reach its end: a row that stops short goes on to it, where the band
// shows in that row at the end too, or a blur's fade down into it (a tilted band's end
// lies a little further in on some rows, and the paper there stays as it is). A row may
// stop short by the window's reach, past the band's end, and as much again where its
// first strokes were taken for paper.
void reachBandsEnds(cv::Mat &dark, const cv::Mat &gray, int reach)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(dark, labels, stats, centroids, 4, CV_32S);
    if (count < 2)
        return;
    // Per band: where each of its rows, from its first, starts and ends.
    auto ends = std::vector<std::vector<std::pair<int, int>>>(size_t(count));
    for (int l = 1; l < count; ++l)
        ends[size_t(l)].assign(size_t(stats.at<int>(l, cv::CC_STAT_HEIGHT)), {INT_MAX, -1});
    const auto firstRow = [&](int l) { return stats.at<int>(l, cv::CC_STAT_TOP); };
    for (int y = 0; y < dark.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        for (int x = 0; x < dark.cols; ++x) {
            const int l = label[x];
            if (l == 0)
                continue;
            int end = x;
            while (end + 1 < dark.cols && label[end + 1] == l)
                ++end;
            auto &[from, to] = ends[size_t(l)][size_t(y - firstRow(l))];
            from = std::min(from, x);
            to = std::max(to, end);
            x = end;
        }
    }
    const auto banded = [&](int y, int x) { return x >= 0 && x < gray.cols && gray.at<uchar>(y, x) < TextGround::darkBelow; };
    // Turns the row over from the band's `end` in to `start`, where its own run begins,
    // `step` the way in: where the band shows at the end, or down a blurred end's fade
    // from paper into the band (paper stays flat).
    const auto goOnTo = [&](int y, int end, int start, int step) {
        if ((start - end) * step <= 0 || std::abs(start - end) > 2 * reach)
            return;
        int at = end;
        while (at + step != start && !banded(y, at) && gray.at<uchar>(y, at + step) < gray.at<uchar>(y, at))
            at += step;
        if (!banded(y, at))
            return;
        uchar *row = dark.ptr(y);
        for (int x = end; x != start; x += step)
            row[x] = 255;
    };
    for (int l = 1; l < count; ++l) {
        const auto &rows = ends[size_t(l)];
        std::vector<int> lefts, rights;
        for (const auto &[from, to] : rows) {
            if (to >= 0) {
                lefts.push_back(from);
                rights.push_back(to);
            }
        }
        if (lefts.size() < 4)
            continue;
        // As far as at least a quarter of its rows reach.
        std::nth_element(lefts.begin(), lefts.begin() + long(lefts.size() / 4), lefts.end());
        std::nth_element(rights.begin(), rights.begin() + long(rights.size() * 3 / 4), rights.end());
        const int left = lefts[lefts.size() / 4];
        const int right = rights[rights.size() * 3 / 4];
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto &[from, to] = rows[i];
            if (to < 0)
                continue;
            const int y = firstRow(l) + int(i);
            goOnTo(y, left, from, 1);
            goOnTo(y, right, to, -1);
        }
    }
}

// The bands of a grey a little lighter than a band of light letters may be (a list's
// selected row: GTK's and Qt Fusion's blue measures 129 to 135) whose letters are lighter
// than their ground: all of a band's letters, or all but a tenth, stand out lighter, so it
// is one of light letters, as a darker band is. A ground that light is also the rim of a
// darker band, where its letters' side says nothing of the band: only a band of its own
// counts, half a letter tall and four letters wide at least, apart from any darker one.
cv::Mat lightLettersOnGrey(const cv::Mat &gray, const cv::Mat &ground, int textHeight)
{
    constexpr int greyBelow = TextGround::darkBelow + 16;
    constexpr int letterContrast = 60;
    cv::Mat grey = (ground >= TextGround::darkBelow) & (ground < greyBelow);
    cv::morphologyEx(grey, grey, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {1, textHeight | 1}));
    cv::morphologyEx(grey, grey, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, std::max(3, textHeight / 2 + 1) | 1}));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(grey, labels, stats, centroids, 8, CV_32S);
    if (count < 2)
        return grey;
    cv::Mat darker;
    cv::dilate(ground < TextGround::darkBelow, darker, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    std::vector<int> lighter(size_t(count), 0), darkerLetters(size_t(count), 0);
    std::vector<bool> touches(size_t(count), false);
    for (int y = 0; y < gray.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        const uchar *pixels = gray.ptr(y);
        const uchar *level = ground.ptr(y);
        const uchar *beside = darker.ptr(y);
        for (int x = 0; x < gray.cols; ++x) {
            const size_t l = size_t(label[x]);
            if (l == 0)
                continue;
            lighter[l] += pixels[x] > level[x] + letterContrast ? 1 : 0;
            darkerLetters[l] += pixels[x] + letterContrast < level[x] ? 1 : 0;
            touches[l] = touches[l] || beside[x];
        }
    }
    std::vector<uchar> kept(size_t(count), 0);
    for (int l = 1; l < count; ++l) {
        const bool band = stats.at<int>(l, cv::CC_STAT_WIDTH) >= 4 * textHeight && !touches[size_t(l)];
        const bool lettered = lighter[size_t(l)] * 4 >= textHeight * textHeight;
        kept[size_t(l)] = band && lettered && darkerLetters[size_t(l)] * 10 <= lighter[size_t(l)] ? 255 : 0;
    }
    for (int y = 0; y < grey.rows; ++y) {
        const int *label = labels.ptr<int>(y);
        uchar *out = grey.ptr(y);
        for (int x = 0; x < grey.cols; ++x)
            out[x] = kept[size_t(label[x])];
    }
    return grey;
}

// How far up and down the ground's estimate looks: a third of a letter is more than a
// line is thick.
int reachDown(int textHeight)
{
    return std::max(2, textHeight / 3);
}

} // namespace

cv::Mat TextGround::of(const cv::Mat &gray, int textHeight)
{
    // Three letters' height either side spans the gaps between words and cells.
    const int across = std::max(12, 3 * textHeight);
    const int down = reachDown(textHeight);
    cv::Mat ground = rowMedians(gray, across);
    cv::Mat turned;
    cv::transpose(ground, turned);
    cv::transpose(rowMedians(turned, down), ground);
    return ground;
}

int TextGround::roughTextHeight(const cv::Mat &gray)
{
    // Most of a picture is its ground: light letters where it is mostly dark.
    const bool dark = cv::mean(gray)[0] < darkBelow;
    cv::Mat ink;
    cv::adaptiveThreshold(dark ? 255 - gray : gray, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 25, 20);
    return TextLayout::textHeight(ink);
}

cv::Mat TextGround::darkLetters(const cv::Mat &gray, cv::Mat *onWhite)
{
    constexpr int paperAbove = 230;
    constexpr int paperWander = 25;
    const int textHeight = roughTextHeight(gray);
    const cv::Mat ground = of(gray, textHeight);
    const cv::Mat grey = lightLettersOnGrey(gray, ground, textHeight);
    cv::Mat dark = (ground < darkBelow) | grey;
    // Across the middle of a row of bold light letters the letters may outweigh the band
    // in the window, and the ground there measures light: the band is dark above and
    // below them, less than a letter's height apart, and so is the row between.
    cv::morphologyEx(dark, dark, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {1, textHeight | 1}));
    // A band holds letters: a dark strip thinner than half a letter is a thick rule.
    cv::morphologyEx(dark, dark, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, std::max(3, textHeight / 2 + 1) | 1}));
    // The window reaches past a band's ends, onto the paper beside it: the paper there is
    // no light letter. Each run of dark ground along a row starts and ends where the
    // picture itself turns darker than paper (the band's frame, a pale line, is turned
    // over with it, as its other lines are).
    const int reach = std::max(12, 3 * textHeight) + 1;
    // Paper is white in a screenshot; under a photo's vignette it may be as grey as 150
    // towards the corners. Where a run ends on a light stretch, that stretch's own level
    // says what paper is there (less the grain's wander); a band reaching the picture's
    // edge starts dark, and only white counts as paper.
    // A grey band of light letters (a selected row's blue) is darker than its paper by
    // as much as the grain wanders, whatever paper is beside it.
    const auto bandBelow = [&](int y, int x) {
        return grey.at<uchar>(y, x) ? std::min(paperAbove, ground.at<uchar>(y, x) + paperWander) : int(darkBelow);
    };
    const auto paperFrom = [&](const uchar *pixels, int from, int step, int band) {
        int lightest = 0;
        for (int k = 0; k < 3 && from + k * step >= 0 && from + k * step < gray.cols; ++k)
            lightest = std::max(lightest, int(pixels[from + k * step]));
        return lightest < band ? paperAbove : std::clamp(lightest - paperWander, band, paperAbove);
    };
    for (int y = 0; y < gray.rows; ++y) {
        uchar *row = dark.ptr(y);
        const uchar *pixels = gray.ptr(y);
        for (int x = 0; x < gray.cols; ++x) {
            if (!row[x])
                continue;
            int end = x;
            while (end + 1 < gray.cols && row[end + 1])
                ++end;
            const int firstBand = bandBelow(y, x);
            const int lastBand = bandBelow(y, end);
            for (int at = x, paper = paperFrom(pixels, x, 1, firstBand); at <= std::min(end, x + reach) && pixels[at] >= paper;
                 ++at)
                row[at] = 0;
            for (int at = end, paper = paperFrom(pixels, end, -1, lastBand); at >= std::max(x, end - reach) && pixels[at] >= paper;
                 --at)
                row[at] = 0;
            // The other way, the window sees a band's end as lighter than the band where
            // paper and light letters beside it outweigh the band: the band's own pixels
            // up to its end are still turned over, or a strip of band is left beside its
            // frame and the frame's line down drowns in it.
            int first = x;
            while (first <= end && !row[first])
                ++first;
            int last = end;
            while (last >= first && !row[last])
                --last;
            if (first <= last) {
                for (int at = first - 1; at >= std::max(0, first - reach) && !row[at] && pixels[at] < firstBand; --at)
                    row[at] = 255;
                for (int at = last + 1; at < std::min(gray.cols, last + reach + 1) && !row[at] && pixels[at] < lastBand; ++at) {
                    row[at] = 255;
                    end = std::max(end, at);
                }
            }
            x = end;
        }
    }
    reachBandsEnds(dark, gray, reach);
    if (onWhite) {
        *onWhite = gray.clone();
        if (cv::countNonZero(dark) > 0)
            cv::Mat(255 - gray).copyTo(*onWhite, dark);
    }
    cv::Mat out = gray.clone();
    // A band turned over on white paper is a tint darker than the paper, as a header band
    // of dark letters is. On grey paper (a photo's) its turned ground would be lighter than
    // the paper beside it, and that paper would stand out as ink down the band's ends: the
    // turned band is brought down to the paper's own level, the lightest beside each run's
    // ends (past a blurred end's fade; where a run meets the picture's edge, the other
    // end's; white where neither is paper). On white paper a band is turned as it was.
    for (int y = 0; y < gray.rows; ++y) {
        const uchar *mask = dark.ptr(y);
        const uchar *pixels = gray.ptr(y);
        uchar *turned = out.ptr(y);
        for (int x = 0; x < gray.cols; ++x) {
            if (!mask[x])
                continue;
            int end = x;
            while (end + 1 < gray.cols && mask[end + 1])
                ++end;
            const auto paperAt = [&](int from, int step) {
                int lightest = -1;
                for (int k = 1; k <= reach && from + k * step >= 0 && from + k * step < gray.cols; ++k)
                    lightest = std::max(lightest, int(pixels[from + k * step]));
                return lightest >= darkBelow ? lightest : -1;
            };
            int left = paperAt(x, -1);
            int right = paperAt(end, 1);
            if (left < 0)
                left = right < 0 ? 255 : right;
            if (right < 0)
                right = left;
            for (int at = x; at <= end; ++at) {
                const int paper = left + (right - left) * (at - x) / std::max(1, end - x);
                turned[at] = uchar((255 - pixels[at]) * paper / 255);
            }
            x = end;
        }
    }
    return out;
}

cv::Mat TextGround::lifted(const cv::Mat &gray, const cv::Mat &ground)
{
    cv::Mat out;
    cv::divide(gray, cv::max(ground, 1), out, 255.0, CV_8U);
    return out;
}

cv::Mat TextGround::edges(const cv::Mat &ground, int textHeight, int contrast)
{
    // A band's edge has its ground level on both sides for a while; where letters crowd a
    // row, the ground's estimate wanders a little, up and down, and is no edge. A line
    // along the edge (a header's frame) may lie between the two levels.
    const int steady = std::max(2, textHeight / 3);
    const int tolerance = std::max(2, contrast / 3);
    const int across = std::max(2, textHeight / 4);
    const auto levelFrom = [&](int y, int x, int step, int within) {
        const int value = ground.at<uchar>(y, x);
        for (int k = 1; k < steady; ++k) {
            const int at = y + k * step;
            if (at < 0 || at >= ground.rows || std::abs(int(ground.at<uchar>(at, x)) - value) > within)
                return false;
        }
        return true;
    };
    cv::Mat out = cv::Mat::zeros(ground.size(), CV_8U);
    for (int y = 1; y < ground.rows; ++y) {
        const uchar *above = ground.ptr(y - 1);
        const uchar *here = ground.ptr(y);
        uchar *edge = out.ptr(y);
        for (int x = 0; x < ground.cols; ++x) {
            const int jump = std::abs(int(here[x]) - int(above[x]));
            if (jump <= tolerance)
                continue;
            // Beside a steep step (a band's edge on to paper) a blurred, compressed band
            // creeps towards the paper over its last rows by more than letters make the
            // ground wander: a level is level by the step's measure.
            const int within = std::max(tolerance, jump / 8);
            // A blurred or turned picture ramps from one level to the next over a few rows,
            // on either side of the step. Within a ramp only a step as steep as an edge
            // counts: a compressed picture's ringing after an edge creeps on to the paper
            // in small steps, each of which would be an edge of its own.
            int upper = -1;
            for (int s = 1; s <= across + 1 && y - s >= 0 && upper < 0; ++s) {
                if (levelFrom(y - s, x, -1, within) && (s == 1 || jump >= contrast))
                    upper = ground.at<uchar>(y - s, x);
            }
            if (upper < 0)
                continue;
            // Letters close under a steep step pull the ground's estimate towards them over
            // as many rows as it looks up and down: the paper's level lies that far on.
            const int below = jump >= contrast ? std::max(across, reachDown(textHeight)) : across;
            for (int s = 0; s <= below && y + s < ground.rows; ++s) {
                if (levelFrom(y + s, x, 1, within)) {
                    edge[x] = std::abs(int(ground.at<uchar>(y + s, x)) - upper) >= contrast ? 255 : 0;
                    break;
                }
            }
        }
    }
    return out;
}

cv::Mat TextGround::bandEdges(const cv::Mat &ground, const cv::Mat &ink, int textHeight)
{
    cv::Mat out = edges(ground, textHeight);
    // A band holds letters. A thick dark rule, blurred, is a strip thinner than half a
    // letter to the ground's estimate, on one level both sides: its two edges beside the
    // rule would make the rule too thick to be a line.
    const int thinnest = std::max(2, textHeight / 2);
    for (int x = 0; x < out.cols; ++x) {
        for (int y = 0; y < out.rows; ++y) {
            if (!out.at<uchar>(y, x))
                continue;
            for (int end = std::min(out.rows - 1, y + thinnest); end >= y + 2; --end) {
                if (!out.at<uchar>(end, x))
                    continue;
                const int above = ground.at<uchar>(std::max(0, y - 2), x);
                const int below = ground.at<uchar>(std::min(out.rows - 1, end + 2), x);
                const int middle = ground.at<uchar>((y + end) / 2, x);
                if (std::abs(above - below) < edgeContrast && std::abs(middle - above) >= edgeContrast
                    && std::abs(middle - below) >= edgeContrast) {
                    for (int at = y; at <= end; ++at)
                        out.at<uchar>(at, x) = 0;
                    break;
                }
            }
        }
    }
    cv::Mat crossing = cv::Mat::zeros(ink.size(), CV_8U);
    if (ink.rows > 1)
        crossing.rowRange(1, ink.rows) = ink.rowRange(1, ink.rows) & ink.rowRange(0, ink.rows - 1);
    // Lines down (a column's edge) cross every band edge: only letters count.
    cv::Mat down;
    cv::morphologyEx(ink, down, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, 2 * textHeight}));
    cv::dilate(down, down, cv::getStructuringElement(cv::MORPH_RECT, {3, 1}));
    crossing &= ~down;
    // Wider than the gaps a faint line's pieces are joined across.
    cv::dilate(crossing, crossing, cv::getStructuringElement(cv::MORPH_RECT, {4 * textHeight + 3, 3}));
    out &= ~crossing;
    const int length = std::max(3, std::min(8 * textHeight, out.cols / 2));
    cv::morphologyEx(out, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {length, 1}));
    return out;
}
