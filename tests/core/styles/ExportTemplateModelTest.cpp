/*
 * Checks how export templates clean their input and how they travel through JSON. The colour tests
 * set a lenient reading, which picks the hexadecimal digits out of a text, against a strict one
 * for typed input. The model tests cover the limits that constructors apply and that clamped()
 * restores after a direct assignment. The JSON tests edit one valid object from standardFileJson()
 * with withValue() and decode the result. Decoding has three outcomes: a value out of range is
 * clamped, a mistyped field takes the standard value and leaves a note, and a missing required key
 * or unknown enumeration name fails the whole read.
 */
#include "styles/ColorHex.h"
#include "styles/ExportTemplateFile.h"
#include "styles/ExportTemplateStyle.h"
#include "support/UuidText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

#include <QJsonDocument>
#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {
// The defaults lie within the limits the constructor applies: line spacing 1 is above its minimum
// of 0.5, and 0 is the minimum of the indent and of both spacings. A test can therefore vary one
// argument and know that the others pass through unchanged.
TemplateTextStyle textStyle(qint64 size, const QString &color = QStringLiteral("000000"), double lineSpacing = 1,
    double indent = 0, double before = 0, double after = 0)
{
    return TemplateTextStyle(QStringLiteral("宋体"), QStringLiteral("Times"), size, color, false,
        TemplateAlignment::justified, lineSpacing, indent, before, after, true, true);
}

// NaN compares false with every number, so a limit written only as `value < minimum` would let it
// through. The tests feed it to the constructors, to equality and to the JSON writer for that
// reason.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

// normalize() drops whatever is not a hexadecimal digit and then needs exactly six left. "12 34
// 56" leaves 123456, while "#FFF" leaves three digits, "1234567" seven and "GG0000" four, so those
// three take the fallback.
TEST(ColorHex, NormalisesToSixUpperCaseDigitsOrFallback)
{
    struct Case { QString input; QString expected; };
    // The fallback contains L and K, which are no hexadecimal digits, so it cannot be mistaken for
    // a colour taken from the input. It also shows that the fallback is returned as given, without
    // being normalised itself.
    const Case cases[] = {
        {QStringLiteral("#a1b2c3"), QStringLiteral("A1B2C3")},
        {QStringLiteral("12 34 56"), QStringLiteral("123456")},
        {QStringLiteral("#FFF"), QStringLiteral("FALLBK")},
        {QStringLiteral("1234567"), QStringLiteral("FALLBK")},
        {QStringLiteral("GG0000"), QStringLiteral("FALLBK")},
        {QStringLiteral("red"), QStringLiteral("FALLBK")}, // only E and D are digits
        {QString(), QStringLiteral("FALLBK")},
        // Full-width digits are not hexadecimal here, so output stays ASCII.
        {QStringLiteral("１２３４５６"), QStringLiteral("FALLBK")},
        {QStringLiteral("\"};x: 0a0b0c"), QStringLiteral("0A0B0C")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorHex::normalize(c.input, QStringLiteral("FALLBK")), c.expected) << c.input.toStdString();
}

// parseTyped() trims the ends and takes off at most one hash, but does not look for digits inside
// the text: "##123456" still has a hash left and "12 34 56" still has its spaces. The empty
// optional lets a caller tell a rejected entry from a colour, which a fallback would hide.
TEST(ColorHex, ATypedColourIsSixDigitsWithAnOptionalHashAndNothingElse)
{
    struct Case { QString typed; std::optional<QString> colour; };
    const Case cases[] = {
        {QStringLiteral("1f6feb"), QStringLiteral("1F6FEB")},
        {QStringLiteral("#1F6FEB"), QStringLiteral("1F6FEB")},
        {QStringLiteral("  #a1b2c3\n"), QStringLiteral("A1B2C3")},
        {QStringLiteral("#FFF"), std::nullopt},
        {QStringLiteral("1234567"), std::nullopt},
        {QStringLiteral("##123456"), std::nullopt},
        {QStringLiteral("12 34 56"), std::nullopt}, // normalize() would keep these digits
        {QStringLiteral("\"};x: 0a0b0c"), std::nullopt},
        {QStringLiteral("red"), std::nullopt},
        {QStringLiteral("１２３４５６"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorHex::parseTyped(c.typed), c.colour) << c.typed.toStdString();
}

TEST(ExportTemplateModel, ConstructorsClampAndNormalise)
{
    // Text sizes are held between 6 and 72, both included.
    EXPECT_EQ(textStyle(4).size, 6);
    EXPECT_EQ(textStyle(80).size, 72);
    // Each kind of colour has its own fallback: 20262E for text, FFFFFF for the page background
    // and 404040 for table borders.
    EXPECT_EQ(textStyle(12, QStringLiteral("red")).colorHex, QStringLiteral("20262E"));
    EXPECT_EQ(textStyle(12, QStringLiteral("#0a0b0c")).colorHex, QStringLiteral("0A0B0C"));
    // Passing {} as the colour gives a null string, which is replaced by the text fallback and has
    // no influence on the spacing checked here. NaN ends at the minimum of 0.5, just as 0.2 does.
    EXPECT_EQ(textStyle(12, {}, 0.2).lineSpacing, 0.5);
    EXPECT_EQ(textStyle(12, {}, notANumber).lineSpacing, 0.5);
    EXPECT_EQ(textStyle(12, {}, 3.5).lineSpacing, 3.5); // no upper bound
    // Indent, space before and space after share a minimum of 0, and NaN is brought there as well
    // as the negative values.
    const TemplateTextStyle negatives = textStyle(12, {}, 1, -2, -1, notANumber);
    EXPECT_EQ(negatives.firstLineIndent, 0);
    EXPECT_EQ(negatives.beforeSpacing, 0);
    EXPECT_EQ(negatives.afterSpacing, 0);

    // The fixed -3 is the space after the table, so every table built here also tries that lower
    // limit while the callers vary only padding and font size.
    const auto table = [](double padding, std::optional<qint64> size) {
        return TemplateTableStyle(TemplateTableStyle::Kind::grid, padding, TemplateAlignment::right, -3, true,
            TemplateAlignment::left, {}, {}, size);
    };
    // No font size is a state of its own and is not raised to 6, so code that uses a table style
    // has to handle the missing value. A size that is present follows the same limits as text: 3
    // becomes 6 and 300 becomes 72.
    EXPECT_FALSE(table(1, std::nullopt).fontSize.has_value());
    EXPECT_EQ(table(1, 3).fontSize, 6);
    EXPECT_EQ(table(1, 300).fontSize, 72);
    EXPECT_EQ(table(-1, 10).cellPadding, 0);
    EXPECT_EQ(table(notANumber, 10).cellPadding, 0);
    EXPECT_EQ(table(1, 10).afterSpacing, 0);

    EXPECT_EQ(TemplateHeaderFooter({}, {}, TemplateHeaderFooter::PageNumber::right, {}, 100).pageNumberSize, 72);
    EXPECT_EQ(PageBackground(PageBackground::Kind::solid, QStringLiteral("#ff8800")).colorHex,
        QStringLiteral("FF8800"));
    EXPECT_EQ(PageBackground(PageBackground::Kind::solid, {}).colorHex, QStringLiteral("FFFFFF"));
    // The static function applies the same rule as the constructor: "abc" has only three digits,
    // so the background falls back to white.
    EXPECT_EQ(PageBackground::normalize(QStringLiteral("abc")), QStringLiteral("FFFFFF"));
    EXPECT_EQ(PageMargins(-1, 0, 0, 0).top, -1); // margins have no range
}

// A short heading list is filled at the end with default text styles and a long one is cut after
// the third entry. Code can therefore use indexes 0 to 2 on a newly built style, but a list
// changed by assignment has to go through clamped() first.
TEST(ExportTemplateModel, StyleKeepsExactlyThreeHeadings)
{
    const ExportTemplateStyle &s = ExportTemplateStyle::standard();
    // Varies only the headings while the page, title, body and table come from the standard style.
    // The border colour "blue" has just two hexadecimal digits, b and e, so each style built here
    // falls back to 404040.
    const auto build = [&](const QList<TemplateTextStyle> &headings) {
        return ExportTemplateStyle(s.margins, s.background, s.title, s.body, headings, s.table, true,
            TableStyle::Weight::thick, QStringLiteral("blue"), false, false, true, s.headerFooter);
    };
    const TemplateTextStyle body;
    const TemplateTextStyle a = textStyle(20), b = textStyle(21), c = textStyle(22), d = textStyle(23);

    // An empty list counts as a short one, not as a request for the built-in headings: all three
    // places are filled with the default text style.
    EXPECT_EQ(build({}).headings, (QList<TemplateTextStyle> {body, body, body}));
    EXPECT_EQ(build({a}).headings, (QList<TemplateTextStyle> {a, body, body}));
    // Of five entries the first three stay in their order; d and the repeated a are dropped.
    EXPECT_EQ(build({a, b, c, d, a}).headings, (QList<TemplateTextStyle> {a, b, c}));
    EXPECT_EQ(build({a}).tableBorderColor, QStringLiteral("404040"));

    // Only this constructor, which takes no list at all, chooses defaultHeadings().
    const ExportTemplateStyle withoutList(s.margins, s.background, s.title, s.body, s.table, true,
        TableStyle::Weight::thin, QStringLiteral("0a0a0a"), true, true, false, s.headerFooter);
    EXPECT_EQ(withoutList.headings, ExportTemplateStyle::defaultHeadings());
    EXPECT_EQ(withoutList.tableBorderColor, QStringLiteral("0A0A0A"));
}

// The values are spelled out here so that a change to a built-in value shows up as a failure. Such
// a change reaches further than new templates, because decoding also takes the replacement for a
// mistyped field from the standard style.
TEST(ExportTemplateModel, StandardStyleHasTheBuiltInValues)
{
    // Title, body and headings share both fonts, a line spacing of 1.5 and no indent; they differ
    // only in the arguments.
    const auto text = [](qint64 size, const char *color, bool bold, TemplateAlignment alignment, double before,
                          double after) {
        return TemplateTextStyle(QStringLiteral("PingFang SC"), QStringLiteral("Arial"), size,
            QString::fromLatin1(color), bold, alignment, 1.5, 0, before, after, false, false);
    };
    const ExportTemplateStyle expected(PageMargins(2.54, 2.54, 3.18, 3.18),
        PageBackground(PageBackground::Kind::none, QStringLiteral("FFFFFF")),
        text(22, "20262E", true, TemplateAlignment::center, 0, 0.5),
        text(12, "20262E", false, TemplateAlignment::left, 0, 0.5),
        {text(18, "24394B", true, TemplateAlignment::left, 1.0, 0.5),
            text(16, "24394B", true, TemplateAlignment::left, 0.8, 0.4),
            text(14, "24394B", true, TemplateAlignment::left, 0.6, 0.4)},
        TemplateTableStyle(TemplateTableStyle::Kind::bordered, 8, TemplateAlignment::left, 0.5, false,
            TemplateAlignment::center, QString(), QString()),
        true, TableStyle::Weight::thin, QStringLiteral("404040"), true, true, false,
        TemplateHeaderFooter(QString(), QString(), TemplateHeaderFooter::PageNumber::none,
            QStringLiteral("PingFang SC"), 9));
    // The shared instance and the default constructor are two ways to the same style and have to
    // stay equal. Comparing standard() with itself would fail if one of its compared numbers were
    // NaN.
    EXPECT_EQ(ExportTemplateStyle::standard(), expected);
    EXPECT_EQ(ExportTemplateStyle(), expected);
    EXPECT_EQ(ExportTemplateStyle::standard(), ExportTemplateStyle::standard());
}

TEST(ExportTemplateModel, Equality)
{
    const QUuid id = QUuid::createUuid();
    const ExportTemplateFile plain(id, QStringLiteral("模板"), false, ExportTemplateStyle());
    // The copy keeps the id, so the source document is the only difference once it is set. A
    // template with a source is unequal to the same one without.
    ExportTemplateFile imported = plain;
    EXPECT_EQ(plain, imported);
    imported.sourceDocument = QStringLiteral("报告.docx");
    EXPECT_NE(plain, imported);

    // A NaN assigned after construction makes a record unequal even to itself.
    ExportTemplateStyle odd;
    // Assigning to a member bypasses the constructor, which is how NaN can get in here. A
    // comparison used to detect edits would report a change each time while it is there.
    odd.margins.left = notANumber;
    EXPECT_FALSE(odd == odd);

    PageBackground picture(PageBackground::Kind::image, {}, QByteArray("\x89PNG", 4), QStringLiteral("a.png"));
    PageBackground other = picture;
    // Both pictures have four bytes, the same name and the same first three bytes; only the last
    // byte differs. Equality must therefore compare the whole content and not just its length or
    // name.
    other.imageData = QByteArray("\x89PNh", 4);
    EXPECT_NE(picture, other);
}

// The raw names are what the JSON stores, and they are matched with their case. Renaming one would
// make files that hold the old name fail to load, since an unknown name rejects the document.
TEST(ExportTemplateModel, EnumerationRawValues)
{
    EXPECT_EQ(rawValue(TemplateAlignment::justified), QStringLiteral("justified"));
    EXPECT_EQ(fromRawValue<TemplateAlignment>(QStringLiteral("center")), TemplateAlignment::center);
    EXPECT_FALSE(fromRawValue<TemplateAlignment>(QStringLiteral("Center")).has_value());
    // Comparing lists also fixes the order in which allCases() returns the weights, from thin to
    // thick.
    EXPECT_EQ(allCases<TableStyle::Weight>(),
        (QList<TableStyle::Weight> {TableStyle::Weight::thin, TableStyle::Weight::medium, TableStyle::Weight::thick}));
    EXPECT_EQ(fromRawValue<TemplateHeaderFooter::PageNumber>(QStringLiteral("none")), TemplateHeaderFooter::PageNumber::none);
    EXPECT_EQ(fromRawValue<PageBackground::Kind>(QStringLiteral("image")), PageBackground::Kind::image);
    EXPECT_EQ(rawValue(TemplateTableStyle::Kind::minimal), QStringLiteral("minimal"));
}

// --- JSON ---

namespace {
// Every call makes a new id, so a test that compares ids or names must keep one result and derive
// its edits from that. The object has no source document.
QJsonObject standardFileJson()
{
    const ExportTemplateFile file(QUuid::createUuid(), QStringLiteral("默认模板"), true, ExportTemplateStyle());
    // toJson() returns an empty optional when a number is not finite. The default style holds
    // finite numbers only, so the result can be dereferenced without a check.
    return *file.toJson();
}

// Sets a value at a path such as {"style", "body", "size"}; a number in the path
// indexes an array.
QJsonValue withValue(const QJsonValue &root, QStringList path, const QJsonValue &value)
{
    // The recursion ends when the path is used up, and the new value takes the place of whatever
    // stood here.
    if (path.isEmpty())
        return value;
    // The path is passed by value, so taking off its first key shortens only this call's copy and
    // the callers can use theirs again.
    const QString key = path.takeFirst();
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    // A key that reads as a number is treated as an array index, so an object key made of digits
    // cannot be reached. The index has to exist already, because the subscript does not extend the
    // array.
    if (isIndex) {
        QJsonArray array = root.toArray();
        // QJsonArray and QJsonObject are values: at() returns a copy, so the edited child must be
        // written back on every level. The caller's root stays as it was, which lets many cases
        // start from one base object.
        array[index] = withValue(array.at(index), path, value);
        return array;
    }
    QJsonObject object = root.toObject();
    // Undefined as the value removes the key, which is how the tests produce a missing field. The
    // check for an empty path matters because the same undefined value is handed down through
    // every level. For style, headings, 1, orderedListUsesPeriod it lets only the last key go;
    // without it the whole "style" object would be removed.
    if (value.isUndefined() && path.isEmpty())
        object.remove(key);
    else
        object[key] = withValue(object.value(key), path, value);
    return object;
}
} // namespace

TEST(ExportTemplateJson, StandardRoundTrips)
{
    const ExportTemplateFile file(QUuid::createUuid(), QStringLiteral("默认模板"), true, ExportTemplateStyle(),
        QStringLiteral("a.docx"));
    const auto json = file.toJson();
    ASSERT_TRUE(json.has_value());
    // Going through text, rather than passing the object straight back, includes the number
    // formatting and the encoding of the non-ASCII name in the round trip.
    const QByteArray text = QJsonDocument(*json).toJson();
    const auto back = ExportTemplateFile::fromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, file);
    // Reading accepts more than one spelling of an id, so the round trip alone would not notice a
    // changed one. This fixes the written form.
    EXPECT_EQ(json->value(QStringLiteral("id")).toString(), UuidText::toString(file.id));
}

TEST(ExportTemplateJson, OptionalFields)
{
    const QJsonObject base = standardFileJson();
    // An unset source document is left out when writing, while reading takes both an absent key
    // and null as unset. Writing again after null drops the key, so only one form is ever written
    // for it.
    EXPECT_FALSE(base.contains(QStringLiteral("sourceDocument")));
    EXPECT_FALSE(ExportTemplateFile::fromJson(base)->sourceDocument.has_value());
    const auto withNull = ExportTemplateFile::fromJson(withValue(base, {QStringLiteral("sourceDocument")}, QJsonValue::Null));
    ASSERT_TRUE(withNull.has_value());
    EXPECT_FALSE(withNull->sourceDocument.has_value());
    EXPECT_FALSE(withNull->toJson()->contains(QStringLiteral("sourceDocument")));

    const QStringList background {QStringLiteral("style"), QStringLiteral("background")};
    // The background becomes an image with data but without a name. The name is optional, so the
    // read must succeed and leave it unset.
    QJsonValue picture = withValue(base, background + QStringList {QStringLiteral("kind")}, QStringLiteral("image"));
    picture = withValue(picture, background + QStringList {QStringLiteral("imageData")}, QStringLiteral("iVBORw=="));
    const auto read = ExportTemplateFile::fromJson(picture);
    ASSERT_TRUE(read.has_value());
    // Image data is Base64 only in the JSON; the style holds the decoded bytes.
    EXPECT_EQ(read->style.background.imageData, QByteArray::fromBase64("iVBORw=="));
    EXPECT_FALSE(read->style.background.imageName.has_value());

    // Upper- and lower-case ids are both accepted.
    const QString lower = base.value(QStringLiteral("id")).toString().toLower();
    EXPECT_TRUE(ExportTemplateFile::fromJson(withValue(base, {QStringLiteral("id")}, lower)).has_value());

    // Keys nobody knows are ignored anywhere.
    QJsonValue extra = withValue(base, {QStringLiteral("future")}, 1);
    extra = withValue(extra, {QStringLiteral("style"), QStringLiteral("table"), QStringLiteral("zebra")}, true);
    EXPECT_TRUE(ExportTemplateFile::fromJson(extra).has_value());
}

// Values out of the documented ranges load clamped, so a hand-edited file never
// hands a writer a size of 200 or a colour that is not six hexadecimal digits.
TEST(ExportTemplateJson, DecodedValuesAreClamped)
{
    // All edits go into one document that is decoded once, so repairing one field must not depend
    // on the others being sound. Each value keeps the JSON type its field expects; another type
    // would lead to the standard value instead of the nearest limit.
    const QStringList style {QStringLiteral("style")};
    const QStringList body = style + QStringList {QStringLiteral("body")};
    QJsonValue edited = standardFileJson();
    edited = withValue(edited, body + QStringList {QStringLiteral("size")}, 200);
    edited = withValue(edited, body + QStringList {QStringLiteral("colorHex")}, QStringLiteral("#abc"));
    edited = withValue(edited, body + QStringList {QStringLiteral("beforeSpacing")}, -4);
    edited = withValue(edited, body + QStringList {QStringLiteral("lineSpacing")}, 0);
    edited = withValue(edited, style + QStringList {QStringLiteral("tableBorderColor")},
        QStringLiteral("\"><script>"));
    edited = withValue(edited, style + QStringList {QStringLiteral("table"), QStringLiteral("fontSize")}, 1);
    edited = withValue(edited, style + QStringList {QStringLiteral("table"), QStringLiteral("cellPadding")}, -8);
    // 1e30 is a whole number, but far above the largest 64-bit integer, about 9.2e18. It has to be
    // limited before or during the conversion, since a plain cast of such a double is undefined
    // behaviour; the expected result is the upper limit of 72.
    edited = withValue(edited, style + QStringList {QStringLiteral("headerFooter"), QStringLiteral("pageNumberSize")},
        1e30);
    edited = withValue(edited, style + QStringList {QStringLiteral("background"), QStringLiteral("colorHex")},
        QStringLiteral("url(x)"));
    // Each toObject() and toArray() returns a copy, so the shortened list changes nothing until
    // withValue() puts it back.
    QJsonArray twoHeadings = edited.toObject()[QStringLiteral("style")].toObject()[QStringLiteral("headings")].toArray();
    twoHeadings.removeLast();
    edited = withValue(edited, style + QStringList {QStringLiteral("headings")}, twoHeadings);

    const auto read = ExportTemplateFile::fromJson(edited);
    ASSERT_TRUE(read.has_value());
    const ExportTemplateStyle &s = read->style;
    EXPECT_EQ(s.body.size, 72);
    EXPECT_EQ(s.body.colorHex, QStringLiteral("20262E"));
    EXPECT_EQ(s.body.beforeSpacing, 0);
    EXPECT_EQ(s.body.lineSpacing, 0.5);
    EXPECT_EQ(s.tableBorderColor, QStringLiteral("404040"));
    EXPECT_EQ(s.table.fontSize, 6);
    EXPECT_EQ(s.table.cellPadding, 0);
    EXPECT_EQ(s.headerFooter.pageNumberSize, 72);
    EXPECT_EQ(s.background.colorHex, QStringLiteral("FFFFFF"));
    // Asserted rather than expected, because the next check indexes the third heading. Decoding
    // fills the missing entry with the default text style, just as the constructor does.
    ASSERT_EQ(s.headings.size(), 3);
    EXPECT_EQ(s.headings[2], TemplateTextStyle());
}

// These faults reject the document: a missing key, an unknown enumeration name, an id that is no
// UUID, and anything but an object where a nested object belongs. The message lists the keys from
// the outside in, and array entries count from 0, so index 1 reads "entry 1". A null margins
// object is reported as a wrong type and not as missing.
TEST(ExportTemplateJson, MalformedDocumentsFailWithTheKeyNamed)
{
    const QJsonObject base = standardFileJson();
    // An undefined value stands for a removed key, following the rule in withValue().
    struct Case { QStringList path; QJsonValue value; const char *error; };
    const QString style = QStringLiteral("style");
    const Case cases[] = {
        {{style, QStringLiteral("tableBorderWeight")}, QStringLiteral("Thin"), "\"style\": \"tableBorderWeight\": unknown value"},
        {{style, QStringLiteral("table"), QStringLiteral("kind")}, QStringLiteral("striped"), "\"style\": \"table\": \"kind\": unknown value"},
        {{style, QStringLiteral("headings"), QStringLiteral("1"), QStringLiteral("orderedListUsesPeriod")}, QJsonValue::Undefined, "\"style\": \"headings\": entry 1: \"orderedListUsesPeriod\": missing"},
        {{style, QStringLiteral("margins")}, QJsonValue::Null, "\"style\": \"margins\": expected an object"},
        {{style, QStringLiteral("title")}, QJsonArray {}, "\"style\": \"title\": expected an object"},
        {{QStringLiteral("id")}, QStringLiteral("not-a-uuid"), "\"id\": expected a UUID"},
        {{QStringLiteral("isDefault")}, QJsonValue::Undefined, "\"isDefault\": missing"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(ExportTemplateFile::fromJson(withValue(base, c.path, c.value), &error).has_value())
            << c.error;
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    // At the top level there is no key to name, so the message has no path in front.
    QString error;
    EXPECT_FALSE(ExportTemplateFile::fromJson(QJsonArray {}, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("expected an object"));
    // The counterpart to the failures: an edit of the same kind with an acceptable value still
    // loads, so the rejections above come from the values and not from the editing.
    EXPECT_TRUE(ExportTemplateFile::fromJson(
        withValue(base, {style, QStringLiteral("table"), QStringLiteral("fontSize")}, 10)).has_value());
}

// A value of another type costs only its field: the template stays, with that field as
// the standard template has it, and the note names the field.
TEST(ExportTemplateJson, MistypedFieldsFallBackToTheStandardValue)
{
    const QJsonObject base = standardFileJson();
    const QString style = QStringLiteral("style");
    const ExportTemplateStyle standard;
    struct Case {
        QStringList path;
        QJsonValue value;
        const char *note;
        // Looks only at the damaged part of the decoded style and compares it with the standard
        // one.
        std::function<bool(const ExportTemplateStyle &)> holds;
    };
    // Types are not converted into one another: 10.5 is not rounded to an integer, 1 is not true
    // and "14" is not 14. Text that is not valid Base64 is handled in the same way although it is
    // a string. The expected notes are fragments of the full text.
    const Case cases[] = {
        {{style, QStringLiteral("table"), QStringLiteral("fontSize")}, 10.5, "\"table\": \"fontSize\": expected an integer",
         [&](const ExportTemplateStyle &s) { return s.table.fontSize == standard.table.fontSize; }},
        {{style, QStringLiteral("body"), QStringLiteral("bold")}, 1, "\"body\": \"bold\": expected a boolean",
         [&](const ExportTemplateStyle &s) { return s.body.bold == standard.body.bold; }},
        {{style, QStringLiteral("body"), QStringLiteral("size")}, QStringLiteral("14"), "\"body\": \"size\": expected an integer",
         [&](const ExportTemplateStyle &s) { return s.body.size == standard.body.size; }},
        {{style, QStringLiteral("margins"), QStringLiteral("top")}, QStringLiteral("2"), "\"margins\": \"top\": expected a number",
         [&](const ExportTemplateStyle &s) { return s.margins.top == standard.margins.top; }},
        {{style, QStringLiteral("background"), QStringLiteral("imageData")}, QStringLiteral("%%%"),
         "\"background\": \"imageData\": expected Base64 data",
         [&](const ExportTemplateStyle &s) { return s.background == standard.background; }},
        {{style, QStringLiteral("headings"), QStringLiteral("1"), QStringLiteral("colorHex")}, 7, "entry 1: \"colorHex\"",
         [&](const ExportTemplateStyle &s) { return s.headings.size() == standard.headings.size(); }},
        {{style, QStringLiteral("tableBorderColor")}, false, "\"tableBorderColor\": expected a string",
         [&](const ExportTemplateStyle &s) { return s.tableBorderColor == standard.tableBorderColor; }},
    };
    for (const Case &c : cases) {
        // The second argument also receives text when the read succeeds. Callers must therefore
        // judge success by the returned optional and not by whether this string is empty.
        QString note;
        const std::optional<ExportTemplateFile> read = ExportTemplateFile::fromJson(withValue(base, c.path, c.value), &note);
        ASSERT_TRUE(read.has_value()) << c.note << ": " << note.toStdString();
        EXPECT_TRUE(note.contains(QString::fromUtf8(c.note))) << note.toStdString();
        EXPECT_TRUE(c.holds(read->style)) << c.note;
        // The name still comes from the file, which shows that the template was kept and not
        // replaced as a whole by the standard one.
        EXPECT_EQ(read->name, base.value(QStringLiteral("name")).toString()) << c.note;
    }
    // A sound template reads without a note.
    QString note;
    EXPECT_TRUE(ExportTemplateFile::fromJson(base, &note).has_value());
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
}

// JSON has no notation for infinity or NaN, so writing returns nothing instead of a document that
// would not bring the value back.
TEST(ExportTemplateJson, WritingFailsOnNonFiniteFloats)
{
    ExportTemplateStyle style;
    style.margins.top = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(style.toJson().has_value());
    // Starts again from a finite style; otherwise the infinite margin would still cause the
    // failure and hide the second case.
    style = ExportTemplateStyle();
    // A single NaN in the last heading is enough to fail the whole file, so the check has to reach
    // into the nested styles.
    style.headings[2].afterSpacing = notANumber;
    EXPECT_FALSE(ExportTemplateFile(QUuid::createUuid(), {}, false, style).toJson().has_value());
}

// Members can be assigned directly, past the limits the constructor applies. Code that edits a
// style has to continue with the value clamped() returns, which obeys the same limits and again
// has three headings.
TEST(ExportTemplateModel, ClampedRepairsAssignedFields)
{
    ExportTemplateStyle style;
    style.body.size = 100;
    style.title.colorHex = QStringLiteral("#abcdef");
    style.headings.removeLast();
    style.table.cellPadding = -1;
    // Only the two letters e in this word are hexadecimal digits, so the border colour falls back.
    style.tableBorderColor = QStringLiteral("nonsense");
    const ExportTemplateStyle fixed = style.clamped();
    EXPECT_EQ(fixed.body.size, 72);
    EXPECT_EQ(fixed.title.colorHex, QStringLiteral("ABCDEF"));
    EXPECT_EQ(fixed.headings.size(), 3);
    EXPECT_EQ(fixed.table.cellPadding, 0);
    EXPECT_EQ(fixed.tableBorderColor, QStringLiteral("404040"));
    // A style already in range comes back equal, so clamping without need does not count as an
    // edit.
    EXPECT_EQ(ExportTemplateStyle().clamped(), ExportTemplateStyle());
}
