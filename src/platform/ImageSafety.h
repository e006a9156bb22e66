#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Decoding of images that come from other programs (the clipboard, copied files) within
// fixed limits: the size is taken from the header before any pixel is decoded, so that
// a small file that claims a huge picture never costs the memory to decode it.
class ImageSafety {
public:
    // Largest image data read from the clipboard or a file, and largest PNG kept.
    static constexpr qint64 maximumImageBytes = 20 * 1024 * 1024;
    // At most this many pixels: width <= maximumPixels / height (integer division).
    static constexpr qint64 maximumPixels = 40'000'000;

    static bool isWithinPixelLimit(QSize size);
    // The size the header announces; nothing when the format is unknown, the header
    // gives no size, or the size is beyond the limit.
    static std::optional<QSize> headerSize(const QByteArray &data);
    // Why decode() gave nothing: the bytes are no picture it can read, or one larger
    // than the limits (found before any pixel is decoded).
    enum class Refusal { none, unreadable, tooLarge };
    // What the header alone says of the data: none when headerSize() gives a size.
    static Refusal headerRefusal(const QByteArray &data);

    // The decoded image, or nothing when the data is too long, the header is missing or
    // beyond the limit, or decoding fails; `why` says which.
    static std::optional<QImage> decode(const QByteArray &data, Refusal *why = nullptr);
    // A decoded image encoded as PNG, at most maximumImageBytes long.
    static std::optional<QByteArray> encodePNG(const QImage &image);
    // Any supported image re-encoded as PNG, at most maximumImageBytes long.
    static std::optional<QByteArray> normalizedPNG(const QByteArray &data);
    // The bytes of an image file named by a file reference: only a regular file of at
    // most maximumImageBytes is read (no FIFOs, devices or folders).
    static std::optional<QByteArray> readImageFile(const QString &path);
};
