#include "shelfcards/ClipThumbnailCache.h"

#include "clips/ClipItem.h"
#include "platform/ImageSafety.h"
#include "support/BackgroundWork.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// About 64 MiB of decoded pictures.
constexpr int cacheCost = 64 * 1024;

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
    static ClipThumbnailCache *cache = new ClipThumbnailCache(qApp);
    return *cache;
}

std::optional<QImage> ClipThumbnailCache::decode(const QByteArray &data, const QSize &box, Fit fit)
{
    // The header's size is checked before a single pixel is decoded.
    const std::optional<QSize> size = ImageSafety::headerSize(data);
    if (!size || size->isEmpty() || box.isEmpty())
        return std::nullopt;
    const QSize scaled = size->scaled(box, fit == Fit::inside ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(ImageSafety::maximumPixels * 8 / (1024 * 1024)));
    // Never enlarge a small picture beyond its own size.
    if (scaled.width() < size->width())
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (fit == Fit::fill && (image.width() > box.width() || image.height() > box.height())) {
        const QRect middle((image.width() - std::min(image.width(), box.width())) / 2,
                           (image.height() - std::min(image.height(), box.height())) / 2,
                           std::min(image.width(), box.width()), std::min(image.height(), box.height()));
        image = image.copy(middle);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QImage> ClipThumbnailCache::thumbnail(const ClipItem &item, const QSize &box, Fit fit)
{
    if (!item.image || item.image->isEmpty() || box.isEmpty())
        return std::nullopt;
    const Key key{item.id, box, fit};
    if (const QImage *image = m_images.object(key))
        return *image;
    if (m_failed.contains(key) || m_pending.contains(key))
        return std::nullopt;
    m_pending.insert(key);
    const QByteArray data = *item.image;
    inBackground<std::optional<QImage>>(
        this, [data, box, fit] { return decode(data, box, fit); },
        [this, key](const std::optional<QImage> &image) {
            m_pending.remove(key);
            if (image)
                m_images.insert(key, new QImage(*image), costOf(*image));
            else
                m_failed.insert(key);
            Q_EMIT ready(key.id);
        });
    return std::nullopt;
}
