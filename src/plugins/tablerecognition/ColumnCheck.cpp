#include "ColumnCheck.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

#include <algorithm>

namespace {

QChar kind(QChar c)
{
    if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF)
        return u'C';
    if (c.isDigit())
        return u'9';
    if (c.isUpper())
        return u'A';
    if (c.isLower())
        return u'a';
    return c;
}

// What a character may have been before Tesseract misread it.
QString lookAlikes(QChar c)
{
    switch (c.unicode()) {
    case u'$': case u'§': return QStringLiteral("S5");
    case u'S': case u's': return QStringLiteral("5");
    case u'5': return QStringLiteral("S");
    case u'O': case u'o': case u'D': case u'Q': return QStringLiteral("0");
    case u'0': return QStringLiteral("Oo");
    case u'l': case u'I': case u'i': case u'|': case u'!': case u'J': case u'j': return QStringLiteral("1");
    case u'1': return QStringLiteral("lI");
    case u'B': return QStringLiteral("8");
    case u'8': return QStringLiteral("B");
    case u'Z': case u'z': return QStringLiteral("2");
    case u'2': return QStringLiteral("Z");
    case u'G': case u'b': return QStringLiteral("6");
    case u'g': case u'q': return QStringLiteral("9");
    case u' ': return QStringLiteral(",.");
    default: return {};
    }
}

// `text` with at most two look-alikes changed so that its shape is `wanted`; none when no
// such change exists.
std::optional<QString> reshaped(const QString &text, const QString &wanted)
{
    QList<qsizetype> places;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!lookAlikes(text[i]).isEmpty())
            places.append(i);
    }
    if (places.size() > 12)
        return std::nullopt;
    for (qsizetype a = 0; a < places.size(); ++a) {
        for (const QChar first : lookAlikes(text[places[a]])) {
            QString one = text;
            one[places[a]] = first;
            if (ColumnCheck::shape(one) == wanted)
                return one;
        }
    }
    for (qsizetype a = 0; a < places.size(); ++a) {
        for (qsizetype b = a + 1; b < places.size(); ++b) {
            for (const QChar first : lookAlikes(text[places[a]])) {
                for (const QChar second : lookAlikes(text[places[b]])) {
                    QString two = text;
                    two[places[a]] = first;
                    two[places[b]] = second;
                    if (ColumnCheck::shape(two) == wanted)
                        return two;
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace

QString ColumnCheck::shape(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const QChar k = kind(c);
        const bool run = k == u'A' || k == u'a' || k == u'9' || k == u'C';
        if (!(run && !out.isEmpty() && out.back() == k))
            out += k;
    }
    return out;
}

namespace {

// The shape most cells of the column share, by `shapeOf`: at least three of them, and most
// of the cells (a first cell of a shape no other has, the column's name, not counted, and
// said by `named`). Empty when none is.
QString commonShape(const QStringList &column, QString (*shapeOf)(const QString &), bool *named = nullptr)
{
    QHash<QString, int> counts;
    int cells = 0;
    for (const QString &text : column) {
        if (text.isEmpty())
            continue;
        ++cells;
        ++counts[shapeOf(text)];
    }
    const bool name = column.size() >= 4 && !column.first().isEmpty() && counts.value(shapeOf(column.first())) == 1;
    if (named)
        *named = name;
    if (name)
        --cells;
    QString common;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return most < 3 || most * 2 <= cells ? QString() : common;
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

QString ColumnCheck::numberShape(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("\\d+(,\\d{3})+(?!\\d)"));
    return shape(QString(text).replace(grouped, QStringLiteral("0")));
}

QList<bool> ColumnCheck::doubtful(const QStringList &column)
{
    QList<bool> out(column.size(), false);
    bool named = false;
    const QString common = commonShape(column, numberShape, &named);
    if (!common.contains(u'9'))
        return out;
    for (qsizetype i = named ? 1 : 0; i < column.size(); ++i)
        out[i] = hasDigit(column[i]) && numberShape(column[i]) != common;
    return out;
}

bool ColumnCheck::hasStraySign(const QString &text)
{
    static const QString stray = QStringLiteral("?|[]{}\\");
    return hasDigit(text) && std::any_of(text.begin(), text.end(), [](QChar c) { return stray.contains(c); });
}

QStringList ColumnCheck::corrected(const QStringList &column)
{
    const QString common = commonShape(column, shape);
    if (common.isEmpty())
        return column;
    QStringList out = column;
    for (QString &text : out) {
        if (text.isEmpty() || shape(text) == common)
            continue;
        if (const std::optional<QString> fixed = reshaped(text, common))
            text = *fixed;
    }
    return out;
}

namespace {

// Whether `text` and `other` are neighbouring labels of one series: the same letters
// before numbers one apart ("Q1" and "Q2", "H2" and "H1").
bool nextInSeries(const QString &text, const QString &other)
{
    static const QRegularExpression label(QStringLiteral("^(\\D+)(\\d{1,3})$"));
    const QRegularExpressionMatch a = label.match(text);
    const QRegularExpressionMatch b = label.match(other);
    return a.hasMatch() && b.hasMatch() && a.captured(1) == b.captured(1)
        && std::abs(a.captured(2).toInt() - b.captured(2).toInt()) == 1;
}

} // namespace

QStringList ColumnCheck::correctedRow(const QStringList &row)
{
    QHash<QString, int> counts;
    for (const QString &text : row) {
        if (!text.isEmpty())
            ++counts[shape(text)];
    }
    // The cells beside each cell, empty ones passed over.
    QList<qsizetype> filled;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (!row[i].isEmpty())
            filled.append(i);
    }
    QStringList out = row;
    for (qsizetype f = 0; f < filled.size(); ++f) {
        QString &text = out[filled[f]];
        if (text.contains(u' '))
            continue;
        const QString own = shape(text);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.key() == own || !it.key().contains(u'9') || it.key().size() > 4)
                continue;
            const std::optional<QString> fixed = reshaped(text, it.key());
            // One look-alike only, a letter taken for a digit.
            if (!fixed || fixed->size() != text.size())
                continue;
            int changed = 0;
            bool digitsOnly = true;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if ((*fixed)[i] != text[i]) {
                    ++changed;
                    digitsOnly = digitsOnly && (*fixed)[i].isDigit();
                }
            }
            // Two others of the shape make a series; one only where it stands beside the
            // cell and numbers on from it ("Item Ql Q2 Total").
            const auto beside = [&](qsizetype g) {
                return g >= 0 && g < filled.size() && nextInSeries(*fixed, row[filled[g]]);
            };
            if (changed == 1 && digitsOnly && (it.value() >= 2 || beside(f - 1) || beside(f + 1))) {
                text = *fixed;
                break;
            }
        }
    }
    return out;
}
