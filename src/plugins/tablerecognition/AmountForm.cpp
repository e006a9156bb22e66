/*
 * Turns a written amount into a whole number of its smallest units plus a count of decimals, and
 * tells whether a text is written like money. Both patterns take their thousands grouping from
 * groupedDigits().
 */
#include "AmountForm.h"

#include <QRegularExpression>

std::optional<AmountForm> AmountForm::of(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(?<open>\\()?(?<sign>[-\u2212])?[¥$€£]?(?<after>[-\u2212])?(?<int>")
                                         + groupedDigits()
                                         + QStringLiteral("|\\d+)(?:\\.(?<dec>\\d+))?(?<close>\\))?$"));
    const QString trimmed = QString(text).remove(u' ');
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const bool bracketed = match.hasCaptured(u"open");
    // A lone bracket is no amount: "(5" and "5)" are both refused.
    if (bracketed != match.hasCaptured(u"close"))
        return std::nullopt;
    const QString digits = match.captured(u"int").remove(u',') + match.captured(u"dec");
    // Within what a long long holds once brought to another figure's decimals.
    if (digits.size() > 13 || match.captured(u"dec").size() > 4)
        return std::nullopt;
    AmountForm amount;
    amount.decimals = int(match.captured(u"dec").size());
    amount.units = digits.toLongLong();
    // Brackets and minus signs do not cancel out: "(1234.50)" and "-1234.50" both give units
    // -123450 with 2 decimals.
    if (bracketed || match.hasCaptured(u"sign") || match.hasCaptured(u"after"))
        amount.units = -amount.units;
    return amount;
}

bool AmountForm::isMoney(const QString &text)
{
    // Needs grouping or exactly two decimals: "12.50" passes, "1234" and "12.5" do not.
    static const QRegularExpression money(QStringLiteral("^(?:") + groupedDigits()
                                          + QStringLiteral("(?:\\.\\d{2})?|\\d+\\.\\d{2})$"));
    return money.match(text).hasMatch();
}

QString AmountForm::groupedDigits(const QString &separators)
{
    // At least one separator is required: with "," it matches "1,234,567" but not "123".
    return QStringLiteral("\\d{1,3}(?:[%1]\\d{3})+").arg(separators);
}
