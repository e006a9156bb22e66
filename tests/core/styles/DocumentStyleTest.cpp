/*
 * Checks how a document style is put together from a font, a size, table settings and an optional
 * export template. The size is always limited to the range 9 to 18. Without a template, the
 * standard one is filled in with the font, the limited size and the table settings; a given
 * template is taken over whole and none of them touch it.
 */
#include "styles/DocumentStyle.h"

#include <gtest/gtest.h>

TEST(DocumentStyle, FontSizeIsClampedToNineToEighteen)
{
    // Covers both limits, the values just outside them and a negative size: 8 and -4 become 9, and
    // 19 becomes 18.
    const std::pair<qint64, qint64> cases[] = {{8, 9}, {9, 9}, {12, 12}, {18, 18}, {19, 18}, {-4, 9}};
    for (const auto &[given, expected] : cases) {
        const DocumentStyle style(QStringLiteral("Arial"), given, TableStyle());
        EXPECT_EQ(style.fontSize, expected) << given;
        EXPECT_EQ(style.templateStyle.body.size, expected) << given;
    }
}

TEST(DocumentStyle, WithoutATemplateTheStandardTakesFontAndTableSettings)
{
    const TableStyle table(false, TableStyle::Weight::thick, QStringLiteral("#cad3d8"), false, true, true);
    struct Case { QString font; QString western; QString chinese; };
    const QString standardChinese = ExportTemplateStyle::standard().body.chineseFont;
    // Arial is used for Western text only and leaves the standard Chinese font in place. The match
    // is case sensitive, so "arial" is treated like Menlo and set for both.
    const Case cases[] = {
        {QStringLiteral("Menlo"), QStringLiteral("Menlo"), QStringLiteral("Menlo")},
        {QStringLiteral("Arial"), QStringLiteral("Arial"), standardChinese},
        {QStringLiteral("arial"), QStringLiteral("arial"), QStringLiteral("arial")},
    };
    for (const Case &c : cases) {
        const DocumentStyle style(c.font, 14, table);
        EXPECT_EQ(style.templateStyle.body.westernFont, c.western);
        EXPECT_EQ(style.templateStyle.body.chineseFont, c.chinese);
        EXPECT_EQ(style.font, c.font);
    }
    // Binding the reference to a member of the temporary keeps the whole style alive until the
    // test ends.
    const ExportTemplateStyle &t = DocumentStyle(QStringLiteral("Menlo"), 14, table).templateStyle;
    EXPECT_EQ(t.tableBorders, false);
    EXPECT_EQ(t.tableBorderWeight, TableStyle::Weight::thick);
    // The template holds the colour without the leading "#" and in upper case.
    EXPECT_EQ(t.tableBorderColor, QStringLiteral("CAD3D8"));
    EXPECT_EQ(t.tableHeaderBold, false);
    EXPECT_EQ(t.tableHeaderShading, true);
    EXPECT_EQ(t.excelProseBorders, true);
    // Everything else is the standard's.
    ExportTemplateStyle expected = ExportTemplateStyle::standard();
    // Copies over the fields that may differ, so the comparison at the end fails if any other
    // field strays from the standard. The body is copied whole, as its size and fonts both change.
    expected.body = t.body;
    expected.tableBorders = t.tableBorders;
    expected.tableBorderWeight = t.tableBorderWeight;
    expected.tableBorderColor = t.tableBorderColor;
    expected.tableHeaderBold = t.tableHeaderBold;
    expected.tableHeaderShading = t.tableHeaderShading;
    expected.excelProseBorders = t.excelProseBorders;
    EXPECT_EQ(t, expected);
}

TEST(DocumentStyle, AGivenTemplateIsKeptExactly)
{
    ExportTemplateStyle given = ExportTemplateStyle::standard();
    // Outside the range on purpose: the limit turns the given 30 into 18 for fontSize but must
    // leave the 40 in the template.
    given.body.size = 40;
    given.body.westernFont = QStringLiteral("Georgia");
    const DocumentStyle style(QStringLiteral("Arial"), 30, TableStyle(), given);
    EXPECT_EQ(style.fontSize, 18);
    EXPECT_EQ(style.templateStyle, given);
}
