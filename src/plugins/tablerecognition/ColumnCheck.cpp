#include "ColumnCheck.h"

#include "AmountForm.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <optional>
#include <utility>

#include <algorithm>

namespace {

bool isChinese(QChar c)
{
    return c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF;
}

QChar kind(QChar c)
{
    if (isChinese(c))
        return u'C';
    if (c.isDigit())
        return u'9';
    if (c.isUpper())
        return u'A';
    if (c.isLower())
        return u'a';
    return c;
}

QChar scriptKind(QChar c)
{
    if (c.isDigit())
        return u'9';
    if (c.isLetter())
        return c.unicode() < 0x2E80 ? u'a' : u'C';
    if (c.isSpace())
        return u' ';
    return c;
}

// `text` by `kindOf` its characters, a run of one of `runKinds` as one.
QString runsOf(const QString &text, QChar (*kindOf)(QChar), QStringView runKinds)
{
    QString out;
    for (const QChar c : text) {
        const QChar k = kindOf(c);
        if (out.isEmpty() || out.back() != k || !runKinds.contains(k))
            out += k;
    }
    return out;
}

} // namespace

QString ColumnCheck::lookAlikes(QChar c)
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
    case u'十': return QStringLiteral("+"); // a plus before a figure, read as ten
    case u'+': case u'士': return QStringLiteral("±"); // its bar below lost, or read as a character
    default: return {};
    }
}

namespace {

// The shape of a text with the sign before a figure left out: gains and losses ("+4.6%",
// "-1.9%") are figures of one shape.
QString signlessShape(const QString &text)
{
    static const QRegularExpression sign(QStringLiteral("(^|\\s)[+\\-\u2212](?=\\d)"));
    // An accountant's negative stands in brackets ("(1,234.50)"): the number's own shape.
    static const QRegularExpression bracketed(QStringLiteral("^\\(([¥$€£]?\\d[\\d,]*(?:\\.\\d+)?%?)\\)$"));
    return ColumnCheck::shape(QString(text).replace(bracketed, QStringLiteral("\\1")).replace(sign, QStringLiteral("\\1")));
}

// `text` with at most two look-alikes changed so that its shape (by `shapeOf`) is
// `wanted`; none when no such change exists.
std::optional<QString> reshaped(const QString &text, const QString &wanted,
                                QString (*shapeOf)(const QString &) = ColumnCheck::shape)
{
    QList<qsizetype> places;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!ColumnCheck::lookAlikes(text[i]).isEmpty())
            places.append(i);
    }
    if (places.size() > 12)
        return std::nullopt;
    for (qsizetype a = 0; a < places.size(); ++a) {
        for (const QChar first : ColumnCheck::lookAlikes(text[places[a]])) {
            QString one = text;
            one[places[a]] = first;
            if (shapeOf(one) == wanted)
                return one;
        }
    }
    for (qsizetype a = 0; a < places.size(); ++a) {
        for (qsizetype b = a + 1; b < places.size(); ++b) {
            for (const QChar first : ColumnCheck::lookAlikes(text[places[a]])) {
                for (const QChar second : ColumnCheck::lookAlikes(text[places[b]])) {
                    QString two = text;
                    two[places[a]] = first;
                    two[places[b]] = second;
                    if (shapeOf(two) == wanted)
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
    return runsOf(text, kind, u"Aa9C");
}

QString ColumnCheck::scriptShape(const QString &text)
{
    return runsOf(text, scriptKind, u"a9C ");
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
    return signlessShape(QString(text).replace(grouped, QStringLiteral("0")));
}

namespace {

bool hasChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), isChinese);
}

bool hasLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// `text` without the spaces between a Chinese character and a digit.
QString withoutScriptSpaces(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("(?<=[\\x{3400}-\\x{9fff}]) +(?=\\d)|(?<=\\d) +(?=[\\x{3400}-\\x{9fff}])"));
    return QString(text).replace(space, QString());
}

// What the cells of a column are, counted once for the column: each cell is then judged
// against the others (itself taken out of the counts) in constant time.
struct ColumnKinds {
    explicit ColumnKinds(const QStringList &column)
    {
        static const QRegularExpression lettersAmongDigits(QStringLiteral("[\\d.,][A-Za-z]+\\d|\\d[A-Za-z]+[\\d.,]"));
        // The first cell, the column's name, is not counted with the body.
        for (qsizetype i = 0; i < column.size(); ++i) {
            const QString &text = column[i];
            if (text.isEmpty())
                continue;
            withLettersAmongDigits += lettersAmongDigits.match(text).hasMatch() ? 1 : 0;
            if (i == 0)
                continue;
            ++body;
            worded += hasLetter(text) ? 1 : 0;
            chinese += hasChinese(text) ? 1 : 0;
            withDigits += hasDigit(text) ? 1 : 0;
        }
    }
    int body = 0;
    int worded = 0; // with letters, Chinese or Latin
    int chinese = 0;
    int withDigits = 0;
    int withLettersAmongDigits = 0;
};

// A reading of Latin letters in a column whose other cells with words are all Chinese
// ("SANE" among "1号厅", "B座5楼", "线上"; a cell of marks or digits alone says nothing):
// Chinese characters Tesseract took for letters. The first cell, the column's name,
// neither counts nor is doubted; the words tables write for "none" are no misreading.
bool latinAmongChinese(const QStringList &column, const ColumnKinds &kinds, qsizetype i)
{
    static const QRegularExpression none(QStringLiteral("^(n/?a|none|null|tbd)$"), QRegularExpression::CaseInsensitiveOption);
    const QString &text = column[i];
    if (i == 0 || hasChinese(text) || !hasLetter(text) || none.match(text).hasMatch())
        return false;
    const int others = kinds.worded - 1;
    return others >= 3 && kinds.chinese == others;
}

// A digit a letter looks like, inside a word's letters ("1z4" for "lz4"), in a column of
// words most of which hold no digit.
bool digitAmongLetters(const QStringList &column, const ColumnKinds &kinds, qsizetype i)
{
    static const QRegularExpression inWord(QStringLiteral("(?<![\\w.,-])[01568](?=[A-Za-z])|(?<=[A-Za-z])[01568](?=[A-Za-z])"));
    if (i == 0 || !inWord.match(column[i]).hasMatch())
        return false;
    const int others = kinds.body - 1;
    const int withDigits = kinds.withDigits - 1; // the cell has one
    return others >= 3 && withDigits * 4 <= others;
}

// A letter Tesseract takes a digit for, inside a number ("1O5", "2,4S6"), in a column
// where no other cell has a letter among its digits (as codes like "A1B2" have).
bool letterAmongDigits(const QStringList &column, const ColumnKinds &kinds, qsizetype i)
{
    static const QRegularExpression inNumber(
        QStringLiteral("(?<=[\\d.,])[OoIlSBGDZ](?=\\d)|(?<=\\d)[OoIlSBGDZ](?=[\\d.,])"));
    // The cell's own letter among digits is counted with the column's.
    return inNumber.match(column[i]).hasMatch() && kinds.withLettersAmongDigits <= 1;
}

// A letter a digit shrunk or cut short looks like, after a digit, where most of the
// column's other cells hold a digit in its place ("SKU-836C-B" among "SKU-8899-C",
// "SKU-1931-B": a zero that lost its right side to a thumbnail's sampling reads "C"). The
// cells of one length in a column of codes are written alike, place by place; figures
// (a sign or a digit first) of any length alike from their end, against the column's
// other figures (the cents of "¥5,895.0B" among "¥543.73" and "-¥31,635.98": a small 8
// read as B), where no letter follows it (a unit's, "64GB" among "76x76" and "24/6"). A
// code's letters count from its start only ("RP2O40" beside "ESP32S3").
bool letterWhereTheColumnHasDigits(const QStringList &column, qsizetype i)
{
    static const QString digitLike = QStringLiteral("OoDQCcIlSBGZ");
    const QString &text = column[i];
    if (i == 0)
        return false;
    const auto mostlyDigits = [&](auto placeIn) {
        int alike = 0;
        int digits = 0;
        for (qsizetype k = 1; k < column.size(); ++k) {
            const std::optional<QChar> c = k == i ? std::nullopt : placeIn(column[k]);
            if (!c)
                continue;
            ++alike;
            digits += c->isDigit() ? 1 : 0;
        }
        return alike >= 3 && digits * 3 >= alike * 2;
    };
    static const QRegularExpression figure(QStringLiteral("^[-+\u2212]?[¥$€£]?\\d"));
    const bool isFigure = text.contains(figure);
    for (qsizetype at = 1; at < text.size(); ++at) {
        if (!digitLike.contains(text[at]) || !text[at - 1].isDigit())
            continue;
        const bool fromStart = mostlyDigits([&](const QString &other) -> std::optional<QChar> {
            return other.size() == text.size() ? std::optional<QChar>(other[at]) : std::nullopt;
        });
        if (fromStart)
            return true;
        const bool beforeALetter = at + 1 < text.size() && text[at + 1].isLetter();
        if (!isFigure || beforeALetter)
            continue;
        const qsizetype fromEnd = text.size() - at;
        const bool fromItsEnd = mostlyDigits([&](const QString &other) -> std::optional<QChar> {
            return other.size() >= fromEnd && other.contains(figure) ? std::optional<QChar>(other[other.size() - fromEnd])
                                                                     : std::nullopt;
        });
        if (fromItsEnd)
            return true;
    }
    return false;
}

} // namespace

QList<bool> ColumnCheck::spacedUnlikeItsLike(const QStringList &line)
{
    // The shapes each shape without such spaces is seen in.
    QHash<QString, QSet<QString>> spacings;
    QStringList bare(line.size());
    QStringList own(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i].isEmpty())
            continue;
        bare[i] = shape(withoutScriptSpaces(line[i]));
        own[i] = shape(line[i]);
        spacings[bare[i]].insert(own[i]);
    }
    QList<bool> out(line.size(), false);
    for (qsizetype i = 0; i < line.size(); ++i)
        out[i] = !line[i].isEmpty() && withoutScriptSpaces(line[i]) != line[i] && spacings.value(bare[i]).size() > 1;
    return out;
}

namespace {

// The metres a figure ends in: the prefix ("k" of "km", none of "m") and the power (1
// for "m", 2 for "㎡" and "m²", 3 for "m³" and "㎥"); none for any other text.
std::optional<std::pair<QString, int>> metres(const QString &text)
{
    QString unit = text.trimmed();
    int power = 1;
    if (unit.endsWith(u'㎡') || unit.endsWith(u'㎥')) {
        power = unit.endsWith(u'㎡') ? 2 : 3;
        unit = unit.chopped(1) + u'm';
    } else if (unit.endsWith(u'²') || unit.endsWith(u'³')) {
        power = unit.endsWith(u'²') ? 2 : 3;
        unit.chop(1);
    }
    if (!unit.endsWith(u'm'))
        return std::nullopt;
    unit.chop(1);
    QString prefix;
    if (!unit.isEmpty() && QStringLiteral("kcdm").contains(unit.back())) {
        prefix = unit.back();
        unit.chop(1);
    }
    unit = unit.trimmed();
    if (unit.isEmpty() || !unit.back().isDigit())
        return std::nullopt;
    return std::pair(prefix, power);
}

} // namespace

QList<bool> ColumnCheck::lostPowers(const QStringList &line)
{
    QList<std::optional<std::pair<QString, int>>> units;
    for (const QString &text : line)
        units.append(metres(text));
    // The power the line's name asks for: an area is never in plain metres, a volume never
    // in square ones, however many of its cells lost their raised digit alike.
    int named = 0;
    if (!line.isEmpty()) {
        const QString &name = line.first();
        if (name.contains(QStringLiteral("面积")) || name.contains(QStringLiteral("area"), Qt::CaseInsensitive))
            named = 2;
        else if (name.contains(QStringLiteral("容积")) || name.contains(QStringLiteral("体积"))
                 || name.contains(QStringLiteral("volume"), Qt::CaseInsensitive))
            named = 3;
    }
    QList<bool> out(line.size(), false);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!units[i]) {
            // Under an area's or a volume's name, a figure with an "m" or "n" in a unit that
            // is no metres: a ㎡ misread ("289mi", "204nî").
            static const QRegularExpression digit(QStringLiteral("\\d"));
            const qsizetype end = line[i].lastIndexOf(digit);
            const QString unit = end < 0 ? QString() : line[i].mid(end + 1).trimmed();
            out[i] = named && i > 0 && !unit.isEmpty() && unit.size() <= 3
                && (unit.contains(u'm') || unit.contains(u'n')) && std::all_of(unit.begin(), unit.end(), [](QChar c) {
                       return c.isLetter() && c.unicode() < 0x250;
                   });
            continue;
        }
        if (named) {
            out[i] = units[i]->second != named;
            continue;
        }
        if (units[i]->second != 1)
            continue;
        const auto raised = std::count_if(units.cbegin(), units.cend(), [&](const auto &unit) {
            return unit && unit->first == units[i]->first && unit->second > 1;
        });
        out[i] = raised >= 2;
    }
    return out;
}

QList<bool> ColumnCheck::misreadUnits(const QStringList &line)
{
    // What follows a figure's last digit, short as a unit is.
    static const QRegularExpression figureUnit(QStringLiteral("\\d\\s?([^\\d\\s]{1,4})$"));
    QStringList units;
    QHash<QString, int> counts;
    for (const QString &text : line) {
        const QRegularExpressionMatch m = figureUnit.match(text);
        units.append(m.hasMatch() ? m.captured(1) : QString());
        if (m.hasMatch())
            ++counts[m.captured(1)];
    }
    // Units are squared or cubed; ¹ is left for a reciprocal ("s⁻¹").
    static const QString strangePowers = QStringLiteral("⁰⁴⁵⁶⁷⁸⁹");
    QList<bool> out(line.size(), false);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QString &unit = units[i];
        if (unit.isEmpty())
            continue;
        bool otherCase = false;
        if (counts.value(unit) == 1) {
            for (auto it = counts.cbegin(); it != counts.cend() && !otherCase; ++it)
                otherCase = it.value() >= 2 && it.key() != unit && it.key().compare(unit, Qt::CaseInsensitive) == 0;
        }
        // A power of ten ("×10⁶") raises a digit, not a unit's letters.
        const bool strangePower = unit.size() >= 2 && unit[unit.size() - 2].isLetter() && strangePowers.contains(unit.back());
        out[i] = otherCase || strangePower;
    }
    return out;
}

QList<bool> ColumnCheck::lostBars(const QStringList &line)
{
    const bool plusMinus = std::any_of(line.begin(), line.end(), [](const QString &text) { return text.contains(u'±'); });
    QList<bool> out(line.size(), false);
    for (qsizetype i = 0; plusMinus && i < line.size(); ++i)
        out[i] = hasDigit(line[i]) && line[i].contains(u'+');
    return out;
}

QList<bool> ColumnCheck::otherNumbers(const QStringList &line)
{
    QList<bool> out(line.size(), false);
    bool named = false;
    const QString common = commonShape(line, numberShape, &named);
    if (!common.contains(u'9'))
        return out;
    for (qsizetype i = named ? 1 : 0; i < line.size(); ++i)
        out[i] = hasDigit(line[i]) && numberShape(line[i]) != common;
    return out;
}

bool ColumnCheck::mixedNumbers(const QStringList &column)
{
    return ColumnKinds(column).withDigits >= 3 && !commonShape(column, numberShape).contains(u'9');
}

namespace {

// A column writes its fractions with one mark. Where its numbers part them by a point in
// some cells and by a comma in others (a comma before other than three digits that end the
// number groups no thousands), the readers took one for the other, as a small font draws
// them all but alike. The tables read here write a point: each comma is in doubt, also
// where most cells read one (the points are then doubted for their shape).
QList<bool> decimalMarksUnlike(const QStringList &column)
{
    static const QRegularExpression point(QStringLiteral("\\d\\.\\d"));
    static const QRegularExpression comma(QStringLiteral("\\d,(\\d{1,2}|\\d{4,})(?![\\dA-Za-z])"));
    QList<bool> out(column.size(), false);
    const bool points = std::any_of(column.begin(), column.end(), [](const QString &t) { return t.contains(point); });
    const bool commas = std::any_of(column.begin(), column.end(), [](const QString &t) { return t.contains(comma); });
    if (!points || !commas)
        return out;
    for (qsizetype i = 0; i < column.size(); ++i)
        out[i] = column[i].contains(comma);
    return out;
}

// The marks between the runs of digits of a figure written with nothing but single marks
// between them ("18:41", "2025-01-02", "4.156,97"), and the figure's frame: how many runs,
// and the length of each but the first (the first grows with the figure; the others are
// fields of fixed width, minutes, cents, groups of thousands). None for another text.
struct Separated {
    QString frame;
    QString marks;
};

std::optional<Separated> separated(const QString &text)
{
    const auto first = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    const auto last = std::find_if(text.rbegin(), text.rend(), [](QChar c) { return c.isDigit(); });
    if (first == text.end())
        return std::nullopt;
    Separated out;
    int run = 0;
    bool firstRun = true;
    for (auto it = first; it != last.base(); ++it) {
        if (it->isDigit()) {
            ++run;
            continue;
        }
        // One mark, no letter, no Chinese character, between two digits.
        if (it->isLetterOrNumber() || isChinese(*it) || !std::next(it)->isDigit())
            return std::nullopt;
        out.frame += firstRun ? QStringLiteral("9") : QString::number(run);
        out.frame += u'_';
        out.marks += *it;
        firstRun = false;
        run = 0;
    }
    if (out.marks.isEmpty())
        return std::nullopt;
    out.frame += QString::number(run);
    return out;
}

// Figures of one frame are written with the same marks: where at least three cells of a
// column share a frame and two or more of them, more than with any other, part one place
// by the same mark, a cell parting it by another was misread. A small font's colon is two
// specks, read as a dash, a point, a degree or nothing ("18-41", "14 48" among "19:55").
QList<bool> marksUnlikeTheirFrames(const QStringList &column)
{
    QList<std::optional<Separated>> cells;
    QHash<QString, QList<qsizetype>> byFrame;
    for (qsizetype i = 0; i < column.size(); ++i) {
        cells.append(separated(column[i]));
        if (cells.back())
            byFrame[cells.back()->frame].append(i);
    }
    QList<bool> out(column.size(), false);
    for (const QList<qsizetype> &like : std::as_const(byFrame)) {
        if (like.size() < 3)
            continue;
        for (qsizetype place = 0; place < cells[like.first()]->marks.size(); ++place) {
            QHash<QChar, int> counts;
            for (const qsizetype i : like)
                ++counts[cells[i]->marks[place]];
            QChar most;
            int mostCount = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > mostCount) {
                    most = it.key();
                    mostCount = it.value();
                }
            }
            const auto tied = std::count_if(counts.cbegin(), counts.cend(), [&](int n) { return n == mostCount; });
            if (mostCount < 2 || tied > 1)
                continue;
            for (const qsizetype i : like)
                out[i] = out[i] || cells[i]->marks[place] != most;
        }
    }
    return out;
}

// Money is written with its cents whatever the amount: where every other amount of a
// column (three or more) has two decimals, one with another number of them was misread
// ("¥2,400.606" for ¥2,400.00, a small 0 read as 6 and a speck after it as a digit), both
// readers reading it alike as often as not. A whole number there may be the column's name
// (a year) or a count beside the amounts; rates, measures and counts keep as many
// decimals as each needs, and a column of them vouches for nothing.
QList<bool> centsUnlikeTheColumns(const QStringList &column)
{
    QList<std::optional<AmountForm>> amounts;
    int cents = 0, amountCount = 0;
    for (const QString &text : column) {
        amounts.append(text.isEmpty() ? std::nullopt : AmountForm::of(text));
        if (amounts.back()) {
            ++amountCount;
            cents += amounts.back()->decimals == 2 ? 1 : 0;
        }
    }
    QList<bool> out(column.size(), false);
    if (cents < 3 || cents != amountCount - 1)
        return out;
    for (qsizetype i = 0; i < column.size(); ++i) {
        const std::optional<AmountForm> &a = amounts[i];
        out[i] = a && a->decimals != 2 && a->decimals > 0;
    }
    return out;
}

} // namespace

QList<bool> ColumnCheck::doubtful(const QStringList &column)
{
    const QList<bool> spaced = spacedUnlikeItsLike(column);
    const QList<bool> marks = decimalMarksUnlike(column);
    const QList<bool> framed = marksUnlikeTheirFrames(column);
    const QList<bool> powerless = lostPowers(column);
    const QList<bool> barless = lostBars(column);
    const QList<bool> unitless = misreadUnits(column);
    const QList<bool> centless = centsUnlikeTheColumns(column);
    QList<bool> out = otherNumbers(column);
    const ColumnKinds kinds(column);
    for (qsizetype i = 0; i < column.size(); ++i) {
        if (column[i].isEmpty())
            continue;
        out[i] = out[i] || spaced[i] || marks[i] || framed[i] || powerless[i] || barless[i] || unitless[i] || centless[i]
            || latinAmongChinese(column, kinds, i)
            || digitAmongLetters(column, kinds, i) || letterAmongDigits(column, kinds, i)
            || letterWhereTheColumnHasDigits(column, i);
    }
    return out;
}

bool ColumnCheck::hasStraySign(const QString &text)
{
    static const QString stray = QStringLiteral("?|[]{}\\");
    // A bracket without its other half is a stroke read as one, with digits or not ("] 号厅").
    const auto unpaired = [&text](QChar open, QChar close) { return text.count(open) != text.count(close); };
    return (hasDigit(text) && std::any_of(text.begin(), text.end(), [](QChar c) { return stray.contains(c); }))
        || unpaired(u'[', u']') || unpaired(u'{', u'}');
}

namespace {

// Whether the marks between a number's groups of digits ("24", ".", "410", ".", "58") part
// it as some grouping does: every mark but the last groups thousands, all alike and each
// before three digits; the last groups them too (alike, before three digits) or parts the
// fraction (the other mark).
bool groupedAsWritten(const QStringList &groups, const QList<QChar> &marks)
{
    const QChar thousands = marks.first();
    for (qsizetype i = 0; i + 1 < marks.size(); ++i) {
        if (marks[i] != thousands || groups[i + 1].size() != 3)
            return false;
    }
    return marks.size() == 1 || marks.back() != thousands || groups.back().size() == 3;
}

bool isAddressWithSpace(const QString &text)
{
    if (text.count(u'@') != 1)
        return false;
    static const QRegularExpression spacedAt(QStringLiteral("\\w ?@ \\w|\\w @ ?\\w"));
    if (text.contains(spacedAt))
        return true;
    // The domain after the "@" with a space inside it: "examp le. com" is "example.com".
    static const QRegularExpression domain(QStringLiteral("^[\\w-]+(\\.[\\w-]+)+$"));
    const QString after = text.mid(text.indexOf(u'@') + 1).trimmed();
    return after.contains(u' ') && QString(after).remove(u' ').contains(domain);
}

} // namespace

bool ColumnCheck::hasBrokenForm(const QString &text)
{
    // A number grouped by marks, with the sign of a currency before it or both marks in it:
    // without them, points between numbers are a version's, a date's or an address's.
    static const QRegularExpression number(QStringLiteral("([¥$€£]?)(\\d+(?:[.,]\\d+)+)"));
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString digits = m.captured(2);
        if (m.captured(1).isEmpty() && !(digits.contains(u',') && digits.contains(u'.')))
            continue;
        static const QRegularExpression mark(QStringLiteral("[.,]"));
        QList<QChar> marks;
        for (const QChar c : digits) {
            if (c == u'.' || c == u',')
                marks.append(c);
        }
        if (marks.size() >= 2 && !groupedAsWritten(digits.split(mark), marks))
            return true;
    }
    static const QRegularExpression markWithoutFraction(QStringLiteral("\\d[.,]+[%‰]|\\d[.,]{2,}\\d"));
    const qsizetype opened = text.count(u'(') + text.count(u'（');
    const qsizetype closed = text.count(u')') + text.count(u'）');
    // Chinese brackets and title marks come in pairs; one alone beside figures is a sign
    // read as one (a small euro sign read "《": "《726.34").
    static const std::pair<QChar, QChar> pairs[] = {{u'《', u'》'}, {u'〈', u'〉'}, {u'「', u'」'}, {u'『', u'』'},
                                                    {u'【', u'】'}, {u'〔', u'〕'}};
    const bool unpaired = std::any_of(std::begin(pairs), std::end(pairs),
                                      [&text](const auto &p) { return text.count(p.first) != text.count(p.second); });
    // A letter alone before an amount grouped by thousands: a currency sign read as one
    // ("-E694,640.81" for -€694,640.81, a euro at 9 px by nearest neighbour). A code's
    // letters are never followed by a thousands comma.
    static const QRegularExpression letterBeforeAmount(QStringLiteral("(?:^|[\\s\\-−+(])[A-Za-z]") + AmountForm::groupedDigits()
                                                       + QStringLiteral("(?:\\.\\d+)?(?![\\d,])"));
    return text.contains(markWithoutFraction) || ((opened > closed || unpaired) && hasDigit(text))
        || isAddressWithSpace(text) || hasImpossibleDate(text) || text.contains(letterBeforeAmount);
}

namespace {

bool isMonth(int n)
{
    return n >= 1 && n <= 12;
}

bool isDay(int n)
{
    return n >= 1 && n <= 31;
}

} // namespace

bool ColumnCheck::hasImpossibleDate(const QString &text)
{
    // A year first: "2025-08-16", "2025/8/16", "2025年8月16日".
    static const QRegularExpression yearFirst(
        QStringLiteral("(?<![\\d.])\\d{4}([-/])(\\d{1,2})\\1(\\d{1,2})(?![\\d.])|(?<!\\d)\\d{4}年(\\d{1,2})月(?:(\\d{1,2})日)?"));
    for (auto it = yearFirst.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool chinese = m.captured(2).isEmpty();
        const int month = m.captured(chinese ? 4 : 2).toInt();
        const QString day = m.captured(chinese ? 5 : 3);
        if (!isMonth(month) || (!day.isEmpty() && !isDay(day.toInt())))
            return true;
    }
    // A month and a day in Chinese without the year: "8月16日".
    static const QRegularExpression monthDay(QStringLiteral("(?<![\\d年])(\\d{1,2})月(\\d{1,2})日"));
    for (auto it = monthDay.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!isMonth(m.captured(1).toInt()) || !isDay(m.captured(2).toInt()))
            return true;
    }
    // The year last, the day and the month before it in either order ("16.08.2025",
    // "08/16/2025"): impossible only where neither order makes a date. The year is this
    // century's or the last: a version is written so too ("9.0.1378").
    static const QRegularExpression yearLast(
        QStringLiteral("(?<![\\d.:])(\\d{1,2})([./])(\\d{1,2})\\2(?:19|20)\\d{2}(?![\\d.])"));
    for (auto it = yearLast.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int first = m.captured(1).toInt();
        const int second = m.captured(3).toInt();
        if (!(isDay(first) && isMonth(second)) && !(isMonth(first) && isDay(second)))
            return true;
    }
    // A time of day whose minutes or seconds reach 60 ("18:71"); hours past a day's are a
    // score's or a duration's.
    static const QRegularExpression time(QStringLiteral("(?<![\\d:])([01]?\\d|2[0-3]):(\\d{2})(?::(\\d{2}))?(?![\\d:])"));
    for (auto it = time.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2).toInt() >= 60 || (!m.captured(3).isEmpty() && m.captured(3).toInt() >= 60))
            return true;
    }
    return false;
}

bool ColumnCheck::hasZeroAmongCapitals(const QString &text)
{
    // At a code's end a zero is a number's ("P0", "R0"); before a figure, a unit's ("0V").
    static const QRegularExpression zero(QStringLiteral("(?<=[A-Z])0(?=[-A-Z])"));
    return text.contains(zero);
}

namespace {

// A short word set apart before the rest of `text` and the rest, where the rest holds a
// figure; none otherwise.
std::optional<std::pair<QString, QString>> leadingWord(const QString &text)
{
    static const QRegularExpression spaced(QStringLiteral("^(\\S{1,2})\\s+(\\S.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Glued to a figure: signs, or one Chinese character ("会09:00").
    static const QRegularExpression glued(QStringLiteral("^([^\\p{L}\\p{N}\\s]+|[\\x{3400}-\\x{9fff}])(\\d.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // The signs written before figures: a currency's, a sign's, a bound's, a number's.
    static const QRegularExpression figureSigns(QStringLiteral("^[-+\u2212±~≈<>≤≥¥$€£#*(（.,]+$"));
    for (const QRegularExpression *form : {&spaced, &glued}) {
        const QRegularExpressionMatch m = form->match(text);
        if (!m.hasMatch())
            continue;
        const QString word = m.captured(1);
        const QString rest = m.captured(2);
        const bool chineseWord = word.size() == 2 && std::all_of(word.begin(), word.end(), isChinese);
        if (hasDigit(word) || !hasDigit(rest) || chineseWord || figureSigns.match(word).hasMatch())
            return std::nullopt;
        return std::pair{word, rest};
    }
    return std::nullopt;
}

} // namespace

QList<bool> ColumnCheck::iconsReadBefore(const QStringList &column)
{
    QList<std::optional<std::pair<QString, QString>>> leads;
    QStringList rests;
    for (const QString &text : column) {
        leads.append(leadingWord(text));
        rests.append(leads.back() ? leads.back()->second : text);
    }
    QList<bool> out(column.size(), false);
    const QString common = commonShape(rests, shape);
    if (!hasDigit(common))
        return out;
    // An icon drawn alike in every row is read now as one thing, now as another; a word
    // written before a column's cells is read alike.
    QSet<QString> words;
    for (qsizetype i = 0; i < column.size(); ++i) {
        if (!column[i].isEmpty() && shape(rests[i]) == common)
            words.insert(leads[i] ? leads[i]->first : QString());
    }
    if (words.size() < 2)
        return out;
    for (qsizetype i = 0; i < column.size(); ++i)
        out[i] = leads[i] && shape(rests[i]) == common;
    return out;
}

QList<bool> ColumnCheck::sharingShape(const QStringList &column)
{
    const QString common = commonShape(column, signlessShape);
    QList<bool> out(column.size(), false);
    for (qsizetype i = 0; i < column.size(); ++i)
        out[i] = !common.isEmpty() && !column[i].isEmpty() && signlessShape(column[i]) == common;
    return out;
}

bool ColumnCheck::madeDigits(const QString &read, const QString &corrected)
{
    for (qsizetype i = 0; i < std::min(read.size(), corrected.size()); ++i) {
        if (corrected[i].isDigit() && !read[i].isDigit())
            return true;
    }
    return false;
}

QStringList ColumnCheck::unitsSpacedAlike(const QStringList &line)
{
    static const QRegularExpression unit(QStringLiteral("(?<=\\d)( ?)([A-Za-zµ]+[²³]?|[%℃㎡㎥])$"));
    struct Spacing {
        int close = 0;
        int spaced = 0;
    };
    QHash<QString, Spacing> spacings;
    for (const QString &text : line) {
        if (const QRegularExpressionMatch m = unit.match(text); m.hasMatch())
            ++(m.captured(1).isEmpty() ? spacings[m.captured(2)].close : spacings[m.captured(2)].spaced);
    }
    QStringList out = line;
    for (QString &text : out) {
        const QRegularExpressionMatch m = unit.match(text);
        if (!m.hasMatch())
            continue;
        const Spacing spacing = spacings.value(m.captured(2));
        if (m.captured(1).isEmpty() && spacing.spaced >= 2 && spacing.spaced > spacing.close)
            text.insert(m.capturedStart(2), u' ');
        else if (!m.captured(1).isEmpty() && spacing.close >= 2 && spacing.close > spacing.spaced)
            text.remove(m.capturedStart(1), 1);
    }
    return out;
}

QStringList ColumnCheck::timesSignsAlike(const QStringList &line)
{
    static const QRegularExpression times(QStringLiteral("\\d ?× ?\\d|\\d×$"));
    static const QRegularExpression letter(QStringLiteral("(?<=\\d)( ?)[xX](?= ?\\d| |$)"));
    static const QRegularExpression hex(QStringLiteral("(?<![0-9A-Za-z])0[xX][0-9A-Fa-f]"));
    QStringList out = line;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool signElsewhere = std::any_of(line.begin(), line.end(), [&](const QString &other) {
            return &other != &line[i] && times.match(other).hasMatch();
        });
        if (!signElsewhere || line[i].contains(hex))
            continue;
        out[i].replace(letter, QStringLiteral("\\1×"));
    }
    return out;
}

QStringList ColumnCheck::commasAlike(const QStringList &line)
{
    static const QRegularExpression byCommas(QStringLiteral("(?<![\\d.,])[1-9]\\d{0,2}(?:,\\d{3})+(?:\\.\\d+)?(?![\\d.,])"));
    static const QRegularExpression byPoints(QStringLiteral("(?<![\\d.,])([1-9]\\d{0,2}(?:\\.\\d{3})+)(\\.\\d{1,2})?(?![\\d.,])"));
    // A group of thousands starts with no zero: "0.125" is a fraction.
    QSet<QString> grouped; // the number shapes of the cells grouping by commas
    for (const QString &text : line) {
        if (text.contains(byCommas))
            grouped.insert(numberShape(text));
    }
    QStringList out = line;
    for (QString &text : out) {
        if (grouped.isEmpty() || text.contains(u','))
            continue;
        QString commas = text;
        for (auto it = byPoints.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            commas.replace(m.capturedStart(1), m.capturedLength(1), m.captured(1).replace(u'.', u','));
        }
        if (commas != text && grouped.contains(numberShape(commas)))
            text = commas;
    }
    return out;
}

QStringList ColumnCheck::crossesAmongTicks(const QStringList &line)
{
    static const QStringList crosses = {QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("×"), QStringLiteral("✕"),
                                        QStringLiteral("✘"), QStringLiteral("✖"), QStringLiteral("乂"), QStringLiteral("メ")};
    if (!line.contains(QStringLiteral("✓")))
        return line;
    QStringList out = line;
    for (QString &text : out) {
        if (crosses.contains(text))
            text = QStringLiteral("✗");
    }
    return out;
}

QStringList ColumnCheck::corrected(const QStringList &column)
{
    bool named = false;
    const QString common = commonShape(column, signlessShape, &named);
    if (common.isEmpty())
        return column;
    QStringList out = column;
    for (qsizetype i = 0; i < out.size(); ++i) {
        QString &text = out[i];
        if (text.isEmpty() || signlessShape(text) == common)
            continue;
        const std::optional<QString> fixed = reshaped(text, common, signlessShape);
        // A first cell of a shape of its own may be the column's name, which no letters
        // are taken from ("Q1" over counts is no "01", "ID" no "10"); a misread first cell
        // keeps some ("A-1O5").
        if (fixed && !(i == 0 && named && hasLetter(text) && !hasLetter(*fixed)))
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

// A label's number and the letters around it ("Q" and 1 for "Q1", "月" and 7 for "7月");
// none for a text that is no label (a bare number, an amount).
std::optional<std::pair<QString, int>> labelNumber(const QString &text)
{
    static const QRegularExpression label(QStringLiteral("^(\\D*?)(\\d{1,3})(\\D*)$"));
    const QRegularExpressionMatch match = label.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString around = match.captured(1) + u'|' + match.captured(3);
    if (!hasLetter(around))
        return std::nullopt;
    return std::pair(around, match.captured(2).toInt());
}

} // namespace

bool ColumnCheck::labelsASeries(const QStringList &line, qsizetype i)
{
    QList<qsizetype> filled;
    for (qsizetype j = 0; j < line.size(); ++j) {
        if (!line[j].isEmpty())
            filled.append(j);
    }
    const qsizetype at = filled.indexOf(i);
    // Three labels in a row numbered one apart, the cell one of them: two could be so by
    // chance, or by a misread digit.
    const auto series = [&](qsizetype first) {
        if (first < 0 || first + 2 >= filled.size())
            return false;
        std::optional<std::pair<QString, int>> labels[3];
        for (int k = 0; k < 3; ++k) {
            labels[k] = labelNumber(line[filled[first + k]]);
            if (!labels[k] || labels[k]->first != labels[0]->first)
                return false;
        }
        const int step = labels[1]->second - labels[0]->second;
        return std::abs(step) == 1 && labels[2]->second - labels[1]->second == step;
    };
    return at >= 0 && (series(at - 2) || series(at - 1) || series(at));
}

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
                    // A letter ending a figure is its unit ("194G" beside "3190" and
                    // "1250" is no "1946"): a label's number has its letters before it.
                    const bool unit = i == text.size() - 1 && i > 0 && text[i - 1].isDigit() && text[i].isLetter();
                    digitsOnly = digitsOnly && (*fixed)[i].isDigit() && !unit;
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
