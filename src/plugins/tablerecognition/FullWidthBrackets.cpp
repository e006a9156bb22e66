#include "FullWidthBrackets.h"

#include "GlyphKinds.h"

#include <algorithm>
#include <cstdlib>

void FullWidthBrackets::putRight(const cv::Mat &ink, std::vector<Cell> &cells)
{
    // The full-width brackets the table's cells start and end with, as drawn.
    std::vector<GlyphKinds::Glyph> opening;
    std::vector<GlyphKinds::Glyph> closing;
    for (const Cell &cell : cells) {
        const QString text = cell.text.trimmed();
        if (!text.startsWith(u'（') && !text.endsWith(u'）'))
            continue;
        const std::vector<cv::Mat> shapes = GlyphKinds::shapesOf(ink, cell.box);
        if (shapes.size() < 2)
            continue;
        if (text.startsWith(u'（'))
            opening.push_back(GlyphKinds::glyphOf(shapes.front()));
        if (text.endsWith(u'）'))
            closing.push_back(GlyphKinds::glyphOf(shapes.back()));
    }
    const auto drawnLike = [](const cv::Mat &shape, const std::vector<GlyphKinds::Glyph> &brackets) {
        const GlyphKinds::Glyph glyph = GlyphKinds::glyphOf(shape);
        return std::any_of(brackets.begin(), brackets.end(),
                           [&](const GlyphKinds::Glyph &bracket) { return GlyphKinds::alike(glyph, bracket); });
    };
    for (Cell &cell : cells) {
        QString text = cell.text.trimmed();
        const bool opens = text.startsWith(u'(') && !opening.empty();
        const bool closes = text.endsWith(u')') && !closing.empty();
        if (text.size() < 2 || (!opens && !closes))
            continue;
        const std::vector<cv::Mat> shapes = GlyphKinds::shapesOf(ink, cell.box);
        if (shapes.size() < 2)
            continue;
        // A closing bracket stands wherever the text before it ends, at another place within
        // a pixel in each cell, and its ink differs by more than a pixel's shift: after an
        // opening one drawn full-width, one as tall as the full-width ones closes the pair.
        const bool opened = opens && drawnLike(shapes.front(), opening);
        if (opened)
            text.front() = u'（';
        const auto asTall = [&](const cv::Mat &shape) {
            return std::any_of(closing.begin(), closing.end(),
                               [&](const GlyphKinds::Glyph &bracket) { return std::abs(bracket.ink.rows - shape.rows) <= 1; });
        };
        if (closes && (drawnLike(shapes.back(), closing) || (opened && asTall(shapes.back()))))
            text.back() = u'）';
        if (text != cell.text.trimmed())
            cell.text = text;
    }
}
