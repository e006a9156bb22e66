#pragma once

#include "styles/TemplateAlignment.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// How tables look in an export template. Cell padding in points, spacing after a
// table in lines; empty fonts and an absent size mean the body's.
class TemplateTableStyle {
public:
    enum class Kind { bordered, grid, minimal };

    TemplateTableStyle(); // the standard table look
    // Clamps cellPadding and afterSpacing to at least 0 (NaN gives 0) and a present
    // fontSize to 6...72.
    TemplateTableStyle(Kind kind, double cellPadding, TemplateAlignment textAlignment, double afterSpacing,
        bool autoHeader, TemplateAlignment headerAlignment, const QString &chineseFont, const QString &westernFont,
        std::optional<qint64> fontSize = std::nullopt);

    Kind kind;
    double cellPadding;
    TemplateAlignment textAlignment;
    double afterSpacing;
    bool autoHeader; // each table gets a generated caption (Word output)
    TemplateAlignment headerAlignment;
    QString chineseFont;
    QString westernFont;
    std::optional<qint64> fontSize;

    bool operator==(const TemplateTableStyle &) const = default;

    std::optional<QJsonObject> toJson() const;
    static std::optional<TemplateTableStyle> fromJson(const QJsonValue &value, QString *error = nullptr);
};

template <>
struct EnumCases<TemplateTableStyle::Kind> {
    static constexpr EnumCase<TemplateTableStyle::Kind> cases[] = {
        {TemplateTableStyle::Kind::bordered, "bordered"},
        {TemplateTableStyle::Kind::grid, "grid"},
        {TemplateTableStyle::Kind::minimal, "minimal"},
    };
};
