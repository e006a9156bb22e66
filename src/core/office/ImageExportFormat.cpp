/*
 * Gives each page image format its extensions and its display name; the extension to write is the
 * enum's raw value, so changing that value would alter file names as well as the stored
 * preference.
 */
#include "office/ImageExportFormat.h"

QString fileExtension(ImageExportFormat format)
{
    return rawValue(format);
}

QStringList fileExtensions(ImageExportFormat format)
{
    switch (format) {
    case ImageExportFormat::png: return {QStringLiteral("png")};
    case ImageExportFormat::jpeg: return {QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("jpe")};
    case ImageExportFormat::webp: return {QStringLiteral("webp")};
    }
    return {};
}

QString fileKindName(ImageExportFormat format)
{
    switch (format) {
    case ImageExportFormat::png: return QStringLiteral("PNG");
    case ImageExportFormat::jpeg: return QStringLiteral("JPEG");
    case ImageExportFormat::webp: return QStringLiteral("WebP");
    }
    return {};
}
