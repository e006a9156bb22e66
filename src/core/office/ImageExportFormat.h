#pragma once

#include "support/EnumCases.h"

#include <QString>
#include <QStringList>

// The file formats of page images. The raw values are what the preference
// "imageExportFormat" holds.
enum class ImageExportFormat { png, jpeg, webp };

template <>
struct EnumCases<ImageExportFormat> {
    static constexpr EnumCase<ImageExportFormat> cases[] = {
        {ImageExportFormat::png, "png"},
        {ImageExportFormat::jpeg, "jpeg"},
        {ImageExportFormat::webp, "webp"},
    };
};

// The extension written when the user's name has none of the format's (no dot).
QString fileExtension(ImageExportFormat format);
// Every extension that names the format, lower case: "jpeg", "jpg", "jpe" for JPEG.
QStringList fileExtensions(ImageExportFormat format);
// The name of the kind of file in pickers and dialogs: "PNG", "JPEG", "WebP".
QString fileKindName(ImageExportFormat format);
