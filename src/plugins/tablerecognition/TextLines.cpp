#include "TextLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

int median(std::vector<int> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

std::vector<TextLines::Run> TextLines::runs(const std::vector<bool> &on, int bridge)
{
    std::vector<Run> out;
    const int n = int(on.size());
    for (int i = 0; i < n; ++i) {
        if (!on[i])
            continue;
        int j = i;
        while (j + 1 < n && on[j + 1])
            ++j;
        if (!out.empty() && i - out.back().to - 1 < bridge)
            out.back().to = j;
        else
            out.push_back({i, j});
        i = j;
    }
    return out;
}

TextLines::Bands TextLines::bands(const cv::Mat &text, int textHeight)
{
    // Strokes of one letter lie apart vertically ("三"), so the picture is first smeared
    // a little downwards.
    cv::Mat smeared;
    cv::dilate(text, smeared, cv::getStructuringElement(cv::MORPH_RECT, {1, std::max(1, textHeight * 3 / 10)}),
               cv::Point(0, 0));
    std::vector<bool> rowInk(text.rows);
    for (int y = 0; y < text.rows; ++y)
        rowInk[y] = cv::countNonZero(smeared.row(y)) > 0;
    Bands out;
    std::vector<Run> &bands = out.lines;
    bands = runs(rowInk, 1);
    // Trim the smear off each band again.
    for (Run &band : bands) {
        while (band.to > band.from && cv::countNonZero(text.row(band.to)) == 0)
            --band.to;
    }
    // A band much thinner than the others, close to a neighbour, is part of that line
    // (an accent line, the dots of a colon).
    std::vector<int> heights;
    for (const Run &band : bands)
        heights.push_back(band.to - band.from + 1);
    const int lineHeight = std::max(1, median(heights));
    out.lineHeight = lineHeight;
    for (bool merged = true; merged && bands.size() > 1;) {
        merged = false;
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].to - bands[i].from + 1 >= lineHeight / 2)
                continue;
            const int above = i > 0 ? bands[i].from - bands[i - 1].to : INT_MAX;
            const int below = i + 1 < bands.size() ? bands[i + 1].from - bands[i].to : INT_MAX;
            if (std::min(above, below) > textHeight / 2)
                continue;
            const size_t into = above <= below ? i - 1 : i + 1;
            bands[into] = {std::min(bands[into].from, bands[i].from), std::max(bands[into].to, bands[i].to)};
            bands.erase(bands.begin() + long(i));
            merged = true;
            break;
        }
    }
    return out;
}

std::vector<TextLines::Phrase> TextLines::phrases(const cv::Mat &text, const Bands &bands, int textHeight)
{
    const int lineHeight = bands.lineHeight;
    const int wordGap = std::max(3, lineHeight * 6 / 10);
    std::vector<Phrase> phrases;
    const int tallest = std::max(lineHeight, textHeight) * 8 / 5;
    const int cut = std::max(2, textHeight / 6);
    const int speck = std::max(1, textHeight / 6);
    const std::function<void(int, int, int, int, int)> collect = [&](int top, int bottom, int from, int to, int depth) {
        const cv::Mat band = text(cv::Range(top, bottom + 1), cv::Range(from, to + 1));
        std::vector<bool> columnInk(band.cols);
        for (int x = 0; x < band.cols; ++x)
            columnInk[x] = cv::countNonZero(band.col(x)) > 0;
        for (const Run &p : runs(columnInk, wordGap)) {
            const cv::Mat piece = band.colRange(p.from, p.to + 1);
            std::vector<bool> rowInk(piece.rows);
            for (int y = 0; y < piece.rows; ++y)
                rowInk[y] = cv::countNonZero(piece.row(y)) > 0;
            const std::vector<Run> lines = runs(rowInk, cut);
            if (lines.empty())
                continue;
            const int height = lines.back().to - lines.front().from + 1;
            // A speck alone (a compressed picture's ringing at a band's corner), or a few
            // scattered along a band's edge turned level, is no phrase: it would make a
            // row or a column of its own. No letter has less ink than a speck's square.
            if ((height <= speck && p.to - p.from + 1 <= speck) || cv::countNonZero(piece) < speck * speck)
                continue;
            if (height > tallest && lines.size() > 1 && depth < 3) {
                for (const Run &line : lines)
                    collect(top + line.from, top + line.to, from + p.from, from + p.to, depth + 1);
                continue;
            }
            phrases.push_back({from + p.from, from + p.to, top + lines.front().from, top + lines.back().to});
        }
    };
    for (const Run &line : bands.lines)
        collect(line.from, line.to, 0, text.cols - 1, 0);
    return phrases;
}

std::vector<const TextLines::Level *> TextLines::Rows::rowLevels() const
{
    std::vector<const Level *> out;
    for (size_t l = 0; l < levels.size(); ++l) {
        if (!spanning[l])
            out.push_back(&levels[l]);
    }
    return out;
}

bool TextLines::Rows::twoHeaderRows() const
{
    const auto first = std::find(spanning.begin(), spanning.end(), true);
    return first != spanning.end() && rowOfLevel[size_t(first - spanning.begin()) - 1] == 0;
}

std::optional<TextLines::Rows> TextLines::rows(std::vector<Phrase> phrases)
{
    // A phrase centred between two rows (a header cell over two header rows, as tables
    // without lines centre it) makes a level of its own, and it spans the two rows when it
    // stands in columns both leave free: then it is no row.
    std::sort(phrases.begin(), phrases.end(), [](const Phrase &a, const Phrase &b) { return a.centre() < b.centre(); });
    std::vector<int> phraseHeights;
    for (const Phrase &p : phrases)
        phraseHeights.push_back(p.bottom - p.top + 1);
    const int phraseHeight = std::max(1, median(phraseHeights));
    Rows out;
    std::vector<Level> &levels = out.levels;
    for (const Phrase &p : phrases) {
        // A phrase of the row shares most of its height with the row's, or the row most
        // of its own with the phrase (a short word, "em", or a tick lies inside the other);
        // one centred between two rows shares less than half.
        const int height = levels.empty() ? 0 : std::min(p.bottom - p.top, levels.back().bottom - levels.back().top) + 1;
        const int shared = levels.empty() ? 0 : std::min(p.bottom, levels.back().bottom) - std::max(p.top, levels.back().top) + 1;
        if (levels.empty() || shared * 5 < height * 3)
            levels.emplace_back();
        Level &level = levels.back();
        level.phrases.push_back(p);
        level.top = std::min(level.top, p.top);
        level.bottom = std::max(level.bottom, p.bottom);
        double sum = 0;
        for (const Phrase &q : level.phrases)
            sum += q.centre();
        level.centre = sum / double(level.phrases.size());
    }
    const auto apart = [](const Level &a, const Level &b) {
        for (const Phrase &p : a.phrases) {
            for (const Phrase &q : b.phrases) {
                if (p.from <= q.to && q.from <= p.to)
                    return false;
            }
        }
        return true;
    };
    std::vector<bool> &spanning = out.spanning;
    spanning.assign(levels.size(), false);
    for (size_t l = 1; l + 1 < levels.size(); ++l) {
        if (spanning[l - 1])
            continue;
        const Level &above = levels[l - 1];
        const Level &below = levels[l + 1];
        const double middle = (above.centre + below.centre) / 2;
        if (std::abs(levels[l].centre - middle) <= phraseHeight * 0.35 && below.centre - above.centre <= 4.0 * phraseHeight
            && apart(levels[l], above) && apart(levels[l], below))
            spanning[l] = true;
    }
    out.rowOfLevel.assign(levels.size(), -1);
    for (size_t l = 0; l < levels.size(); ++l) {
        if (!spanning[l])
            out.rowOfLevel[l] = out.count++;
    }
    if (out.count < 2)
        return std::nullopt;
    return out;
}
