#pragma once

#include "settings/EnumTitles.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The page background of an export template.
class PageBackground {
public:
    enum class Kind { none, solid, image };

    static constexpr QLatin1StringView colorFallback {"FFFFFF"};

    PageBackground(); // no background, white fill colour, no picture
    PageBackground(Kind kind, const QString &colorHex, std::optional<QByteArray> imageData = std::nullopt,
        std::optional<QString> imageName = std::nullopt);

    // The colour normalisation with this record's fallback ("FFFFFF").
    static QString normalize(const QString &text);

    Kind kind;
    QString colorHex;
    std::optional<QByteArray> imageData; // bytes of the picture file
    std::optional<QString> imageName;    // its file name, for display

    bool operator==(const PageBackground &) const = default;

    QJsonObject toJson() const;
    static std::optional<PageBackground> fromJson(const QJsonValue &value, QString *error = nullptr);
};

template <>
struct EnumCases<PageBackground::Kind> {
    static constexpr EnumCase<PageBackground::Kind> cases[] = {
        {PageBackground::Kind::none, "none"},
        {PageBackground::Kind::solid, "solid"},
        {PageBackground::Kind::image, "image"},
    };
};
