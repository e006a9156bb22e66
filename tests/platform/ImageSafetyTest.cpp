/*
 * Checks that image data is measured before it is decoded, by its byte length and by the size its
 * header announces, and that data which cannot be decoded is refused as well. The tests feed bare
 * headers, cut or padded encodings and unusual file paths, and expect the decoding and reading
 * calls to return an empty optional for them. A picture that passes is sent through PNG and back
 * and compared with the original.
 */
#include "platform/ImageSafety.h"
#include "TestEnvironment.h"
#include "PlatformTestSupport.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(ImageSafety, PixelLimitByIntegerDivision)
{
    struct Case { int width; int height; bool allowed; };
    // The near-square pair probes the rounding: 40,000,000 / 6325 is 6324 in whole numbers, so
    // 6324 x 6325 (39,999,300 pixels) fits and 6325 x 6325 (40,005,625) does not. A zero on either
    // side is refused.
    const Case cases[] = {
        {4000, 10000, true},  // exactly 40,000,000 pixels
        {5000, 9000, false},  // 45,000,000
        {40000000, 1, true},  {40000001, 1, false},
        {6324, 6325, true},   {6325, 6325, false},
        {0, 10, false},       {10, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageSafety::isWithinPixelLimit(QSize(c.width, c.height)), c.allowed) << c.width << "x" << c.height;
}

TEST(ImageSafety, HugeAnnouncedSizeIsRefusedBeforeDecoding)
{
    EXPECT_EQ(ImageSafety::headerSize(pngHeaderOnly(4000, 10000)), QSize(4000, 10000));
    EXPECT_FALSE(ImageSafety::headerSize(pngHeaderOnly(5000, 9000)).has_value());
    // A few bytes claiming a picture of 1.6 billion pixels: refused at once.
    QElapsedTimer timer;
    // One clock spans both calls below. Decoding 40000 x 40000 pixels at four bytes each would
    // take 6.4 GB, so an answer within a second shows that the header alone decided.
    timer.start();
    EXPECT_FALSE(ImageSafety::decode(pngHeaderOnly(40000, 40000)).has_value());
    EXPECT_FALSE(ImageSafety::normalizedPNG(pngHeaderOnly(40000, 40000)).has_value());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(ImageSafety::decode(QByteArrayLiteral("not an image")).has_value());
    EXPECT_FALSE(ImageSafety::decode(QByteArray()).has_value());
}

TEST(ImageSafety, SaysWhetherAPictureWasUnreadableOrTooLarge)
{
    using Refusal = ImageSafety::Refusal;
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray truncated = encodedImage(QImage(200, 200, QImage::Format_RGB32), "png");
    // Cutting from the end leaves the header announcing an acceptable 200 x 200, so the failure
    // only shows once the pixels are read.
    truncated.chop(truncated.size() / 2);
    // The last row is no image either, yet must report tooLarge: the byte limit has to be judged
    // before the content.
    const struct Case {
        const char *what;
        QByteArray data;
        Refusal refusal;
    } cases[] = {
        {"a picture", encodedImage(small, "png"), Refusal::none},
        {"no picture at all", QByteArrayLiteral("not an image"), Refusal::unreadable},
        {"nothing", QByteArray(), Refusal::unreadable},
        {"a picture cut short", truncated, Refusal::unreadable},
        {"a header claiming 1.6 billion pixels", pngHeaderOnly(40000, 40000), Refusal::tooLarge},
        {"more bytes than any clip keeps", QByteArray(ImageSafety::maximumImageBytes + 1, 'x'), Refusal::tooLarge},
    };
    for (const Case &c : cases) {
        // Fresh for each row, so that the refusal of the row before cannot carry over.
        Refusal refusal = Refusal::none;
        const std::optional<QImage> image = ImageSafety::decode(c.data, &refusal);
        EXPECT_EQ(image.has_value(), c.refusal == Refusal::none) << c.what;
        EXPECT_EQ(int(refusal), int(c.refusal)) << c.what;
    }
}

TEST(ImageSafety, TiffAndPngBecomePngWithTheSamePixels)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    // The two coloured pixels sit in opposite corners, so a flip would show, and the
    // half-transparent one shows whether alpha survives.
    image.setPixel(2, 1, qRgba(0, 0, 255, 128));
    for (const char *format : {"tiff", "png"}) {
        const QByteArray input = encodedImage(image, format);
        ASSERT_FALSE(input.isEmpty()) << format;
        const std::optional<QByteArray> png = ImageSafety::normalizedPNG(input);
        ASSERT_TRUE(png.has_value()) << format;
        EXPECT_TRUE(png->startsWith("\x89PNG"));
        const std::optional<QImage> back = ImageSafety::decode(*png);
        ASSERT_TRUE(back.has_value());
        // QImage equality also compares the pixel format, hence the conversion first.
        EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), image) << format;
    }
    // Longer than the byte limit: not even looked at.
    QByteArray tooLong = encodedImage(image, "png");
    // The front is still a valid PNG, so only the total length can be the reason for refusing it.
    tooLong.append(QByteArray(ImageSafety::maximumImageBytes, '\0'));
    EXPECT_FALSE(ImageSafety::normalizedPNG(tooLong).has_value());
}

TEST(ImageSafety, OnlyRegularFilesWithinTheLimitAreRead)
{
    const QString folder = TestEnvironment::home() + QStringLiteral("/images");
    QDir().mkpath(folder);
    const QString small = folder + QStringLiteral("/small.png");
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngHeaderOnly(2, 2));
    file.close();
    // A bare header comes back byte for byte: reading checks the file, not whether the picture
    // decodes.
    EXPECT_EQ(ImageSafety::readImageFile(small), pngHeaderOnly(2, 2));

    const QString big = folder + QStringLiteral("/big.png");
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(bigFile.resize(ImageSafety::maximumImageBytes + 1)); // sparse
    bigFile.close();
    EXPECT_FALSE(ImageSafety::readImageFile(big).has_value());

    // A FIFO would block a reader forever; a folder is no image.
    const QString fifo = folder + QStringLiteral("/pipe.png");
    // mkfifo fails if the path already exists, so the test home must not hold a pipe from an
    // earlier run.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ImageSafety::readImageFile(fifo).has_value());
    EXPECT_FALSE(ImageSafety::readImageFile(folder).has_value());
    EXPECT_FALSE(ImageSafety::readImageFile(folder + QStringLiteral("/missing.png")).has_value());
}
