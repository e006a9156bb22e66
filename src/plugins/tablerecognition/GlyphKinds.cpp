/*
 * Cuts a cell's ink into separate shapes, gathers shapes drawn alike into kinds, and tallies which
 * character was read on each. A shape goes from shapesOf through glyphOf to kindOf, whose index
 * then serves count and the lookup of the kind. The verdict of sure rests on the tallies so far,
 * so the readings are all counted before it is asked.
 */
#include "GlyphKinds.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>

namespace {

// A full stop is as round one side as the other; a comma's tail turns away to one side
// below the line.
std::optional<QChar> stopOrComma(const GlyphKinds::Glyph &glyph)
{
    std::vector<cv::Point> points;
    cv::findNonZero(glyph.ink, points);
    if (points.empty())
        return std::nullopt;
    const cv::Rect box = cv::boundingRect(points);
    cv::Mat mirrored;
    cv::flip(glyph.ink(box), mirrored, 1);
    const int differ = cv::countNonZero(mirrored != glyph.ink(box));
    // An uneven pixel counts twice, at its own place and at its mirrored one, so a mark of fewer
    // than 24 inked pixels passes only when fully symmetrical.
    if (differ <= std::max(1, glyph.count / 12) && box.height <= box.width + 1)
        return QChar(u'.');
    if (box.height > box.width)
        return QChar(u',');
    return std::nullopt;
}

} // namespace

GlyphKinds::Glyph GlyphKinds::glyphOf(const cv::Mat &ink)
{
    Glyph glyph;
    // The comparison yields 255 on ink; dividing brings it to 1, so alike can compare pixels of
    // any two glyphs directly.
    glyph.ink = (ink > 0) / 255;
    glyph.count = cv::countNonZero(glyph.ink);
    return glyph;
}

std::vector<cv::Mat> GlyphKinds::shapesOf(const cv::Mat &ink, const cv::Rect &cellBox)
{
    const cv::Rect box = cellBox & cv::Rect(0, 0, ink.cols, ink.rows);
    std::vector<cv::Mat> shapes;
    if (box.empty())
        return shapes;
    const cv::Mat cell = ink(box);
    std::vector<int> inked(size_t(cell.cols), 0);
    for (int x = 0; x < cell.cols; ++x)
        inked[size_t(x)] = cv::countNonZero(cell.col(x));
    for (int x = 0; x < cell.cols;) {
        if (!inked[size_t(x)]) {
            ++x;
            continue;
        }
        const int from = x;
        // Characters that touch or overlap in a column come out as one shape, so there may be
        // fewer shapes than characters.
        while (x < cell.cols && inked[size_t(x)])
            ++x;
        const cv::Mat columns = cell.colRange(from, x);
        int top = 0, bottom = columns.rows - 1;
        while (top < bottom && !cv::countNonZero(columns.row(top)))
            ++top;
        while (bottom > top && !cv::countNonZero(columns.row(bottom)))
            --bottom;
        // A view into the caller's ink, not a copy.
        shapes.push_back(columns.rowRange(top, bottom + 1));
    }
    return shapes;
}

bool GlyphKinds::alike(const Glyph &a, const Glyph &b)
{
    if (a.count == 0 || b.count == 0 || std::abs(a.ink.rows - b.ink.rows) > 1 || std::abs(a.ink.cols - b.ink.cols) > 1)
        return false;
    // For 60 and 64 inked pixels 5 may differ; below 24 just one.
    const int allowed = std::max(1, std::min(a.count, b.count) / 12);
    if (std::abs(a.count - b.count) > allowed)
        return false;
    const int rows = std::max(a.ink.rows, b.ink.rows);
    const int cols = std::max(a.ink.cols, b.ink.cols);
    const auto at = [](const cv::Mat &ink, int y, int x) -> uchar {
        return y >= 0 && y < ink.rows && x >= 0 && x < ink.cols ? ink.at<uchar>(y, x) : 0;
    };
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int differ = 0;
            for (int y = 0; y < rows && differ <= allowed; ++y) {
                for (int x = 0; x < cols; ++x)
                    differ += at(a.ink, y, x) != at(b.ink, y + dy, x + dx) ? 1 : 0;
            }
            if (differ <= allowed)
                return true;
        }
    }
    return false;
}

std::optional<QChar> GlyphKinds::Kind::sure(std::optional<QChar> own) const
{
    // Readers part a small mark between a full stop and a comma (a bitmap font's "." is a
    // diamond hanging a pixel below the line): its shape tells them apart.
    if (total >= 2 && read.size() == 2 && read.contains(u'.') && read.contains(u','))
        return stopOrComma(glyph);
    // With 8 read three times and an own 0 once, others is 3 and most is 3, so 8 is sure; 8 three
    // times against 6 twice, with no own, fails as 12 < 15.
    int most = 0, others = total - (own ? 1 : 0);
    char16_t best = 0;
    for (const auto &[c, n] : read) {
        const int count = own && c == own->unicode() ? n - 1 : n;
        if (count > most) {
            most = count;
            best = c;
        }
    }
    if (most >= 2 && most * 4 >= others * 3)
        return QChar(best);
    return std::nullopt;
}

int GlyphKinds::kindOf(const Glyph &glyph, bool add)
{
    for (size_t k = 0; k < m_kinds.size(); ++k) {
        if (alike(m_kinds[k].glyph, glyph))
            return int(k);
    }
    if (!add)
        return -1;
    // The first glyph stays the kind's pattern, so which kind a borderline shape joins depends on
    // the order of calls.
    m_kinds.push_back({glyph, {}, 0});
    return int(m_kinds.size()) - 1;
}

void GlyphKinds::count(int kind, QChar read)
{
    // Needs an index kindOf returned, never its -1.
    Kind &k = m_kinds[size_t(kind)];
    ++k.read[read.unicode()];
    ++k.total;
}
