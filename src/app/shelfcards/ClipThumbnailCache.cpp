/*
 * Decodes pictures to the size of a box on a background thread and keeps the results by clip, box
 * and fit. A request passes through three stores: kept pictures, remembered failures and decodings
 * under way; a key found in none of them starts a decoding. Its completion moves the key from
 * pending to one of the other two and then emits ready(), after which asking again finds the
 * outcome.
 */
#include "shelfcards/ClipThumbnailCache.h"

#include "clips/ClipItem.h"
#include "platform/ImageSafety.h"
#include "support/BackgroundWork.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// About 64 MiB of decoded pictures.
constexpr int cacheCost = 64 * 1024;

// Cost in KiB, at least 1 so that tiny pictures count too. A picture of 162 by 90 at 4 bytes a
// pixel has 58,320 bytes and costs 56.
int costOf(const QImage &image)
{
    return std::max(1, int(image.sizeInBytes() / 1024));
}
} // namespace

ClipThumbnailCache::ClipThumbnailCache(QObject *parent)
    : QObject(parent)
    , m_images(cacheCost)
{
}

ClipThumbnailCache::~ClipThumbnailCache() = default;

ClipThumbnailCache &ClipThumbnailCache::shared()
{
    // The application object becomes the parent and deletes the cache, so it must exist before the
    // first call.
    static ClipThumbnailCache *cache = new ClipThumbnailCache(qApp);
    return *cache;
}

std::optional<QImage> ClipThumbnailCache::decode(const QByteArray &data, const QSize &box, Fit fit,
                                                 ImageSafety::Refusal *why)
{
    const auto refuse = [why](ImageSafety::Refusal refusal) -> std::optional<QImage> {
        if (why)
            *why = refusal;
        return std::nullopt;
    };
    if (why)
        *why = ImageSafety::Refusal::none;
    if (box.isEmpty())
        return std::nullopt;
    // The header's size is checked before a single pixel is decoded.
    const std::optional<QSize> size = ImageSafety::headerSize(data);
    if (!size || size->isEmpty())
        return refuse(size ? ImageSafety::Refusal::unreadable : ImageSafety::headerRefusal(data));
    // 4000 by 3000 in a box of 162 by 90 becomes 120 by 90 inside, or 162 by 121 to fill, of which
    // the crop below keeps the middle 90 rows from row 15.
    const QSize scaled = size->scaled(box, fit == Fit::inside ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // The reader takes its limit in megabytes, so the pixel ceiling is turned into bytes at 8 a
    // pixel and then divided.
    reader.setAllocationLimit(int(ImageSafety::maximumPixels * 8 / (1024 * 1024)));
    // Never enlarge a small picture beyond its own size.
    if (scaled.width() < size->width())
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return refuse(ImageSafety::Refusal::unreadable);
    if (fit == Fit::fill && (image.width() > box.width() || image.height() > box.height())) {
        // The minimums cover a picture smaller than the box in one direction: 300 by 50 filling
        // 162 by 90 is not enlarged and gives 162 by 50, cut from x 69.
        const QRect middle((image.width() - std::min(image.width(), box.width())) / 2,
                           (image.height() - std::min(image.height(), box.height())) / 2,
                           std::min(image.width(), box.width()), std::min(image.height(), box.height()));
        image = image.copy(middle);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QImage> ClipThumbnailCache::thumbnail(const ClipItem &item, const QSize &box, Fit fit)
{
    if (!item.image() || item.image()->isEmpty() || box.isEmpty())
        return std::nullopt;
    const Key key{item.id, box, fit};
    if (const QImage *image = m_images.object(key))
        return *image;
    if (m_failed.contains(key) || m_pending.contains(key))
        return std::nullopt;
    // Marked before the work starts, so that repaints in the meantime do not start it again.
    m_pending.insert(key);
    const QByteArray data = *item.image();
    struct Decoded {
        std::optional<QImage> image;
        ImageSafety::Refusal refusal = ImageSafety::Refusal::none;
    };
    inBackground<Decoded>(
        this,
        [data, box, fit] {
            Decoded decoded;
            decoded.image = decode(data, box, fit, &decoded.refusal);
            return decoded;
        },
        [this, key](const Decoded &decoded) {
            m_pending.remove(key);
            if (decoded.image)
                m_images.insert(key, new QImage(*decoded.image), costOf(*decoded.image));
            else
                m_failed.insert(key, decoded.refusal == ImageSafety::Refusal::none ? ImageSafety::Refusal::unreadable
                                                                                    : decoded.refusal);
            // Sent once the result is stored, so a view that asks again on this signal finds it.
            // Failures send it too, which lets their notice appear.
            Q_EMIT ready(key.id);
        });
    return std::nullopt;
}

ImageSafety::Refusal ClipThumbnailCache::refusal(const ClipItem &item, const QSize &box, Fit fit) const
{
    if (item.kind != ClipItem::Kind::image)
        return ImageSafety::Refusal::none;
    // A picture clip without bytes is no picture either.
    if (!item.image() || item.image()->isEmpty())
        return ImageSafety::Refusal::unreadable;
    // The box and fit must be those given to thumbnail(), as both are part of the key.
    return m_failed.value(Key{item.id, box, fit}, ImageSafety::Refusal::none);
}
