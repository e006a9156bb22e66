/*
 * Turns untrusted image bytes into a decoded picture or a PNG, running the cheap checks first:
 * byte length, then the size in the header, then the pixels themselves. The header checks and the
 * decoder read through the same in-memory reader, and normalizing chains decoding and encoding.
 * Nothing is kept between calls.
 */
#include "platform/ImageSafety.h"

#include "support/SecureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {
// The decoder's allocation guard, raised to what the pixel limit allows at the widest
// pixel format a decoder may pick (16 bits for each of four channels).
constexpr int allocationLimitMiB = int((ImageSafety::maximumPixels * 8 + (1 << 20) - 1) >> 20);
} // namespace

// Sizes below 1 are refused first, which also keeps the division from dividing by zero. 8000 x
// 5000 passes, as 40,000,000 / 5000 is 8000; 8001 x 5000 does not.
bool ImageSafety::isWithinPixelLimit(QSize size)
{
    if (size.width() < 1 || size.height() < 1)
        return false;
    return qint64(size.width()) <= maximumPixels / qint64(size.height());
}

namespace {
// A reader over bytes in memory, with the size its header announces.
struct MemoryImageReader {
    explicit MemoryImageReader(const QByteArray &data)
        : bytes(data) // shares the bytes; QBuffer needs a non-const array
        , buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
    std::optional<QSize> allowedSize()
    {
        const QSize size = reader.size();
        if (!size.isValid() || !ImageSafety::isWithinPixelLimit(size))
            return std::nullopt;
        return size;
    }
    // The order matters: the buffer points at the bytes and the reader at the buffer, so
    // destruction in reverse order never leaves either pointing at something gone.
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
};
} // namespace

std::optional<QSize> ImageSafety::headerSize(const QByteArray &data)
{
    return MemoryImageReader(data).allowedSize();
}

ImageSafety::Refusal ImageSafety::headerRefusal(const QByteArray &data)
{
    if (data.size() > maximumImageBytes)
        return Refusal::tooLarge;
    const QSize announced = MemoryImageReader(data).reader.size();
    // A zero width or height counts as unreadable here, before the pixel limit could report it as
    // too large.
    if (!announced.isValid() || announced.isEmpty())
        return Refusal::unreadable;
    return isWithinPixelLimit(announced) ? Refusal::none : Refusal::tooLarge;
}

std::optional<QImage> ImageSafety::decode(const QByteArray &data, Refusal *why)
{
    const auto refuse = [why](Refusal refusal) -> std::optional<QImage> {
        if (why)
            *why = refusal;
        return std::nullopt;
    };
    if (why)
        *why = Refusal::none;
    if (data.isEmpty())
        return refuse(Refusal::unreadable);
    if (data.size() > maximumImageBytes)
        return refuse(Refusal::tooLarge);
    MemoryImageReader memory(data);
    const QSize announced = memory.reader.size();
    if (!announced.isValid())
        return refuse(Refusal::unreadable);
    if (!isWithinPixelLimit(announced))
        return refuse(Refusal::tooLarge);
    QImageReader &reader = memory.reader;
    // 40,000,000 pixels of 8 bytes round up to 306 MiB, so the reader's own guard does not refuse
    // a picture within the pixel limit.
    reader.setAllocationLimit(std::max(reader.allocationLimit(), allocationLimitMiB));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return refuse(Refusal::unreadable);
    // The decoded size is checked too, since the limit so far rested on what the header announced.
    if (!isWithinPixelLimit(image.size()))
        return refuse(Refusal::tooLarge);
    return image;
}

std::optional<QByteArray> ImageSafety::encodePNG(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The length is known only after encoding: a small compressed picture can grow past the limit
    // as PNG.
    if (image.isNull() || !writer.write(image) || png.isEmpty() || png.size() > maximumImageBytes)
        return std::nullopt;
    return png;
}

std::optional<QByteArray> ImageSafety::normalizedPNG(const QByteArray &data)
{
    const std::optional<QImage> image = decode(data);
    return image ? encodePNG(*image) : std::nullopt;
}

std::optional<QByteArray> ImageSafety::readImageFile(const QString &path)
{
    QByteArray bytes;
    if (!SecureFile::readRegularFile(path, maximumImageBytes, &bytes))
        return std::nullopt;
    return bytes;
}
