/*
 * Checks small text and value conversions that other code relies on being exact: filling
 * placeholders, joining sentences, counting seconds from the start of 2001 and writing UUIDs. The
 * tests are independent and share no state. The first two run tables of cases, the others convert
 * a value and read it back.
 */
#include "settings/Localization.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <gtest/gtest.h>

TEST(Localization, SubstituteReplacesPlaceholdersLeftToRight)
{
    struct Case { QString pattern; QStringList args; QString expected; };
    // Surplus placeholders stay in the text and surplus arguments are ignored. Inserted text is
    // not scanned again: "%@%@" with "%@" and "y" gives "%@y", because "y" goes to the second
    // placeholder of the pattern.
    const Case cases[] = {
        {QStringLiteral("%@ 个文件"), {QStringLiteral("2")}, QStringLiteral("2 个文件")},
        {QStringLiteral("a %@ b %@"), {QStringLiteral("1")}, QStringLiteral("a 1 b %@")},
        {QStringLiteral("none"), {QStringLiteral("x")}, QStringLiteral("none")},
        {QStringLiteral("%@%@"), {QStringLiteral("%@"), QStringLiteral("y")}, QStringLiteral("%@y")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Localization::substitute(c.pattern, c.args), c.expected) << c.pattern.toStdString();
}

TEST(Localization, SentencesAreJoinedAsTheirLanguageWritesThem)
{
    struct Case { QStringList sentences; QString expected; };
    // A space is added after Latin punctuation but not after the Chinese full stop, nor where the
    // first sentence already ends in one. Empty sentences add neither text nor a space.
    const Case cases[] = {
        {{QStringLiteral("没有加密。"), QStringLiteral("同步关闭时。")}, QStringLiteral("没有加密。同步关闭时。")},
        {{QStringLiteral("It is not encrypted."), QStringLiteral("With sync off.")},
         QStringLiteral("It is not encrypted. With sync off.")},
        {{QStringLiteral("Sync is on:"), QStringLiteral("see %@")}, QStringLiteral("Sync is on: see %@")},
        {{QStringLiteral("One. "), QStringLiteral("Two.")}, QStringLiteral("One. Two.")},
        {{QStringLiteral("Alone."), QString()}, QStringLiteral("Alone.")},
        {{QString(), QStringLiteral("第二句。")}, QStringLiteral("第二句。")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Localization::sentences(c.sentences), c.expected) << c.expected.toStdString();
}

TEST(ReferenceDate, SecondsSince2001RoundTrip)
{
    EXPECT_EQ(ReferenceDate::toSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
    // One day is 86400 seconds, so this is half a second into 2 January. A half is exact in
    // binary, which allows comparison without a tolerance.
    const QDateTime t = ReferenceDate::fromSeconds(86400.5);
    EXPECT_EQ(t.toUTC(), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC));
}

TEST(UuidText, CanonicalUpperCase)
{
    const QUuid id = QUuid::createUuid();
    const QString text = UuidText::toString(id);
    // 32 hex digits and four hyphens, without the braces that QUuid::toString() adds by default.
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_EQ(UuidText::parse(text), id);
    // Parsing accepts either case although writing always gives upper case; the braced form is
    // refused.
    EXPECT_EQ(UuidText::parse(text.toLower()), id);
    EXPECT_FALSE(UuidText::parse(QStringLiteral("{") + text + QStringLiteral("}")).has_value());
    EXPECT_FALSE(UuidText::parse(QStringLiteral("not-a-uuid")).has_value());
}
