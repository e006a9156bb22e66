// How a figure written as an amount is read: its value, whether it is written as money,
// and the grouping by thousands the readings and the checks look for inside a text.
#include "AmountForm.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

TEST(AmountForm, ReadsAmountsAsWritten)
{
    const struct Case {
        QString text;
        std::optional<long long> units;
        int decimals = 0;
    } cases[] = {
        {QStringLiteral("¥18,624.59"), 1862459, 2},
        {QStringLiteral("-$1,043.31"), -104331, 2},
        {QStringLiteral("$-12.50"), -1250, 2},
        {QStringLiteral("(1,200.00)"), -120000, 2},
        {QStringLiteral("2,315,000"), 2315000, 0},
        {QStringLiteral("0.05"), 5, 2},
        {QStringLiteral("103.0%"), std::nullopt},
        {QStringLiteral("1,23,45"), std::nullopt},
        {QStringLiteral("(12.00"), std::nullopt},
        {QStringLiteral("2025-10-09"), std::nullopt},
        {QStringLiteral("¥S87.95"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<AmountForm> amount = AmountForm::of(c.text);
        ASSERT_EQ(amount.has_value(), c.units.has_value()) << c.text.toStdString();
        if (amount) {
            EXPECT_EQ(amount->units, *c.units) << c.text.toStdString();
            EXPECT_EQ(amount->decimals, c.decimals) << c.text.toStdString();
        }
    }
}

TEST(AmountForm, TellsMoneyFromCodesAndCounts)
{
    for (const char *money : {"18,089.55", "2,315", "1,234,567.00", "11.50", "0.05"})
        EXPECT_TRUE(AmountForm::isMoney(QString::fromUtf8(money))) << money;
    // A code's digits, a count, a version, a grouping broken or with a sign before it.
    for (const char *other : {"11-D", "2025", "3.5", "1,23", "12,3456", "1,234.5", "-1,234.00", "1,234.00 ", ""})
        EXPECT_FALSE(AmountForm::isMoney(QString::fromUtf8(other))) << other;
}

TEST(AmountForm, GroupsThousandsByTheSeparatorsGiven)
{
    const QRegularExpression byCommas(QStringLiteral("^") + AmountForm::groupedDigits() + QStringLiteral("$"));
    const QRegularExpression bySpaces(QStringLiteral("^") + AmountForm::groupedDigits(QStringLiteral(", ")) + QStringLiteral("$"));
    EXPECT_TRUE(byCommas.match(QStringLiteral("24,870,895")).hasMatch());
    EXPECT_FALSE(byCommas.match(QStringLiteral("24 870 895")).hasMatch());
    EXPECT_FALSE(byCommas.match(QStringLiteral("1280")).hasMatch());
    EXPECT_FALSE(byCommas.match(QStringLiteral("1234,567")).hasMatch());
    EXPECT_TRUE(bySpaces.match(QStringLiteral("24 870,895")).hasMatch());
}
