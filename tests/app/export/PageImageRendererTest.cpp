/*
 * Renders Markdown to page images and checks them by page count, size and the colours of chosen
 * pixels instead of stored pictures. Most tests go through render(), which collects the pages
 * handed to the callback together with the outcome; those that count many pages or cancel midway
 * call PageImageRenderer directly. inked() then tells whether an area holds text by comparing it
 * with the style's background. At scale 1 a point is a pixel, so areas can be written in page
 * coordinates.
 */
#include "TestEnvironment.h"

#include "documents/MarkdownDocument.h"
#include "export/PageImageRenderer.h"
#include "export/PageLook.h"
#include "styles/ImageExportTemplateFile.h"
#include "support/WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// An unreadable sample gives an empty string, which draws no pages, so the tests that expect pages
// from it fail instead of passing on nothing.
QString pageSample()
{
    QFile file(TestEnvironment::testData(QStringLiteral("document/pages.md")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What one render gave: the outcome, a copy of each page, and the total announced with each page,
// which lets a test check that the total was already right on the first one.
struct Rendered {
    PageImageRenderer::Outcome outcome;
    QList<QImage> pages;
    QList<int> totals;
};

// Keeps every page, for tests of a few small pages only. With VASTEL_PAGE_SHOTS set, the
// pages are also saved there for a person to look at, under `name`.
Rendered render(const QString &markdown, const ImageExportStyle &style = ImageExportStyle(), int scale = 1,
                const QString &name = QString(), const PageImageRenderer::Allocator &allocate = {},
                WorkProgress *progress = nullptr)
{
    Rendered result;
    result.outcome = PageImageRenderer::render(
        MarkdownDocument(markdown), style, scale,
        [&](const QImage &page, int number, int total) {
            // copy() is deep, so a kept page does not share its pixels with the image the renderer
            // passed in.
            result.pages.append(page.copy());
            result.totals.append(total);
            const QString shots = qEnvironmentVariable("VASTEL_PAGE_SHOTS");
            if (!shots.isEmpty() && !name.isEmpty()) {
                QDir().mkpath(shots);
                page.save(QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(name).arg(number)));
            }
            return true;
        },
        progress, allocate);
    return result;
}

// The share of pixels in a rectangle of the page that are not the page's background.
double inked(const QImage &page, const QRect &area, const QColor &background)
{
    int count = 0;
    int total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Adds 1 for a pixel whose three channel differences sum to more than 30, so faint
            // tints do not count. On white, 245,245,245 differs by exactly 30 and is background;
            // 244,245,245 differs by 31 and is ink.
            count += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                             + std::abs(c.blue() - background.blue())
                         > 30;
            ++total;
        }
    }
    // An empty rectangle has no pixels and counts as no ink, which avoids dividing by zero.
    return total ? double(count) / total : 0;
}

ImageExportStyle withPageBreaks(bool on)
{
    ImageExportStyle style;
    style.pageBreakOnRule = on;
    return style;
}

} // namespace

TEST(PageImageRendererTest, EveryStyleDrawsTheSampleAtItsDocumentedSize)
{
    for (const ImageExportTemplateFile &preset : ImageExportStyle::presets()) {
        SCOPED_TRACE(preset.name.toStdString());
        const Rendered r = render(pageSample(), preset.style, 2, QStringLiteral("style-") + preset.name);
        ASSERT_GE(r.pages.size(), 3); // three sections, the table longer than a page
        EXPECT_FALSE(r.outcome.truncated);
        EXPECT_EQ(r.outcome.drawn, r.pages.size());
        for (const QImage &page : r.pages) {
            // 440 by 586 points at scale 2. Each preset has to keep this page size.
            EXPECT_EQ(page.size(), QSize(880, 1172));
            // Drawn on the style's background, with text on it.
            EXPECT_EQ(page.pixelColor(2, 2), PageLook::color(preset.style.backgroundColor));
            // The page less 60 pixels on each side, which is 30 points at scale 2. The share is
            // low because text covers little of a page: 0.002 of these 799,520 pixels is about
            // 1,600.
            EXPECT_GT(inked(page, QRect(60, 60, 760, 1052), PageLook::color(preset.style.backgroundColor)), 0.002);
        }
    }
}

TEST(PageImageRendererTest, SectionsCoverAndPageBreaks)
{
    const struct {
        const char *what;
        QString markdown;
        bool breakOnRule;
        int pages;
    } cases[] = {
        {"empty", QString(), true, 0},
        {"only rules", QStringLiteral("---\n\n***\n\n---\n"), true, 0},
        {"only a heading: the cover title", QStringLiteral("### Title only\n"), true, 1},
        {"a rule splits two paragraphs", QStringLiteral("one\n\n---\n\ntwo\n"), true, 2},
        {"rules at the ends and doubled make no empty page", QStringLiteral("---\n\none\n\n---\n\n---\n\ntwo\n\n---\n"), true, 2},
        {"without page breaks the rule is a line", QStringLiteral("one\n\n---\n\ntwo\n"), false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Rendered r = render(c.markdown, withPageBreaks(c.breakOnRule));
        EXPECT_EQ(r.pages.size(), c.pages);
        EXPECT_EQ(r.outcome.total, c.pages);
        // Each page is announced with the final count, so the pages must be laid out before the
        // first one is handed over.
        for (int total : r.totals)
            EXPECT_EQ(total, c.pages);
    }
    // The cover title stands centred at the top of the first page.
    const Rendered cover = render(QStringLiteral("# 标题\n\ntext\n"));
    const QImage &page = cover.pages.first();
    const QColor background = PageLook::color(ImageExportStyle().backgroundColor);
    // The page is 440 wide, so x from 170 to 269 lies around its middle at 220. Ink here and none
    // at all from 30 to 129 in the same rows tells a centred title from one set at the left
    // margin.
    EXPECT_GT(inked(page, QRect(170, 30, 100, 50), background), 0.02);
    EXPECT_EQ(inked(page, QRect(30, 30, 100, 50), background), 0.0);
}

TEST(PageImageRendererTest, PageNumbersRunAcrossSectionsAndSitWhereTheStyleSays)
{
    ImageExportStyle style;
    style.pageNumberPosition = ImageExportStyle::bottomLeft;
    const QString markdown = QStringLiteral("one\n\n---\n\ntwo\n\n---\n\nthree\n");
    const Rendered left = render(markdown, style);
    ASSERT_EQ(left.pages.size(), 3);
    const QColor background = PageLook::color(style.backgroundColor);
    // Bottom left: ink there, none at the right; each page's number differs.
    const QRect leftCorner(30, 586 - 30, 40, 26);
    // Starts at 370 and is 40 wide, so it ends 30 points short of the right edge, mirroring the
    // left corner.
    const QRect rightCorner(440 - 70, 586 - 30, 40, 26);
    for (const QImage &page : left.pages) {
        EXPECT_GT(inked(page, leftCorner, background), 0.0);
        EXPECT_EQ(inked(page, rightCorner, background), 0.0);
    }
    // Differing pixels show that the number itself changes from page to page, not just that
    // something is drawn there.
    EXPECT_NE(left.pages[0].copy(leftCorner), left.pages[1].copy(leftCorner));
    EXPECT_NE(left.pages[1].copy(leftCorner), left.pages[2].copy(leftCorner));
    // The page numbers of a one-section document drawn 1, 2, 3 look the same.
    style.pageNumberPosition = ImageExportStyle::bottomRight;
    // The long text is one section that flows over its pages, while the other document gets each
    // page from a rule. Equal corners on the first three pages show that numbering does not
    // restart at a section.
    style.pageBreakOnRule = false;
    QString long3;
    for (int i = 0; i < 60; ++i)
        long3 += QStringLiteral("paragraph %1 of a long text\n\n").arg(i);
    const Rendered right = render(long3, style);
    ASSERT_GE(right.pages.size(), 3);
    style.pageBreakOnRule = true;
    const Rendered sections = render(markdown, style);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(right.pages[i].copy(rightCorner), sections.pages[i].copy(rightCorner)) << i;
    // Without page numbers the corner stays empty.
    style.showPageNumber = false;
    EXPECT_EQ(inked(render(markdown, style).pages.first(), rightCorner, background), 0.0);
}

TEST(PageImageRendererTest, ScalesAndThePixelCap)
{
    const struct {
        int requested;
        int width, height;
        QSize pixels;
    } cases[] = {
        {0, 440, 586, QSize(440, 586)},   // 0 and below draw at 1x
        {-3, 440, 586, QSize(440, 586)},
        {2, 440, 586, QSize(880, 1172)},
        {7, 440, 586, QSize(1760, 2344)}, // at most 4x
        {2, 2000, 4000, QSize(4000, 8000)},
    };
    for (const auto &c : cases) {
        ImageExportStyle style;
        style.pageWidth = c.width;
        style.pageHeight = c.height;
        EXPECT_EQ(PageImageRenderer::pixelSize(style, c.requested), c.pixels) << c.requested;
    }
    // A page that would pass the cap is drawn at a lower scale, and says so.
    ImageExportStyle huge;
    huge.pageWidth = 2000;
    huge.pageHeight = 4000;
    // Uncapped, this would be 8000 by 16000, or 128 million pixels. The last case above, 4000 by
    // 8000 or 32 million, has to pass untouched, so the cap must lie between the two.
    const QSize capped = PageImageRenderer::pixelSize(huge, 4);
    EXPECT_LE(qint64(capped.width()) * capped.height(), PageImageRenderer::maximumPixels);
    // The lower bound of 99 % keeps the cap from costing more size than it must: the scale is
    // fitted to the limit, not dropped to the next whole number.
    EXPECT_GT(qint64(capped.width()) * capped.height(), PageImageRenderer::maximumPixels * 99 / 100);
    EXPECT_LT(PageImageRenderer::scale(huge, 4), 4.0);
    // The clamp has to hold in a real render too, not only in pixelSize().
    const Rendered small = render(QStringLiteral("text"), ImageExportStyle(), 0);
    ASSERT_EQ(small.pages.size(), 1);
    EXPECT_EQ(small.pages.first().size(), QSize(440, 586));
}

TEST(PageImageRendererTest, AtMostAHundredPagesAndTheRestIsSaidToBeLeftOut)
{
    QString text;
    for (int i = 0; i < 2500; ++i)
        text += QStringLiteral("第%1段，这是一段用来测试页数上限的中文文字，足够长以便换行。\n\n").arg(i);
    int drawn = 0;
    // Calls the renderer directly because render() would keep a copy of every page, a hundred of
    // them here.
    const PageImageRenderer::Outcome outcome = PageImageRenderer::render(
        MarkdownDocument(text), ImageExportStyle(), 1, [&](const QImage &, int number, int total) {
            // Compared before drawn is raised, so the pages must arrive in order and be numbered
            // from 1.
            EXPECT_EQ(number, drawn + 1);
            // The announced total is the capped one from the first page on; only truncated tells
            // that text was left out.
            EXPECT_EQ(total, PageImageRenderer::maximumPages);
            ++drawn;
            return true;
        });
    EXPECT_EQ(drawn, PageImageRenderer::maximumPages);
    EXPECT_EQ(outcome.total, PageImageRenderer::maximumPages);
    EXPECT_TRUE(outcome.truncated);
    // Exactly as much as fits is not "left out".
    EXPECT_FALSE(render(QStringLiteral("short")).outcome.truncated);
}

TEST(PageImageRendererTest, AFailedAllocationEndsTheWorkWithoutACrash)
{
    int calls = 0;
    // The allocator is asked once for each page, and its second answer is a null image. The first
    // page has already been handed over and stays counted as drawn, while the callback must not
    // run for the failed one.
    const Rendered r = render(pageSample(), ImageExportStyle(), 2, {}, [&](const QSize &size) {
        // The second page's memory is not there.
        return ++calls == 2 ? QImage() : QImage(size, QImage::Format_RGB32);
    });
    EXPECT_TRUE(r.outcome.outOfMemory);
    EXPECT_EQ(r.outcome.drawn, 1);
    EXPECT_EQ(r.pages.size(), 1);
}

TEST(PageImageRendererTest, TablesRepeatTheirHeaderAndATallRowGetsAPageOfItsOwn)
{
    QString table = QStringLiteral("| Head A | Head B |\n|---|---|\n");
    for (int i = 0; i < 60; ++i)
        table += QStringLiteral("| cell %1 | 第%1行 |\n").arg(i);
    const ImageExportStyle style;
    const Rendered r = render(table, style);
    ASSERT_GE(r.pages.size(), 3);
    // Every page begins with the tinted header band just under the top margin.
    const QColor band = [&] {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(PageLook::color(style.backgroundColor));
        QPainter painter(&one);
        painter.fillRect(0, 0, 1, 1, PageLook::color(style.headingColor, 0.1));
        painter.end();
        return one.pixelColor(0, 0);
    }();
    for (int i = 0; i < r.pages.size(); ++i) {
        const QColor top = r.pages[i].pixelColor(style.pageMargin + 100, style.pageMargin + 5);
        // The three channel differences together may reach 6, which leaves room for rounding in
        // the blend but not for plain background unless the tint is nearly invisible.
        EXPECT_LE(std::abs(top.red() - band.red()) + std::abs(top.green() - band.green()) + std::abs(top.blue() - band.blue()), 6)
            << "page " << i + 1;
    }

    // A row far taller than a page is cut at the page's end and counted; one a bit
    // taller is drawn smaller, whole.
    QString tall = QStringLiteral("| A |\n|---|\n| ");
    // With margins of 30 the text area is 526 points high, so 200 lines would have to shrink to
    // under 3 points each. That is why this row is cut, and the row after it still needs a page.
    for (int i = 0; i < 200; ++i)
        tall += QStringLiteral("line %1<br>").arg(i);
    tall += QStringLiteral(" |\n| after |\n");
    const Rendered cut = render(tall, style);
    EXPECT_EQ(cut.outcome.clipped, 1);
    EXPECT_GE(cut.pages.size(), 2);
    QString taller = QStringLiteral("| A |\n|---|\n| ");
    // Twenty lines leave about 26 points each in the same height before the header and padding, so
    // a slight reduction is enough to fit the row whole on one page.
    for (int i = 0; i < 20; ++i)
        taller += QStringLiteral("line %1<br>").arg(i);
    taller += QStringLiteral(" |\n");
    const Rendered fitted = render(taller, style);
    EXPECT_EQ(fitted.outcome.clipped, 0);
    EXPECT_EQ(fitted.pages.size(), 1);
}

TEST(PageImageRendererTest, ACancelStopsBetweenPages)
{
    auto progress = std::make_shared<WorkProgress>();
    int drawn = 0;
    const PageImageRenderer::Outcome outcome = PageImageRenderer::render(
        MarkdownDocument(pageSample()), ImageExportStyle(), 1,
        [&](const QImage &, int, int) {
            ++drawn;
            // Cancels from inside the callback for the first page and still returns true, so the
            // stop has to come from the progress object and not from the callback's answer. The
            // sample has more pages to draw, which makes a count of 1 meaningful.
            progress->cancel();
            return true;
        },
        progress.get());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(drawn, 1);
}
