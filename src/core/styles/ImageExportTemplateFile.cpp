/*
 * Carries a named image style to and from JSON, nesting the style's own object under one key and
 * leaving its checks to ImageExportStyle.
 */
#include "styles/ImageExportTemplateFile.h"

#include "support/JsonFields.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

ImageExportTemplateFile::ImageExportTemplateFile(const QUuid &id, const QString &name, const ImageExportStyle &style)
    : id(id)
    , name(name)
    , style(style)
{
}

QJsonObject ImageExportTemplateFile::toJson() const
{
    return QJsonObject {
        {QStringLiteral("id"), UuidText::toString(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("style"), style.toJson()},
    };
}

std::optional<ImageExportTemplateFile> ImageExportTemplateFile::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    const QUuid id = fields.uuid("id"_L1);
    const QString name = fields.string("name"_L1);
    const auto style = fields.record<ImageExportStyle>("style"_L1);
    if (!fields.finish(error))
        return std::nullopt;
    // The dereference depends on finish having returned true just above; moving it earlier could
    // read an empty optional.
    return ImageExportTemplateFile(id, name, *style);
}
