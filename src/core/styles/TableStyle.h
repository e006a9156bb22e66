#pragma once

#include "settings/EnumTitles.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The table look that Word, workbook and pasteboard table output share. Export
// templates carry the same six settings under their own names.
class TableStyle {
public:
    // Border thickness; the HTML width in pixels is widthPixels().
    enum class Weight { thin, medium, thick };

    static constexpr QLatin1StringView colorFallback {"404040"};

    // Bordered, thin, "404040", bold and shaded header, no prose borders: the
    // settings a fresh installation starts with.
    TableStyle();
    // Normalises colorHex (fallback "404040"); the other fields are kept as given.
    TableStyle(bool borders, Weight weight, const QString &colorHex, bool headerBold, bool headerShading,
        bool proseBorders);

    bool borders;
    Weight weight;
    QString colorHex;
    bool headerBold;
    bool headerShading;
    bool proseBorders;

    bool operator==(const TableStyle &) const = default;

    static int widthPixels(Weight weight);
    // Word border size in eighths of a point.
    static int wordBorderSize(Weight weight);

    QJsonObject toJson() const;
    // Compact JSON with the keys in a fixed order, so that equal styles give
    // byte-identical text (result caches digest it).
    QByteArray jsonText() const;
    // Reads the six keys (all required). Colours pass through the constructor, so a
    // hand-edited "#abc" or "red" never reaches a writer as it stands.
    static std::optional<TableStyle> fromJson(const QJsonValue &value, QString *error = nullptr);
};

template <>
struct EnumCases<TableStyle::Weight> {
    static constexpr EnumCase<TableStyle::Weight> cases[] = {
        {TableStyle::Weight::thin, "thin"},
        {TableStyle::Weight::medium, "medium"},
        {TableStyle::Weight::thick, "thick"},
    };
};
