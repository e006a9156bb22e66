#pragma once

#include <QString>

#include <optional>

// A figure written as an amount: digits with thousands grouped by commas or not, decimals
// after a point, a sign or a currency sign before it, a negative in brackets ("¥18,624.59",
// "-$1,043.31", "(1,200.00)"). The readings, the columns' checks and the totals take an
// amount's form from here, so that they agree on what one is.
struct AmountForm {
    // Its value in units of its last decimal place, and how many decimals it has.
    long long units = 0;
    int decimals = 0;

    // `text` read as an amount (spaces left out); none where it is written otherwise or is
    // too long to add up.
    static std::optional<AmountForm> of(const QString &text);
    // Whether `text` is written as money is, and as no code or count: thousands grouped
    // by commas, with cents or none ("18,089.55", "2,315"), or cents ("11.50").
    static bool isMoney(const QString &text);
    // The pattern of a whole number grouped by thousands, parted by any of `separators`
    // ("1,280", "24,870,895"), to set inside a larger pattern.
    static QString groupedDigits(const QString &separators = QStringLiteral(","));
};
