/*
 * Turns a document into page images in two passes. The first cuts the blocks into sections, has
 * PageContent make items of them and PagePaginator place those, so the number of pages is known
 * before any image is made. The second makes an image for each page, draws its placements and
 * passes it to the sink before the next one is begun. Drawing is in points under a scaled painter,
 * so the export scale does not touch the layout.
 */
#include "export/PageImageRenderer.h"

#include "documents/MarkdownDocument.h"
#include "export/PageContent.h"
#include "export/PageFonts.h"
#include "export/PageLook.h"
#include "export/PagePaginator.h"
#include "support/WorkProgress.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// Pages that are made before any is drawn cost only their layout.
struct Section {
    QList<DocumentBlock> blocks;
    std::optional<DocumentBlock> cover;
};

QList<Section> sections(const MarkdownDocument &document, const ImageExportStyle &style)
{
    QList<DocumentBlock> blocks = document.blocks();
    std::optional<DocumentBlock> cover;
    // Only a heading that is the very first block becomes the cover. It is taken out of the
    // blocks, or it would be drawn a second time as an ordinary heading.
    if (!blocks.isEmpty() && blocks.first().kind == DocumentBlock::Kind::heading)
        cover = blocks.takeFirst();
    QList<Section> result;
    if (!style.pageBreakOnRule) {
        result.append({blocks, cover});
        return result;
    }
    Section current{{}, cover};
    // The cover belongs to the first section alone, as each rule resets `current` to an empty one.
    // Blocks A, rule, rule, B give three sections, the middle one empty; render() skips sections
    // that yield no items.
    for (const DocumentBlock &block : std::as_const(blocks)) {
        if (block.kind == DocumentBlock::Kind::rule) {
            result.append(current);
            current = Section();
            continue;
        }
        current.blocks.append(block);
    }
    result.append(current);
    return result;
}

void drawPageNumber(QPainter *painter, const PageLook &look, int number)
{
    const ImageExportStyle &s = look.style();
    const QString text = QString::number(number);
    QTextLayout layout(text, look.pageNumberFont, PageFonts::layoutDevice());
    QTextCharFormat format;
    format.setForeground(PageLook::color(s.bodyColor, 0.45));
    layout.setFormats({{0, int(text.size()), format}});
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double w = line.naturalTextWidth();
    const double h = line.height();
    // The right edge is the default for a position that is neither left nor centre. On a page 1000
    // wide with a margin of 80, a number 20 wide starts at 900, or at 490 when centred.
    double x = s.pageWidth - s.pageMargin - w;
    if (s.pageNumberPosition == ImageExportStyle::bottomLeft)
        x = s.pageMargin;
    else if (s.pageNumberPosition == ImageExportStyle::bottomCenter)
        x = (s.pageWidth - w) / 2;
    // Its middle 4 points above the middle of the bottom margin.
    const double middle = s.pageHeight - s.pageMargin / 2.0 - 4;
    layout.draw(painter, QPointF(x, middle - h / 2));
}

void drawPageLines(QPainter *painter, const PageLook &look)
{
    const ImageExportStyle &s = look.style();
    const double step = s.lineHeight * s.bodySize;
    QPainterPath lines;
    // The first line lies one body line below the top margin. With a margin of 80, a body size of
    // 20 and a line height of 1.5 the lines fall at 110, 140, 170 and so on. The step must be
    // above zero for the loop to end.
    for (double y = s.pageMargin + step; y < s.pageHeight - s.pageMargin; y += step) {
        lines.moveTo(s.pageMargin, y);
        lines.lineTo(s.pageWidth - s.pageMargin, y);
    }
    painter->strokePath(lines, QPen(PageLook::color(s.bodyColor, 0.12), 1));
}

void drawPlacement(QPainter *painter, PageItem &item, const PagePaginator::Placement &placement, double areaHeight,
                   double areaWidth)
{
    painter->save();
    if (placement.scale != 1 || placement.clipped) {
        // Set before the scaling, so the clip is the text area in unscaled points.
        painter->setClipRect(QRectF(0, 0, areaWidth, areaHeight), Qt::IntersectClip);
        // The three steps scale around the placement's top, which stays where it is: with top 100
        // and scale 0.5, a point at 300 lands at 200.
        painter->translate(0, placement.top);
        painter->scale(placement.scale, placement.scale);
        painter->translate(0, -placement.top);
    }
    if (item.paragraph)
        item.paragraph->draw(painter, placement.first, placement.end, placement.top);
    else
        item.table->draw(painter, placement.top, placement.first, placement.end, placement.withHeader);
    painter->restore();
}
} // namespace

double PageImageRenderer::scale(const ImageExportStyle &style, int requested)
{
    const ImageExportStyle s = style.clamped();
    double scale = std::clamp(requested, 1, 4);
    const double points = double(s.pageWidth) * s.pageHeight;
    // Pixels grow with the square of the scale, hence the root. A page of 2000 × 4000 points asked
    // for at 4 would take 128 million pixels and is drawn at about 2.05.
    if (points * scale * scale > double(maximumPixels))
        scale = std::sqrt(double(maximumPixels) / points);
    return scale;
}

QSize PageImageRenderer::pixelSize(const ImageExportStyle &style, int requested)
{
    const ImageExportStyle s = style.clamped();
    const double factor = scale(s, requested);
    // Cutting the fraction off, rather than rounding, keeps the page from growing past the pixel
    // limit.
    return QSize(int(factor * s.pageWidth), int(factor * s.pageHeight));
}

PageImageRenderer::Outcome PageImageRenderer::render(const MarkdownDocument &document, const ImageExportStyle &style,
                                                     int requestedScale, const PageSink &sink, WorkProgress *progress,
                                                     const Allocator &allocate)
{
    Outcome outcome;
    const PageLook look(style);
    // The clamped copy inside `look`; sizes below must come from it and not from `style`, to match
    // the fonts and the scale.
    const ImageExportStyle &s = look.style();
    const double areaWidth = s.pageWidth - 2.0 * s.pageMargin;
    const double areaHeight = s.pageHeight - 2.0 * s.pageMargin;
    outcome.scale = scale(s, requestedScale);
    const QSize pixels = pixelSize(s, requestedScale);
    if (progress)
        progress->report(0, 0);

    // One content and one paginator serve all sections, so the page limit and the table counts run
    // across the whole document.
    PageContent content(look, areaWidth);
    PagePaginator paginator(areaHeight, maximumPages);
    for (const Section &section : sections(document, s)) {
        std::vector<PageItem> items = content.section(section.blocks, section.cover);
        // Rules next to each other, or at either end, make no empty pages.
        if (items.empty())
            continue;
        if (!paginator.place(std::move(items), progress))
            break;
    }
    // Also reached when place() stopped early. Pages made before the page limit struck are still
    // drawn; after a cancellation the counts are filled in and nothing is drawn.
    paginator.finish();
    outcome.truncated = paginator.truncated();
    outcome.clipped = paginator.clippedCount();
    outcome.crowded = paginator.crowdedTables();
    outcome.split = content.splitTables();
    outcome.total = paginator.pageCount();
    if (progress && progress->isCancelled()) {
        outcome.cancelled = true;
        return outcome;
    }

    for (int index = 0; index < outcome.total; ++index) {
        if (progress) {
            progress->report(index, outcome.total);
            if (progress->isCancelled()) {
                outcome.cancelled = true;
                return outcome;
            }
        }
        QImage image = allocate ? allocate(pixels) : QImage(pixels, QImage::Format_RGB32);
        if (image.isNull()) {
            outcome.outOfMemory = true;
            return outcome;
        }
        // Tagged so that a viewer shows a page at its size in points.
        image.setDotsPerMeterX(int(std::lround(PageFonts::dotsPerMeter * outcome.scale)));
        image.setDotsPerMeterY(int(std::lround(PageFonts::dotsPerMeter * outcome.scale)));
        {
            // The painter has a block of its own, so it has ended before the sink gets the image.
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            painter.scale(outcome.scale, outcome.scale);
            painter.fillRect(QRectF(0, 0, s.pageWidth, s.pageHeight), look.background);
            if (s.pageLines)
                drawPageLines(&painter, look);
            // The page number is placed from the corner of the page, so the shift by the margins
            // is undone before it is drawn.
            painter.save();
            painter.translate(s.pageMargin, s.pageMargin);
            for (const PagePaginator::Placement &placement : paginator.page(index))
                drawPlacement(&painter, paginator.item(placement.item), placement, areaHeight, areaWidth);
            painter.restore();
            if (s.showPageNumber)
                drawPageNumber(&painter, look, index + 1);
        }
        // A refused page is not counted. `drawn` below `total` with neither `cancelled` nor
        // `outOfMemory` set therefore means that the sink stopped the work.
        if (!sink(image, index + 1, outcome.total))
            return outcome;
        ++outcome.drawn;
    }
    if (progress)
        progress->report(outcome.total, outcome.total);
    return outcome;
}
