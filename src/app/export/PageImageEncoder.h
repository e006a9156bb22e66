#pragma once

#include "office/ImageExportFormat.h"

#include <QByteArray>
#include <QImage>

#include <optional>

// The bytes of a page image as a PNG, JPEG (quality 92) or WebP (quality 92) file,
// through Qt's image writers (WebP through the plugin of qt6-image-formats-plugins).
// Thread-safe.
class PageImageEncoder {
public:
    static constexpr int quality = 92;

    // None when the format's writer is missing or fails.
    static std::optional<QByteArray> encode(const QImage &image, ImageExportFormat format);
    // "无法编码图片数据" in the interface language.
    static QString encodingError();
};
