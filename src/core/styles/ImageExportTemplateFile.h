#pragma once

#include "styles/ImageExportStyle.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A named image style the user keeps, identified by its id.
class ImageExportTemplateFile {
public:
    ImageExportTemplateFile() = default; // a null id, no name, the first built-in style
    ImageExportTemplateFile(const QUuid &id, const QString &name, const ImageExportStyle &style);

    QUuid id;
    QString name;
    ImageExportStyle style;

    bool operator==(const ImageExportTemplateFile &) const = default;

    // {"id": upper-case UUID text, "name", "style"}.
    QJsonObject toJson() const;
    // Needs all three keys; the style is clamped as the constructor clamps it.
    static std::optional<ImageExportTemplateFile> fromJson(const QJsonValue &value, QString *error = nullptr);
};
