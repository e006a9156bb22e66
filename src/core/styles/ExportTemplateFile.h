#pragma once

#include "styles/ExportTemplateStyle.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A named export template, identified by its id.
class ExportTemplateFile {
public:
    ExportTemplateFile(); // a null id, no name, the standard style
    ExportTemplateFile(const QUuid &id, const QString &name, bool isDefault, const ExportTemplateStyle &style,
        std::optional<QString> sourceDocument = std::nullopt);

    QUuid id;
    QString name;
    bool isDefault;
    ExportTemplateStyle style;
    std::optional<QString> sourceDocument; // the Word file the style was imported from

    bool operator==(const ExportTemplateFile &) const = default;

    // Absent when a float of the style is not finite.
    std::optional<QJsonObject> toJson() const;
    static std::optional<ExportTemplateFile> fromJson(const QJsonValue &value, QString *error = nullptr);
};
