/*
 * Compresses a page image into the bytes of a file, held in memory.
 */
#include "export/PageImageEncoder.h"

#include "settings/Localization.h"

#include <QBuffer>
#include <QImageWriter>

namespace {
// Qt chooses its writer by this name, so the enum's raw values must be format names Qt knows.
QByteArray writerFormat(ImageExportFormat format)
{
    return rawValue(format).toLatin1();
}
} // namespace

std::optional<QByteArray> PageImageEncoder::encode(const QImage &image, ImageExportFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerFormat(format));
    // PNG is lossless, so the quality setting is left to the lossy formats.
    if (format != ImageExportFormat::png)
        writer.setQuality(quality);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QString PageImageEncoder::encodingError()
{
    return Localization::text("无法编码图片数据");
}
