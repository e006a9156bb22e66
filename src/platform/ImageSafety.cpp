#include "ImageSafety.h"

#include "SecureFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {
// The decoder's allocation guard, raised to what the pixel limit allows at the widest
// pixel format a decoder may pick (16 bits for each of four channels).
constexpr int allocationLimitMiB = int((ImageSafety::maximumPixels * 8 + (1 << 20) - 1) >> 20);
} // namespace

bool ImageSafety::isWithinPixelLimit(QSize size)
{
    if (size.width() < 1 || size.height() < 1)
        return false;
    return qint64(size.width()) <= maximumPixels / qint64(size.height());
}

std::optional<QSize> ImageSafety::headerSize(const QByteArray &data)
{
    QByteArray copy = data; // shares the bytes; QBuffer needs a non-const array
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || !isWithinPixelLimit(size))
        return std::nullopt;
    return size;
}

std::optional<QImage> ImageSafety::decode(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > maximumImageBytes)
        return std::nullopt;
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize announced = reader.size();
    if (!announced.isValid() || !isWithinPixelLimit(announced))
        return std::nullopt;
    reader.setAllocationLimit(std::max(reader.allocationLimit(), allocationLimitMiB));
    QImage image;
    if (!reader.read(&image) || image.isNull() || !isWithinPixelLimit(image.size()))
        return std::nullopt;
    return image;
}

std::optional<QByteArray> ImageSafety::normalizedPNG(const QByteArray &data)
{
    const std::optional<QImage> image = decode(data);
    if (!image)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(*image) || png.isEmpty() || png.size() > maximumImageBytes)
        return std::nullopt;
    return png;
}

std::optional<QByteArray> ImageSafety::readImageFile(const QString &path)
{
    QByteArray bytes;
    if (!SecureFile::readRegularFile(path, maximumImageBytes, &bytes))
        return std::nullopt;
    return bytes;
}
