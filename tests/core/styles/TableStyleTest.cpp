/*
 * Checks the table style: how its colour is normalised, the exact text it writes, what it accepts
 * when read back and the widths that belong to each weight. A colour passes the same clean-up in
 * the constructor and in decoding, but not on direct assignment. As in the other style tests, a
 * mistyped field is replaced and noted, while an unknown weight or a missing key fails the read.
 */
#include "styles/TableStyle.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
TableStyle withColor(const QString &color)
{
    return TableStyle(true, TableStyle::Weight::medium, color, false, true, false);
}
} // namespace

TEST(TableStyle, ConstructorNormalisesColour)
{
    EXPECT_EQ(withColor(QStringLiteral("#cad3d8")).colorHex, QStringLiteral("CAD3D8"));
    EXPECT_EQ(withColor(QString()).colorHex, QStringLiteral("404040"));
    // Seven digits are not cut to six; the colour falls back to 404040.
    EXPECT_EQ(withColor(QStringLiteral("#1234567")).colorHex, QStringLiteral("404040"));
}

TEST(TableStyle, JsonTextIsCompactOrderedAndStable)
{
    const TableStyle style(true, TableStyle::Weight::thick, QStringLiteral("eef3f3"), true, false, true);
    // The comparison is byte for byte, so the order of the keys is part of the format. It is not
    // alphabetical, which means the text cannot come from writing a QJsonObject, whose keys are
    // sorted.
    EXPECT_EQ(style.jsonText(),
        QByteArrayLiteral("{\"borders\":true,\"weight\":\"thick\",\"colorHex\":\"EEF3F3\",\"headerBold\":true,"
                          "\"headerShading\":false,\"proseBorders\":true}"));
    EXPECT_EQ(style.jsonText(), TableStyle(style).jsonText());
    // The text stays valid JSON even for a colour assigned without normalising.
    TableStyle assigned = style;
    // A quote and a backslash would break the string if they were written unescaped. The text
    // would then not parse, the object would be empty and the read would fail for lack of keys.
    assigned.colorHex = QStringLiteral("\"\\");
    const auto parsed = TableStyle::fromJson(QJsonDocument::fromJson(assigned.jsonText()).object());
    ASSERT_TRUE(parsed.has_value());
    // The unusable colour survives the writing and is replaced only when it is read.
    EXPECT_EQ(parsed->colorHex, QStringLiteral("404040"));
}

TEST(TableStyle, JsonReading)
{
    const TableStyle style(false, TableStyle::Weight::medium, QStringLiteral("123ABC"), false, true, false);
    EXPECT_EQ(TableStyle::fromJson(QJsonDocument::fromJson(style.jsonText()).object()), style);
    EXPECT_EQ(TableStyle::fromJson(style.toJson()), style);

    // Each call edits a new object, so cases do not build on one another. An undefined value
    // removes the key.
    const auto read = [&](const char *key, const QJsonValue &value, QString *error = nullptr) {
        QJsonObject object = style.toJson();
        if (value.isUndefined())
            object.remove(QLatin1StringView(key));
        else
            object[QLatin1StringView(key)] = value;
        return TableStyle::fromJson(object, error);
    };
    QString error;
    EXPECT_FALSE(read("weight", QStringLiteral("heavy"), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("\"weight\": unknown value"));
    EXPECT_EQ(read("weight", QStringLiteral("medium"))->weight, TableStyle::Weight::medium);
    EXPECT_FALSE(read("proseBorders", QJsonValue::Undefined).has_value());
    // A value of another type costs only its field, which the standard style fills.
    EXPECT_EQ(read("borders", QStringLiteral("yes"), &error)->borders, TableStyle().borders);
    // The read succeeded, yet the string is set: the word "defaulted" marks a note, not a failure.
    // It also replaces the message left by the earlier call.
    EXPECT_EQ(error, QStringLiteral("defaulted \"borders\": expected a boolean"));
    // A hand-edited colour is normalised on the way in.
    EXPECT_EQ(read("colorHex", QStringLiteral("#cad3d8"))->colorHex, QStringLiteral("CAD3D8"));
    EXPECT_EQ(read("colorHex", QStringLiteral("red"))->colorHex, QStringLiteral("404040"));
}

TEST(TableStyle, WeightRawValuesAndWidths)
{
    EXPECT_EQ(fromRawValue<TableStyle::Weight>(QStringLiteral("thin")), TableStyle::Weight::thin);
    EXPECT_EQ(fromRawValue<TableStyle::Weight>(QStringLiteral("thick")), TableStyle::Weight::thick);
    // Names are matched with their case, so "Thin" is unknown.
    EXPECT_FALSE(fromRawValue<TableStyle::Weight>(QStringLiteral("Thin")).has_value());
    EXPECT_EQ(TableStyle::widthPixels(TableStyle::Weight::thin), 1);
    EXPECT_EQ(TableStyle::widthPixels(TableStyle::Weight::medium), 2);
    EXPECT_EQ(TableStyle::widthPixels(TableStyle::Weight::thick), 3);
    // Word measures border sizes in eighths of a point, so 12 is 1.5 points; it is a scale
    // separate from the pixel widths above.
    EXPECT_EQ(TableStyle::wordBorderSize(TableStyle::Weight::thick), 12);
}
