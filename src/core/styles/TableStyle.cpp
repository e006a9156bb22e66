/*
 * Keeps the settings of a table's look, turns the border weight into output widths, and writes the
 * style as JSON in two ways. toJson builds an object for storage that fromJson can read back,
 * while jsonText builds text whose bytes depend only on the field values. A new setting has to be
 * added to both writers, to fromJson and to the constructor.
 */
#include "styles/TableStyle.h"

#include "styles/ColorHex.h"
#include "support/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

TableStyle::TableStyle()
    : TableStyle(true, Weight::thin, colorFallback, true, true, false)
{
}

TableStyle::TableStyle(bool borders, Weight weight, const QString &colorHex, bool headerBold, bool headerShading,
    bool proseBorders)
    : borders(borders)
    , weight(weight)
    , colorHex(ColorHex::normalize(colorHex, colorFallback))
    , headerBold(headerBold)
    , headerShading(headerShading)
    , proseBorders(proseBorders)
{
}

// Thin leaves the switch and shares the final return, so a value outside the enumeration also
// gives 1.
int TableStyle::widthPixels(Weight weight)
{
    switch (weight) {
    case Weight::medium:
        return 2;
    case Weight::thick:
        return 3;
    case Weight::thin:
        break;
    }
    return 1;
}

int TableStyle::wordBorderSize(Weight weight)
{
    // One pixel of width counts as four eighths, half a point: thin gives 4 (0.5 pt), medium 8 (1
    // pt) and thick 12 (1.5 pt).
    return 4 * widthPixels(weight);
}

QJsonObject TableStyle::toJson() const
{
    return QJsonObject {
        {QStringLiteral("borders"), borders},
        {QStringLiteral("weight"), rawValue(weight)},
        {QStringLiteral("colorHex"), colorHex},
        {QStringLiteral("headerBold"), headerBold},
        {QStringLiteral("headerShading"), headerShading},
        {QStringLiteral("proseBorders"), proseBorders},
    };
}

// A field left out here would let two styles that differ only in it produce the same text, and so
// the same digest.
QByteArray TableStyle::jsonText() const
{
    // QJsonObject sorts its keys, so the fixed order is written by hand; the one
    // free-form value still goes through Qt's string escaping.
    const auto boolean = [](bool value) { return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); };
    // The colour is wrapped in an array so that the serialiser quotes and escapes it; colorHex is
    // a public field and may have been assigned without normalisation.
    QByteArray color = QJsonDocument(QJsonArray {colorHex}).toJson(QJsonDocument::Compact);
    // Drops the two brackets and keeps the quotes: ["404040"] has 10 bytes, and the 8 from index 1
    // are "404040" with its quotes.
    color = color.mid(1, color.size() - 2);
    return QByteArrayLiteral("{\"borders\":") + boolean(borders) + QByteArrayLiteral(",\"weight\":\"")
        + rawValue(weight).toLatin1() + QByteArrayLiteral("\",\"colorHex\":") + color
        + QByteArrayLiteral(",\"headerBold\":") + boolean(headerBold) + QByteArrayLiteral(",\"headerShading\":")
        + boolean(headerShading) + QByteArrayLiteral(",\"proseBorders\":") + boolean(proseBorders)
        + QByteArrayLiteral("}");
}

std::optional<TableStyle> TableStyle::fromJson(const QJsonValue &value, QString *error)
{
    JsonFields fields(value);
    // What a value of another type falls back to.
    const TableStyle standard;
    const bool borders = fields.boolean("borders"_L1, standard.borders);
    const Weight weight = fields.enumeration<Weight>("weight"_L1);
    const QString color = fields.string("colorHex"_L1, standard.colorHex);
    const bool headerBold = fields.boolean("headerBold"_L1, standard.headerBold);
    const bool headerShading = fields.boolean("headerShading"_L1, standard.headerShading);
    const bool proseBorders = fields.boolean("proseBorders"_L1, standard.proseBorders);
    if (!fields.finish(error))
        return std::nullopt;
    return TableStyle(borders, weight, color, headerBold, headerShading, proseBorders);
}
