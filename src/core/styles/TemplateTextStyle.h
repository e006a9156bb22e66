#pragma once

#include "styles/TemplateAlignment.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The look of one kind of paragraph (title, body or a heading level). Sizes in
// points, line spacing as a multiple, first-line indent in multiples of the font
// size, spacing before and after in points.
class TemplateTextStyle {
public:
    static constexpr QLatin1StringView colorFallback {"20262E"};

    TemplateTextStyle(); // the standard body style
    // Clamps size to 6...72, lineSpacing to at least 0.5 and the indent and spacings
    // to at least 0 (a NaN takes the lower bound) and normalises the colour.
    TemplateTextStyle(const QString &chineseFont, const QString &westernFont, qint64 size, const QString &colorHex,
        bool bold, TemplateAlignment alignment, double lineSpacing, double firstLineIndent, double beforeSpacing,
        double afterSpacing, bool plainTextNumbering, bool orderedListUsesPeriod);

    QString chineseFont;
    QString westernFont;
    qint64 size;
    QString colorHex;
    bool bold;
    TemplateAlignment alignment;
    double lineSpacing;
    double firstLineIndent;
    double beforeSpacing;
    double afterSpacing;
    bool plainTextNumbering;    // list numbers written as plain text (Word output)
    bool orderedListUsesPeriod; // ordered-list numbers as 1、2、3、 (Word output)

    bool operator==(const TemplateTextStyle &) const = default;

    // Sizes of template text and page numbers: 6...72 points.
    static qint64 clampedFontSize(qint64 size);
    // At least 0.5; NaN gives 0.5.
    static double clampedLineSpacing(double value);
    // At least 0; NaN gives 0.
    static double clampedNonNegative(double value);

    // Absent when a float is not finite.
    std::optional<QJsonObject> toJson() const;
    // Decoded values pass through the constructor, so a hand-edited size of 200 loads as 72.
    static std::optional<TemplateTextStyle> fromJson(const QJsonValue &value, QString *error = nullptr);
};
