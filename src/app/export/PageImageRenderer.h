#pragma once

#include "styles/ImageExportStyle.h"

#include <QImage>
#include <QSize>

#include <functional>

class MarkdownDocument;
class WorkProgress;

// Draws a parsed text clip as page images in an image style. The document is cut into
// sections at its top-level rules (when the style says so), the first heading becomes
// the cover title on top of the first page, the sections are laid out page by page,
// and then each page is drawn into an image of its own and handed on at once: only
// one page's pixels exist at any time, whatever the number of pages. Page numbers run
// on across sections.
//
// A page is (scale × width) × (scale × height) pixels, the scale clamped to 1...4 and
// lowered where a page would exceed maximumPixels. At most maximumPages pages are
// made. A page whose image cannot be allocated ends the work with outOfMemory.
//
// Runs on any thread; each call has its own layouts, images and painters.
class PageImageRenderer {
public:
    static constexpr int maximumPages = 100;
    // 32 megapixels, 128 MiB: a 2000 × 4000 point page at scale 2.
    static constexpr qint64 maximumPixels = 32LL * 1024 * 1024;

    // Takes each page image as soon as it is drawn, with its number (from 1) and the
    // number of pages; false stops the work (a page that could not be written).
    using PageSink = std::function<bool(const QImage &page, int number, int total)>;
    // Makes the image of a page; a null image means the memory was not there.
    using Allocator = std::function<QImage(const QSize &pixels)>;

    struct Outcome {
        int total = 0;          // pages laid out
        int drawn = 0;          // pages handed on and taken
        bool truncated = false; // content left out past maximumPages
        int clipped = 0;        // rows cut at the end of their page
        int crowded = 0;        // tables whose words break even at the smallest text
        int split = 0;          // tables drawn as bands of their columns
        double scale = 1;       // the scale drawn at
        bool cancelled = false;
        bool outOfMemory = false;
    };

    // The scale pages are drawn at: `requested` clamped to 1...4 (0 and less give 1),
    // lowered so that a page stays within maximumPixels.
    static double scale(const ImageExportStyle &style, int requested);
    // A page's size in pixels at that scale.
    static QSize pixelSize(const ImageExportStyle &style, int requested);

    static Outcome render(const MarkdownDocument &document, const ImageExportStyle &style, int requestedScale,
                          const PageSink &sink, WorkProgress *progress = nullptr, const Allocator &allocate = {});
};
