#pragma once

#include "platform/ImageSafety.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QUuid>

#include <optional>

class ClipItem;

// Pictures of image clips at the size a card or row shows them, decoded once off the
// main thread and kept by clip id and size (a clip's picture never changes under its
// id). Asking for a picture that is not ready starts its decoding and answers nothing;
// `ready` follows when it is there, and views repaint.
//
// Main thread only; the decoding runs on Qt Concurrent's pool.
class ClipThumbnailCache final : public QObject {
    Q_OBJECT
public:
    enum class Fit {
        inside, // the whole picture, aspect kept, within the box
        fill,   // the box filled, aspect kept, the overflow cut off
    };

    explicit ClipThumbnailCache(QObject *parent = nullptr);
    ~ClipThumbnailCache() override;

    // The shared cache of the shelf's views.
    static ClipThumbnailCache &shared();

    // The picture of an image clip for a box of `box` device pixels; nothing while it is
    // being decoded, for clips without a picture and for data that does not decode (asked
    // once: a failure is remembered).
    std::optional<QImage> thumbnail(const ClipItem &item, const QSize &box, Fit fit);
    // Why the picture for the box could not be decoded: none while it decodes or once
    // it has been.
    ImageSafety::Refusal refusal(const ClipItem &item, const QSize &box, Fit fit) const;
    // Decodes on the calling thread (tests, drag images); `why` says why nothing came.
    static std::optional<QImage> decode(const QByteArray &data, const QSize &box, Fit fit,
                                        ImageSafety::Refusal *why = nullptr);

    // Decodings under way, and pictures kept.
    int pending() const { return int(m_pending.size()); }
    int size() const { return int(m_images.count()); }
    // Forgets every picture and failure (the shelf a while after it went, benchmarks
    // that start cold); decodings under way still arrive.
    void clear()
    {
        m_images.clear();
        m_failed.clear();
    }

Q_SIGNALS:
    void ready(const QUuid &id);

private:
    struct Key {
        QUuid id;
        QSize box;
        Fit fit;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.id, key.box.width(), key.box.height(), int(key.fit)); }

    QCache<Key, QImage> m_images;
    QHash<Key, ImageSafety::Refusal> m_failed;
    QSet<Key> m_pending;
};
