#include "styles/PageBackground.h"

#include "styles/ColorHex.h"
#include "support/JsonFields.h"

using namespace Qt::StringLiterals;

PageBackground::PageBackground()
    : PageBackground(Kind::none, colorFallback)
{
}

PageBackground::PageBackground(Kind kind, const QString &colorHex, std::optional<QByteArray> imageData,
    std::optional<QString> imageName)
    : kind(kind)
    , colorHex(normalize(colorHex))
    , imageData(std::move(imageData))
    , imageName(std::move(imageName))
{
}

QString PageBackground::normalize(const QString &text)
{
    return ColorHex::normalize(text, colorFallback);
}

QJsonObject PageBackground::toJson() const
{
    QJsonObject object {
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("colorHex"), colorHex},
    };
    // Base64 is ASCII: handed over as Latin-1 it is stored as it is, where a QString was
    // widened to UTF-16 and narrowed back, which for a picture of a few megabytes cost
    // more than the encoding (and a start compares each template's JSON with its file).
    if (imageData)
        object.insert(QStringLiteral("imageData"), QJsonValue(QLatin1StringView(imageData->toBase64())));
    if (imageName)
        object.insert(QStringLiteral("imageName"), *imageName);
    return object;
}

std::optional<PageBackground> PageBackground::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const PageBackground standard;
    const Kind kind = fields.enumeration<Kind>("kind"_L1);
    const QString color = fields.string("colorHex"_L1, standard.colorHex);
    std::optional<QByteArray> imageData = fields.optionalData("imageData"_L1);
    std::optional<QString> imageName = fields.optionalString("imageName"_L1);
    if (!fields.finish(error))
        return std::nullopt;
    return PageBackground(kind, color, std::move(imageData), std::move(imageName));
}
