/*
 * Checks the style used for exporting images, the template files that carry it and the built-in
 * presets. decodedWith() changes one key in the JSON of a default style and decodes it, so that a
 * table of cases can test each field alone. Numbers out of range are clamped and unusable colours
 * or positions get a fallback, while a value of the wrong type takes the standard one. A missing
 * key or a null theme makes decoding fail. Styles changed in memory pass through clamped(), which
 * applies the same limits.
 */
#include "styles/ImageExportTemplateFile.h"
#include "support/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// The style of a file after a field was given `value`, as read back by the program.
std::optional<ImageExportStyle> decodedWith(const char *key, const QJsonValue &value)
{
    // Starting from a complete default style matters because decoding fails when any key is
    // missing.
    QJsonObject json = ImageExportStyle().toJson();
    // insert() replaces the value of an existing key. A misspelt key would be added beside the
    // others and leave the intended field at its default.
    json.insert(QLatin1String(key), value);
    return ImageExportStyle::fromJson(json);
}
} // namespace

// Every style the program holds is in range, whether it was made in the program or
// read from a file: the same constructor clamps both.
TEST(ImageExportStyleTest, NumbersColoursAndPositionsAreClampedMadeOrRead)
{
    // The cases show these ranges: cover size 16 to 96, body size 10 to 40, line height 1 to 3,
    // page width 320 to 2000, page height 320 to 4000 and margin from 12 up to a limit set by the
    // width. Eight colour digits are not cut to six but lead to the fallback. Positions must match
    // with their case, and an unknown one becomes bottom-right instead of failing the read. The
    // theme is free text.
    const struct Case {
        const char *key;
        QJsonValue value;
        // Returns the member as a QJsonValue so that integers, decimals and strings fit into one
        // table and one comparison.
        std::function<QJsonValue(const ImageExportStyle &)> field;
        QJsonValue expected;
    } cases[] = {
        {"coverSize", 100, [](const auto &s) { return s.coverSize; }, 96},
        {"coverSize", 5, [](const auto &s) { return s.coverSize; }, 16},
        {"bodySize", 9, [](const auto &s) { return s.bodySize; }, 10},
        {"bodySize", 41, [](const auto &s) { return s.bodySize; }, 40},
        {"bodySize", 1e300, [](const auto &s) { return s.bodySize; }, 40},
        {"lineHeight", 0.5, [](const auto &s) { return s.lineHeight; }, 1.0},
        {"lineHeight", 3.5, [](const auto &s) { return s.lineHeight; }, 3.0},
        {"pageWidth", 100, [](const auto &s) { return s.pageWidth; }, 320},
        {"pageWidth", 10, [](const auto &s) { return s.pageWidth; }, 320},
        {"pageWidth", 0, [](const auto &s) { return s.pageWidth; }, 320},
        {"pageWidth", 5000, [](const auto &s) { return s.pageWidth; }, 2000},
        {"pageHeight", 5000, [](const auto &s) { return s.pageHeight; }, 4000},
        {"pageHeight", -1, [](const auto &s) { return s.pageHeight; }, 320},
        {"pageMargin", 0, [](const auto &s) { return s.pageMargin; }, 12},
        // The margin leaves at least 160 points of text area: (440 - 160) / 2.
        {"pageMargin", 250, [](const auto &s) { return s.pageMargin; }, 140},
        {"pageMargin", 141, [](const auto &s) { return s.pageMargin; }, 140},
        {"pageMargin", 140, [](const auto &s) { return s.pageMargin; }, 140},
        {"coverColor", "#2f6fed", [](const auto &s) { return s.coverColor; }, "2F6FED"},
        {"bodyColor", "2F6FED80", [](const auto &s) { return s.bodyColor; }, "3A3A3A"},
        {"backgroundColor", "abc", [](const auto &s) { return s.backgroundColor; }, "FFFFFF"},
        {"headingColor", "zzzzzz", [](const auto &s) { return s.headingColor; }, "2F6FED"},
        {"boldColor", "", [](const auto &s) { return s.boldColor; }, "1F1F1F"},
        {"codeBackground", "f4 f4 f5", [](const auto &s) { return s.codeBackground; }, "F4F4F5"},
        {"pageNumberPosition", "top", [](const auto &s) { return s.pageNumberPosition; }, "bottom-right"},
        {"pageNumberPosition", "Bottom-Left", [](const auto &s) { return s.pageNumberPosition; }, "bottom-right"},
        {"pageNumberPosition", "bottom-left", [](const auto &s) { return s.pageNumberPosition; }, "bottom-left"},
        {"pageNumberPosition", "bottom-center", [](const auto &s) { return s.pageNumberPosition; }, "bottom-center"},
        {"theme", "任意", [](const auto &s) { return s.theme; }, "任意"},
    };
    for (const Case &c : cases) {
        // Names the failing case in the test output. The value is wrapped in an object because
        // QJsonDocument takes only an object or an array at the top.
        SCOPED_TRACE(std::string(c.key) + " = " + QJsonDocument(QJsonObject{{"v", c.value}}).toJson(QJsonDocument::Compact).toStdString());
        const std::optional<ImageExportStyle> read = decodedWith(c.key, c.value);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(c.field(*read), c.expected);
        // Clamping again changes nothing.
        EXPECT_EQ(read->clamped(), *read);
    }
    // Fields an editor assigned directly come back in range the same way: a line
    // height that is no number becomes 1, a margin on the smallest page leaves 160 points.
    ImageExportStyle style;
    style.lineHeight = std::numeric_limits<double>::quiet_NaN();
    // The upper limit of the margin follows the page width: (320 - 160) / 2 = 80, so 200 comes
    // down to 80, while a width of 440 allows 140. Code that narrows a page has to clamp again
    // even if the margin was in range before.
    style.pageWidth = 320;
    style.pageMargin = 200;
    const ImageExportStyle clamped = style.clamped();
    EXPECT_EQ(clamped.lineHeight, 1.0);
    EXPECT_EQ(clamped.pageMargin, 80);
    // Ties the numbers to the constant: 320 - 2 * 80 leaves exactly the minimum of 160.
    EXPECT_EQ(clamped.pageWidth - 2 * clamped.pageMargin, ImageExportStyle::minimumTextArea);
}

TEST(ImageExportStyleTest, DecodingNeedsEveryKeyWithItsTypeAndRoundTrips)
{
    const QJsonObject complete = ImageExportStyle().toJson();
    // The count guards the file format. Since each key is required, a field added to the style
    // makes files written without it unreadable, so this number should change only on purpose.
    EXPECT_EQ(complete.size(), 19);
    for (const QString &key : complete.keys()) {
        QJsonObject missing = complete;
        missing.remove(key);
        EXPECT_FALSE(ImageExportStyle::fromJson(missing)) << key.toStdString();
    }
    // A value of another type costs only its field, which the standard style fills.
    const ImageExportStyle standard;
    EXPECT_EQ(decodedWith("coverSize", "36")->coverSize, standard.coverSize);
    EXPECT_EQ(decodedWith("coverSize", 36.5)->coverSize, standard.coverSize);
    EXPECT_EQ(decodedWith("showPageNumber", 1)->showPageNumber, standard.showPageNumber);
    EXPECT_EQ(decodedWith("bodyColor", false)->bodyColor, standard.bodyColor);
    // Null does not count as a value of another type here: it fails the read, as a missing key
    // does.
    EXPECT_FALSE(decodedWith("theme", QJsonValue::Null));
    EXPECT_FALSE(ImageExportStyle::fromJson(QJsonValue(3)));

    for (const ImageExportTemplateFile &preset : ImageExportStyle::presets()) {
        const QJsonObject json = preset.toJson();
        EXPECT_EQ(json["id"].toString(), UuidText::toString(preset.id));
        // The decoded optional is compared directly with the preset, so a failed read counts as
        // unequal and needs no check of its own.
        EXPECT_EQ(ImageExportTemplateFile::fromJson(json), preset);
        QJsonObject noName = json;
        noName.remove(QStringLiteral("name"));
        EXPECT_FALSE(ImageExportTemplateFile::fromJson(noName));
    }
}

// Each call to presets() creates new ids, so an id from one call does not identify the same preset
// in the next. The name and the position in the list do.
TEST(ImageExportStyleTest, TenPresetsWithTheirColoursAndFreshIds)
{
    const QList<ImageExportTemplateFile> first = ImageExportStyle::presets();
    // The function receives each name and returns the one to use. It affects the name only: the
    // styles, including the theme they carry, stay equal to those of the first call.
    const QList<ImageExportTemplateFile> second = ImageExportStyle::presets([](const QString &name) { return name + "!"; });
    // Asserted because the loop and the checks after it index both lists.
    ASSERT_EQ(first.size(), 10);
    ASSERT_EQ(second.size(), 10);
    const QStringList names{"浅色", "象牙", "纸张", "深色", "午夜", "复古", "粉色", "薄荷", "海洋", "薰衣草"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(first[i].name, names[i]);
        EXPECT_EQ(second[i].name, names[i] + "!");
        EXPECT_EQ(first[i].style, second[i].style);
        EXPECT_NE(first[i].id, second[i].id);
        // The page size and the fonts are the same in every preset; the themes and colours below
        // differ.
        EXPECT_EQ(first[i].style.pageWidth, 440);
        EXPECT_EQ(first[i].style.pageHeight, 586);
        EXPECT_EQ(first[i].style.coverFont, "Smiley Sans");
        EXPECT_EQ(first[i].style.bodyFont, "Source Han Serif SC");
    }
    EXPECT_EQ(first[0].style,
              ImageExportStyle("Smiley Sans", 36, "2B2B2B", "Source Han Serif SC", 15, "3A3A3A", 1.8, "浅色", "FFFFFF",
                               "2F6FED", "1F1F1F", "F4F4F5", 440, 586, 30, true, "bottom-right", false, true));
    // The first preset is also the default style, so changing one without the other breaks this
    // test.
    EXPECT_EQ(first[0].style, ImageExportStyle());
    EXPECT_EQ(first[3].style.theme, "深色");
    EXPECT_EQ(first[9].style.codeBackground, "EBEAF6");
    EXPECT_EQ(first[4].style.backgroundColor, "10131A");
}
