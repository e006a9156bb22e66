#include "CellText.h"

#include "AmountForm.h"

#include <QRegularExpression>

#include <algorithm>

bool CellText::isChinese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)
        || c.isSurrogate();
}

bool CellText::isIdeograph(QChar c)
{
    return c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF;
}

bool CellText::isLatinWord(const QString &word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })
        && std::all_of(word.begin(), word.end(), [](QChar c) {
               const bool quote = c.unicode() >= 0x2018 && c.unicode() <= 0x201D;
               return (c.unicode() > 32 && c.unicode() < 127 && !c.isDigit()) || quote;
           });
}

bool CellText::isChineseWord(const QString &word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), isChinese);
}

bool CellText::isAsciiWord(const QString &word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; });
}

bool CellText::isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int CellText::turns(const QString &text)
{
    int count = 0;
    QChar last;
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        if (!last.isNull() && isChinese(last) != isChinese(c) && (last.isDigit() || c.isDigit()))
            ++count;
        last = c;
    }
    return count;
}

bool CellText::isLoneLetter(const QString &text, qsizetype at)
{
    const auto letter = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z'));
    };
    const auto ofWord = [&text, &letter](qsizetype i) {
        return letter(i) || (i >= 0 && i < text.size() && (text[i].isDigit() || text[i] == u'-'));
    };
    return letter(at) && !ofWord(at - 1) && !ofWord(at + 1);
}

QString CellText::withoutAccents(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out;
}

QString CellText::figuresOf(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',')
            out += c;
    }
    return out;
}

QList<CellText::ScriptChange> CellText::scriptChanges(const QString &text)
{
    QList<ScriptChange> changes;
    const auto latin = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        qsizetype next = i + 1;
        while (next < text.size() && text[next] == u' ')
            ++next;
        if (next < text.size() && ((isChinese(text[i]) && latin(text[next])) || (latin(text[i]) && isChinese(text[next]))))
            changes.append({i, next, next > i + 1});
        i = next - 1;
    }
    return changes;
}

bool CellText::isPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+\\-±]?[\\d.,\\s]*\\d[\\d.,\\s]*%?$"));
    return number.match(text).hasMatch();
}

namespace {

// Where two readings of a text differ: what each reads between the start and the end
// they share, and where that starts.
struct Difference {
    qsizetype start = 0;
    QString was; // the first reading's
    QString now; // the second's
};

Difference differenceOf(const QString &first, const QString &second)
{
    Difference out;
    qsizetype &start = out.start;
    while (start < first.size() && start < second.size() && first[start] == second[start])
        ++start;
    qsizetype end = 0;
    while (end < first.size() - start && end < second.size() - start
           && first[first.size() - 1 - end] == second[second.size() - 1 - end])
        ++end;
    out.was = first.mid(start, first.size() - start - end);
    out.now = second.mid(start, second.size() - start - end);
    return out;
}

} // namespace

bool CellText::keepsDigits(const QString &text, const QString &other)
{
    if (text.compare(other, Qt::CaseInsensitive) == 0)
        return false;
    const auto [start, was, now] = differenceOf(text, other);
    const auto digits = [](const QString &s) {
        QString out;
        for (const QChar c : s) {
            if (c.isDigit())
                out += c;
        }
        return out;
    };
    const QString wasDigits = digits(was);
    const QString nowDigits = digits(now);
    // A number stays a number: its digits are not letters misread ("7" is no "T").
    if (wasDigits != nowDigits && (isPlainNumber(text) || digits(other).isEmpty()))
        return false;
    if (!was.isEmpty() && wasDigits.isEmpty() && std::all_of(was.begin(), was.end(), [](QChar c) { return QStringLiteral("lI|Oo").contains(c); }))
        return true;
    // A digit gone right after a digit is a figure that lost a stroke, no code's letter (a
    // code's letters start it or follow letters or a dash): a small "0" whose right side
    // is faint reads "C" ("¥17,140.0C").
    if (nowDigits.size() < wasDigits.size() && start > 0 && other[start - 1].isDigit())
        return false;
    // Every digit of the second reading found in order among the first's.
    qsizetype at = 0;
    for (const QChar c : nowDigits) {
        at = wasDigits.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

int CellText::dashes(const QString &text)
{
    int found = 0;
    for (const QChar c : text) {
        if (QStringLiteral("-~\u2010\u2011\u2012\u2013\u2014\u2212÷±").contains(c))
            ++found;
        else if (c == u'=')
            found += 2;
    }
    return found;
}

int CellText::marksAbove(const QString &text)
{
    int marks = 0;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            marks += c == QChar(0x308) ? 2 : 1; // a diaeresis has two dots
        else if (QStringLiteral("ij'\"`^~°²³¹㎡㎥\u2018\u2019\u201C\u201D").contains(c))
            marks += c == u'"' || c == QChar(0x201C) || c == QChar(0x201D) ? 2 : 1;
    }
    return marks;
}

void CellText::useChineseDegrees(QList<QString *> cells)
{
    if (std::none_of(cells.begin(), cells.end(), [](const QString *text) {
            return std::any_of(text->begin(), text->end(), isIdeograph);
        }))
        return;
    static const QRegularExpression celsius(QStringLiteral("(?<=\\d) ?°C(?![A-Za-z])"));
    for (QString *text : cells)
        text->replace(celsius, QStringLiteral("℃"));
}

bool CellText::lostLetters(const QString &first, const QString &second)
{
    const QString a = QString(first).remove(u' ').toCaseFolded();
    const QString b = QString(second).remove(u' ').toCaseFolded();
    if (a.isEmpty() || b.size() <= a.size())
        return false;
    const auto letters = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x250; });
    };
    return (b.startsWith(a) && letters(QStringView(b).mid(a.size())))
        || (b.endsWith(a) && letters(QStringView(b).first(b.size() - a.size())));
}

bool CellText::misreadLetters(const QString &first, const QString &second)
{
    // What is not a letter (digits, signs), which the figures' check and the ink answer
    // for, and the letters with case, accents and the strokes both readers confuse (I and
    // l) set aside.
    const auto signs = [](const QString &text) {
        QString out;
        for (const QChar c : text) {
            if (!c.isLetter() && !c.isSpace())
                out += c;
        }
        return out;
    };
    const auto letters = [](const QString &text) {
        QString out;
        for (const QChar c : withoutAccents(text)) {
            if (c.isLetter())
                out += c;
        }
        return out;
    };
    const auto alike = [](QChar x, QChar y) {
        return x.toCaseFolded() == y.toCaseFolded() || ((x == u'I' || x == u'l') && (y == u'I' || y == u'l'));
    };
    const auto latin = [](const QString &text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return !c.isLetter() || c.unicode() < 0x250; });
    };
    const auto words = [](const QString &text) { return text.split(u' ', Qt::SkipEmptyParts).size(); };
    const QString a = letters(first), b = letters(second);
    const bool same = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), alike);
    return a.size() >= 2 && b.size() >= 2 && !same && latin(first) && latin(second) && signs(first) == signs(second)
        && words(first) == words(second);
}

bool CellText::misreadPrefix(const QString &first, const QString &second)
{
    static const QRegularExpression code(QStringLiteral("^([A-Za-z]{1,4})([-_/#.]?\\d[\\d\\-_/.]*)$"));
    static const QRegularExpression lookAlikes(QStringLiteral("^(?=.*[0-9$§])[0-9A-Za-z$§]+$"));
    const QRegularExpressionMatch m = code.match(second);
    if (!m.hasMatch() || !first.endsWith(m.captured(2)))
        return false;
    const QString prefix = first.chopped(m.captured(2).size());
    return !prefix.isEmpty() && prefix.size() <= m.captured(1).size() + 1 && prefix != m.captured(1)
        && prefix.contains(lookAlikes);
}

bool CellText::brokenDigits(const QString &first, const QString &second)
{
    const auto [start, was, now] = differenceOf(first, second);
    if (start == 0 || now.isEmpty() || now.size() > 2 || was.size() > 2
        || !std::all_of(now.begin(), now.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const QChar before = first[start - 1];
    if (was.isEmpty())
        return before.isDigit() || before == u'.' || before == u',';
    // Strokes of the digit read as signs or letters: no digit, no space, nothing Chinese.
    return before.isDigit()
        && std::none_of(was.begin(), was.end(), [](QChar c) { return c.isDigit() || c.isSpace() || isChinese(c); });
}

bool CellText::unreadMarkRead(const QString &first, const QString &second)
{
    const auto [start, was, now] = differenceOf(first, second);
    return !was.isEmpty() && was.size() == now.size() && std::all_of(was.begin(), was.end(), [](QChar c) { return c == u'?'; })
        && std::none_of(now.begin(), now.end(), [](QChar c) { return c == u'?' || c.isSpace(); });
}

QString CellText::withSpacesOf(const QString &text, const QString &spaced)
{
    const QList<ScriptChange> wanted = scriptChanges(spaced);
    const QList<ScriptChange> changes = scriptChanges(text);
    if (wanted.size() != changes.size())
        return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype k = 0; k < changes.size(); ++k) {
        out += QStringView(text).sliced(from, changes[k].last + 1 - from);
        if (wanted[k].spaced)
            out += u' ';
        from = changes[k].next;
    }
    return out + QStringView(text).sliced(from);
}

QString CellText::tidy(const QString &raw)
{
    QStringList lines;
    for (const QString &line : raw.split(u'\n')) {
        const QString simple = line.simplified();
        if (simple.isEmpty())
            continue;
        QString out;
        for (qsizetype i = 0; i < simple.size(); ++i) {
            const QChar c = simple[i];
            if (c == u' ' && i > 0 && i + 1 < simple.size() && isChinese(simple[i - 1]) && isChinese(simple[i + 1]))
                continue;
            out += c;
        }
        // Tesseract leaves a space where a fixed-width font spaces out a number's comma
        // or point ("¥18 ,154"), and reads the yuan sign before an amount as "Y".
        static const QRegularExpression spacedNumber(QStringLiteral("(?<=\\d) (?=[,.] ?\\d)|(?<=\\d[,.]) (?=\\d)"));
        static const QRegularExpression yuan(QStringLiteral("^Y(?=") + AmountForm::groupedDigits(QStringLiteral(", "))
                                             + QStringLiteral("(\\.\\d+)?$)"));
        // Yuan amounts are grouped by commas: a space between groups of three is a comma
        // that was not seen.
        static const QRegularExpression yuanAmount(QStringLiteral("^¥") + AmountForm::groupedDigits(QStringLiteral(", "))
                                                   + QStringLiteral("(\\.\\d+)?$"));
        while (out.contains(spacedNumber))
            out.remove(spacedNumber);
        out.replace(yuan, QStringLiteral("¥"));
        if (yuanAmount.match(out).hasMatch())
            out.replace(u' ', u',');
        // A colon between Chinese words is the full-width one, read as an ASCII colon
        // with room on both sides ("单位 : 元").
        static const QRegularExpression colon(QStringLiteral("(?<=[\\x{3400}-\\x{9FFF}]) ?[:：] ?(?=[\\x{3400}-\\x{9FFF}])"));
        out.replace(colon, QStringLiteral("："));
        // Brackets round Chinese words are the full-width ones Chinese text writes: the
        // readers give the plain ones for both.
        static const QRegularExpression bracketedChinese(
            QStringLiteral("\\((?=[\\x{3400}-\\x{9fff}])([^()]*[\\x{3400}-\\x{9fff}])\\)"));
        out.replace(bracketedChinese, QStringLiteral("（\\1）"));
        // A full-width bracket carries its own room on its outer side, which the readers
        // take for a space ("预算 （元）"); Chinese text writes none there.
        static const QRegularExpression spacedBracket(
            QStringLiteral("(?<=[\\x{3400}-\\x{9fff}]) (?=（)|(?<=）) (?=[\\x{3400}-\\x{9fff}])"));
        out.remove(spacedBracket);
        // A lambda, which neither reader knows, comes out as 入 standing alone before a sign,
        // a figure or a letter ("入 = 780 nm", "入c").
        static const QRegularExpression lambda(
            QStringLiteral("(?<![\\x{3400}-\\x{9fff}])[入人](?=\\s*[=≈<>]|\\s*\\d|[a-z](?![\\x{3400}-\\x{9fff}]))"));
        out.replace(lambda, QStringLiteral("λ"));
        // A zero that starts a word of small letters is a capital O ("0pen", "0wner":
        // fixed-width fonts draw both alike); "0x1f" stays.
        // A bar before small letters is an l ("|z4").
        static const QRegularExpression barForL(QStringLiteral("(?<![A-Za-z0-9])\\|(?=[a-z])"));
        out.replace(barForL, QStringLiteral("l"));
        static const QRegularExpression zeroForO(QStringLiteral("(?<![A-Za-z0-9.,])0(?=[a-wyz][a-z]+(?![A-Za-z0-9]))"));
        out.replace(zeroForO, QStringLiteral("O"));
        // A capital I drawn as a bar is read as an l where nothing taller stands beside
        // it; no English word starts with an l before these consonants ("ltem", "lndex").
        static const QRegularExpression lForI(QStringLiteral("(?<![A-Za-z0-9])l(?=[cdfgkmnpqrstvwz][a-z]{2,}(?![A-Za-z0-9]))"));
        out.replace(lForI, QStringLiteral("I"));
        lines.append(out);
    }
    return lines.join(u'\n');
}

QString CellText::spacedAt(const QString &text, const QStringList &pairs)
{
    QString out = text;
    qsizetype from = 0;
    for (const QString &pair : pairs) {
        const qsizetype at = out.indexOf(pair, from);
        if (pair.size() != 2 || at < 0)
            continue;
        out.insert(at + 1, u' ');
        from = at + 2;
    }
    return out;
}

QString CellText::unspacedAt(const QString &text, const QString &pair)
{
    if (pair.size() != 2)
        return text;
    const qsizetype at = text.indexOf(QString(pair[0]) + u' ' + pair[1]);
    return at < 0 ? text : QString(text).remove(at + 1, 1);
}
