#include "TotalCheck.h"

#include "AmountForm.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Digits small figures draw alike: a dotted zero read 6 or 8, 3 and 8, 5 and 6, 1 and 7.
constexpr std::array<std::pair<int, int>, 13> lookAlikeDigits = {{
    {0, 6}, {0, 8}, {0, 9}, {3, 8}, {5, 6}, {6, 8}, {1, 7}, {5, 8}, {8, 9}, {3, 5}, {2, 7}, {1, 4}, {4, 9},
}};

struct Figure {
    int row = 0;
    AmountForm amount;
    bool negative = false;
    QString digits; // as written, leading zeros and all
};

QString digitsOf(const QString &text)
{
    QString out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](QChar c) { return c.isDigit(); });
    return out;
}

long long power10(int n)
{
    long long out = 1;
    while (n-- > 0)
        out *= 10;
    return out;
}

// Whether `wanted`, a number of 1s and 0s counted from `digits`' last one, has its 1s
// only where `digits` holds `read`: the places whose digits, read otherwise, make the
// change.
bool readAt(const QString &digits, long long wanted, int read)
{
    if (wanted <= 0)
        return false;
    for (qsizetype p = digits.size() - 1; p >= 0 && wanted > 0; --p, wanted /= 10) {
        const long long bit = wanted % 10;
        if (bit > 1 || (bit == 1 && digits[p].digitValue() != read))
            return false;
    }
    return wanted == 0;
}

// Whether `f` read with some of its `read` digits for `other` ones changes by `needed`
// units of `decimals`.
bool explains(const Figure &f, long long needed, int decimals)
{
    const long long scale = power10(decimals - f.amount.decimals);
    // The magnitude changes by the needed change with the figure's sign.
    const long long change = f.negative ? -needed : needed;
    for (const auto &[a, b] : lookAlikeDigits) {
        for (const auto &[read, other] : {std::pair{a, b}, std::pair{b, a}}) {
            const long long step = (other - read) * scale;
            if (change % step == 0 && readAt(f.digits, change / step, read))
                return true;
        }
    }
    return false;
}

} // namespace

bool TotalCheck::labelsTotal(const QString &text)
{
    static const QRegularExpression label(QStringLiteral(
        "^\\s*(?:(?:总|合|小|共)\\s*计|总\\s*额|合\\s*计\\s*金\\s*额|(?:grand\\s+)?totals?|sum|gesamt|summe)\\s*[:：]?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return label.match(text).hasMatch();
}

QList<QList<bool>> TotalCheck::doubted(const QList<QStringList> &rows)
{
    QList<QList<bool>> out;
    qsizetype columns = 0;
    for (const QStringList &row : rows) {
        out.append(QList<bool>(row.size(), false));
        columns = std::max(columns, row.size());
    }
    const auto textAt = [&rows](qsizetype r, qsizetype c) { return c < rows[r].size() ? rows[r][c] : QString(); };
    qsizetype above = 0; // the first row a total may add up, below the one before
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const auto labelAt = std::find_if(rows[r].begin(), rows[r].end(), [](const QString &t) { return !t.trimmed().isEmpty(); });
        if (labelAt == rows[r].end() || !labelsTotal(*labelAt))
            continue;
        const qsizetype labelColumn = labelAt - rows[r].begin();
        for (qsizetype c = labelColumn + 1; c < columns; ++c) {
            const std::optional<AmountForm> totalAmount = AmountForm::of(textAt(r, c));
            if (!totalAmount)
                continue;
            // The figures right above, up to the header or the total before: every cell
            // read as an amount, or empty.
            std::vector<Figure> body;
            bool read = true;
            for (qsizetype b = r - 1; b >= above; --b) {
                const QString text = textAt(b, c);
                if (text.trimmed().isEmpty())
                    continue;
                const std::optional<AmountForm> amount = AmountForm::of(text);
                if (!amount) {
                    // The header: a body row above it would be one not read as a figure.
                    for (qsizetype h = b - 1; h >= above && read; --h)
                        read = textAt(h, c).trimmed().isEmpty() || !AmountForm::of(textAt(h, c));
                    break;
                }
                body.push_back({int(b), *amount, amount->units < 0, digitsOf(text)});
            }
            if (!read || body.size() < 2)
                continue;
            int decimals = totalAmount->decimals;
            for (const Figure &f : body)
                decimals = std::max(decimals, f.amount.decimals);
            const Figure total{int(r), *totalAmount, totalAmount->units < 0, digitsOf(textAt(r, c))};
            long long sum = 0;
            for (const Figure &f : body)
                sum += f.amount.units * power10(decimals - f.amount.decimals);
            const long long miss = total.amount.units * power10(decimals - total.amount.decimals) - sum;
            if (miss == 0)
                continue;
            // Which cells a look-alike digit read for another, once or more in the cell
            // (a dotted zero read 6 in every place: "¥6,860.66"), would put right.
            std::vector<int> explaining;
            for (const Figure &f : body) {
                if (explains(f, miss, decimals))
                    explaining.push_back(f.row);
            }
            if (explains(total, -miss, decimals))
                explaining.push_back(total.row);
            if (explaining.empty() || int(explaining.size()) > mostExplaining)
                continue;
            for (const int row : explaining)
                out[row][c] = true;
        }
        above = r + 1;
    }
    return out;
}
