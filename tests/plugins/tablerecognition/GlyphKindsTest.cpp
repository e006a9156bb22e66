// Characters drawn alike: the same digit of one font and size leaves the same ink, and
// the digits readers confuse (0 and 6 or 8, 3 and 8, 1 and 7) do not.
#include "GlyphKinds.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

// `digit` drawn in DejaVu Sans Mono at `pixels`, `x` pixels in, as ink cut to its box.
GlyphKinds::Glyph drawnDigit(QChar digit, int pixels, int x)
{
    QImage image(pixels * 3, pixels * 2, QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(pixels);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(x, pixels * 3 / 2, QString(digit));
    }
    cv::Mat grey(image.height(), image.width(), CV_8U);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(grey.ptr(y), image.constScanLine(y), size_t(image.width()));
    const cv::Mat ink = grey < 128;
    std::vector<cv::Point> points;
    cv::findNonZero(ink, points);
    return GlyphKinds::glyphOf(ink(cv::boundingRect(points)).clone());
}

} // namespace

TEST(GlyphKinds, TellsTheSameDigitFromTheDigitsReadersConfuse)
{
    for (const int pixels : {11, 14, 28}) {
        SCOPED_TRACE(pixels);
        for (const QChar digit : QStringLiteral("0136789"))
            EXPECT_TRUE(GlyphKinds::alike(drawnDigit(digit, pixels, 3), drawnDigit(digit, pixels, 9))) << digit.toLatin1();
        for (const auto &[a, b] : {std::pair{u'0', u'6'}, {u'0', u'8'}, {u'0', u'9'}, {u'3', u'8'}, {u'1', u'7'}, {u'6', u'8'}})
            EXPECT_FALSE(GlyphKinds::alike(drawnDigit(a, pixels, 3), drawnDigit(b, pixels, 3))) << char(a) << char(b);
    }
    // A box a pixel wider with a pixel more of ink is the same character; a blob more is not.
    GlyphKinds::Glyph zero = drawnDigit(u'0', 14, 3);
    cv::Mat wider;
    cv::copyMakeBorder(zero.ink * 255, wider, 0, 0, 0, 1, cv::BORDER_CONSTANT, 0);
    wider.at<uchar>(wider.rows / 2, wider.cols - 1) = 255;
    EXPECT_TRUE(GlyphKinds::alike(zero, GlyphKinds::glyphOf(wider)));
    cv::rectangle(wider, cv::Rect(wider.cols / 2 - 1, wider.rows / 2 - 1, 3, 3), 255, cv::FILLED);
    EXPECT_FALSE(GlyphKinds::alike(zero, GlyphKinds::glyphOf(wider)));
}

TEST(GlyphKinds, SaysWhatMostOfAKindReadWhereTheyReadItSurely)
{
    GlyphKinds kinds;
    const GlyphKinds::Glyph zero = drawnDigit(u'0', 14, 3);
    const int k = kinds.kindOf(zero, true);
    ASSERT_EQ(kinds.kindOf(drawnDigit(u'0', 14, 8), false), k);
    EXPECT_EQ(kinds.kindOf(drawnDigit(u'8', 14, 3), false), -1);
    kinds.count(k, u'0');
    kinds.count(k, u'6');
    // One reading each: neither is sure, leaving either out.
    EXPECT_FALSE(kinds[k].sure(QChar(u'6')));
    EXPECT_FALSE(kinds[k].sure(QChar(u'0')));
    kinds.count(k, u'0');
    kinds.count(k, u'0');
    // Three to one: the 6 is the 0 its like read. A 0's own reading left out, two of the
    // three others are not three in four.
    EXPECT_EQ(kinds[k].sure(QChar(u'6')), QChar(u'0'));
    EXPECT_EQ(kinds[k].sure(), QChar(u'0'));
    EXPECT_FALSE(kinds[k].sure(QChar(u'0')));
}
