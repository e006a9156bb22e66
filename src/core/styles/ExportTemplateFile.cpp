/*
 * Converts a named template to and from a JSON object, leaving the style's own fields to
 * ExportTemplateStyle and failing as a whole when the style does.
 */
#include "styles/ExportTemplateFile.h"

#include "support/JsonFields.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

ExportTemplateFile::ExportTemplateFile()
    : isDefault(false)
{
}

ExportTemplateFile::ExportTemplateFile(const QUuid &id, const QString &name, bool isDefault,
    const ExportTemplateStyle &style, std::optional<QString> sourceDocument)
    : id(id)
    , name(name)
    , isDefault(isDefault)
    , style(style)
    , sourceDocument(std::move(sourceDocument))
{
}

std::optional<QJsonObject> ExportTemplateFile::toJson() const
{
    // Converted first because it is the one part that can fail; no half-filled object is ever
    // returned.
    const std::optional<QJsonObject> styleJson = style.toJson();
    if (!styleJson)
        return std::nullopt;
    QJsonObject object {
        {QStringLiteral("id"), UuidText::toString(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("isDefault"), isDefault},
        {QStringLiteral("style"), *styleJson},
    };
    // Without a source document the key is left out, not written as null.
    if (sourceDocument)
        object.insert(QStringLiteral("sourceDocument"), *sourceDocument);
    return object;
}

std::optional<ExportTemplateFile> ExportTemplateFile::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    const QUuid id = fields.uuid("id"_L1);
    const QString name = fields.string("name"_L1);
    const bool isDefault = fields.boolean("isDefault"_L1);
    const auto style = fields.record<ExportTemplateStyle>("style"_L1);
    std::optional<QString> sourceDocument = fields.optionalString("sourceDocument"_L1);
    // Every field is read before this single check, and the style is dereferenced only after it
    // has passed.
    if (!fields.finish(error))
        return std::nullopt;
    return ExportTemplateFile(id, name, isDefault, *style, std::move(sourceDocument));
}
