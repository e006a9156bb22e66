/*
 * Reads a picture file and returns either its bytes or a message saying why not. The checks go
 * from cheap to costly (kind of file, size, reading, format, full decoding), and the first to fail
 * returns with the bytes unset.
 */
#include "exporttemplates/BackgroundPicture.h"

#include "platform/ImageSafety.h"
#include "settings/Localization.h"
#include "support/SecureFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

BackgroundPicture::Result BackgroundPicture::read(const QString &path)
{
    Result result;
    const QFileInfo info(path);
    result.name = info.fileName();
    // Said before reading, in our words: the reader's own refusals are terse.
    if (info.exists() && !info.isFile()) {
        result.error = Localization::format("%@ 不是可用的图片：请选择 PNG、JPEG、GIF 或 WebP 图片。", result.name);
        return result;
    }
    // A missing file has size 0 and passes here; the read below then reports it.
    if (info.size() > maximumBytes) {
        result.error = Localization::format("背景图片不能超过 %@ MB，请选择较小的图片。", maximumBytes / (1024 * 1024));
        return result;
    }
    QByteArray bytes;
    QString error;
    if (!SecureFile::readRegularFile(path, maximumBytes, &bytes, &error)) {
        result.error = Localization::substitute(Localization::text("无法读取图片 %@：%@"), {result.name, error});
        return result;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is told from the content, so a file's extension does not matter.
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    const bool shown = format == "png" || format == "jpeg" || format == "jpg" || format == "gif" || format == "webp";
    if (!shown || !ImageSafety::decode(bytes)) {
        result.error = Localization::format("%@ 不是可用的图片：请选择 PNG、JPEG、GIF 或 WebP 图片。", result.name);
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}
