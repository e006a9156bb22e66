#include "text/TextSplitter.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

#include <QHash>

#include <memory>

namespace {

using BreakIteratorPointer = std::unique_ptr<icu::BreakIterator>;

enum class Unit { word, sentence, character };

char32_t codePointAt(QStringView text, qsizetype index)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    return c.unicode();
}

bool isWhiteSpace(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

bool isPunctuation(char32_t c)
{
    switch (u_charType(UChar32(c))) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

// What trimming removes: space separators, tab and the line ends.
bool isTrimmed(char32_t c)
{
    return c == 0x09 || (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029
        || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isWordCharacter(QStringView character)
{
    if (character.size() != 1)
        return false;
    const char16_t c = character.at(0).unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

QStringView trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        const char32_t c = codePointAt(text, start);
        if (!isTrimmed(c))
            break;
        start += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    while (end > start) {
        qsizetype last = end - 1;
        if (last > start && text.at(last).isLowSurrogate() && text.at(last - 1).isHighSurrogate())
            --last;
        if (!isTrimmed(codePointAt(text, last)))
            break;
        end = last;
    }
    return text.sliced(start, end - start);
}

// A UText over the code units of a QString, without copying them; it must not
// outlive the text.
struct TextHandle {
    UText *text = nullptr;
    explicit TextHandle(QStringView view)
    {
        UErrorCode status = U_ZERO_ERROR;
        text = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(view.utf16()), view.size(), &status);
        if (U_FAILURE(status))
            text = nullptr;
    }
    ~TextHandle()
    {
        if (text)
            utext_close(text);
    }
    TextHandle(const TextHandle &) = delete;
    TextHandle &operator=(const TextHandle &) = delete;
};

BreakIteratorPointer makeIterator(Unit unit, const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    BreakIteratorPointer iterator;
    switch (unit) {
    case Unit::word: iterator.reset(icu::BreakIterator::createWordInstance(locale, status)); break;
    case Unit::sentence: iterator.reset(icu::BreakIterator::createSentenceInstance(locale, status)); break;
    case Unit::character: iterator.reset(icu::BreakIterator::createCharacterInstance(locale, status)); break;
    }
    if (U_FAILURE(status))
        iterator.reset();
    return iterator;
}

// The iterators of one call, made once per unit and locale and reused line by line.
class Iterators {
public:
    icu::BreakIterator *get(Unit unit, const std::optional<QString> &localeName)
    {
        const QString key = QString::number(int(unit)) + u'|' + localeName.value_or(QString());
        auto found = m_iterators.find(key);
        if (found == m_iterators.end()) {
            const icu::Locale locale = localeName ? icu::Locale(localeName->toLatin1().constData()) : icu::Locale::getRoot();
            found = m_iterators.insert(key, std::shared_ptr<icu::BreakIterator>(makeIterator(unit, locale)));
        }
        return found->get();
    }

private:
    QHash<QString, std::shared_ptr<icu::BreakIterator>> m_iterators;
};

bool splitsSurrogatePair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate();
}

// The runs between consecutive boundaries of `iterator` over `text`, each checked to
// lie within the text and not to split a surrogate pair.
QStringList boundaryPieces(QStringView text, icu::BreakIterator *iterator)
{
    QStringList pieces;
    if (text.isEmpty() || !iterator)
        return pieces;
    TextHandle handle(text);
    if (!handle.text)
        return pieces;
    UErrorCode status = U_ZERO_ERROR;
    iterator->setText(handle.text, status);
    if (U_FAILURE(status))
        return pieces;
    qsizetype start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
        const qsizetype location = start;
        const qsizetype length = end - start;
        start = end;
        if (location < 0 || length < 1 || location + length > text.size())
            continue;
        if (splitsSurrogatePair(text, location) || splitsSurrogatePair(text, location + length))
            continue;
        pieces.append(text.sliced(location, length).toString());
    }
    // The iterator must not keep pointing at a text that is about to go.
    iterator->setText(icu::UnicodeString());
    return pieces;
}

// Whether every character of `piece` (by its first code point) passes `test`.
template <typename Test>
bool allCharacters(QStringView piece, icu::BreakIterator *characters, Test test)
{
    if (piece.size() == 1)
        return test(char32_t(piece.at(0).unicode()));
    if (!characters) {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            if (!piece.at(i).isLowSurrogate() && !test(codePointAt(piece, i)))
                return false;
        }
        return true;
    }
    TextHandle handle(piece);
    UErrorCode status = U_ZERO_ERROR;
    characters->setText(handle.text, status);
    bool all = true;
    for (int32_t start = characters->first(); start != icu::BreakIterator::DONE && start < piece.size();
         start = characters->next()) {
        if (!test(codePointAt(piece, start))) {
            all = false;
            break;
        }
    }
    characters->setText(icu::UnicodeString());
    return all;
}

// A sign a number is written with: hyphen-minus, minus, plus and their full-width forms.
bool isNumberSign(QStringView piece)
{
    if (piece.size() != 1)
        return false;
    switch (piece.at(0).unicode()) {
    case u'-':
    case u'+':
    case 0x2212: // minus sign
    case 0xFF0B: // full-width plus
    case 0xFF0D: // full-width hyphen-minus
        return true;
    default:
        return false;
    }
}

bool isPercentSign(QStringView piece)
{
    if (piece.size() != 1)
        return false;
    const char16_t c = piece.at(0).unicode();
    return c == u'%' || c == 0x2030 || c == 0x2031 || c == 0xFF05; // %, per mille, per ten thousand, full-width %
}

bool isNumber(QStringView piece)
{
    return !piece.isEmpty() && u_isdigit(UChar32(codePointAt(piece, 0)));
}

bool endsInLetterOrDigit(QStringView piece)
{
    if (piece.isEmpty())
        return false;
    qsizetype last = piece.size() - 1;
    if (last > 0 && piece.at(last).isLowSurrogate() && piece.at(last - 1).isHighSurrogate())
        --last;
    return u_isalnum(UChar32(codePointAt(piece, last)));
}

// A number keeps its sign and its percent sign: "-4%" is one word, as "+15%" is. The word
// rules leave both apart from the digits, and a hyphen-minus or a percent sign is
// punctuation while a plus is a symbol, so dropping punctuation turned "-4%" into "4" and
// left "+15%" its sign. A hyphen after a letter or a digit joins words or the parts of a
// date ("2025-02-02", "e-mail") and stays apart.
QStringList numbersWhole(const QStringList &raw)
{
    QStringList pieces;
    pieces.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString piece = raw[i];
        const bool signs = isNumberSign(piece) && i + 1 < raw.size() && isNumber(raw[i + 1])
            && (i == 0 || !endsInLetterOrDigit(raw[i - 1]));
        if (signs)
            piece += raw[++i];
        if ((signs || isNumber(piece)) && i + 1 < raw.size() && isPercentSign(raw[i + 1]))
            piece += raw[++i];
        pieces.append(piece);
    }
    return pieces;
}

QStringList tokenizeWith(const QString &line, SplitGranularity granularity, bool keepPunctuation, Iterators &iterators)
{
    QStringList raw;
    if (!line.isEmpty()) {
        switch (granularity) {
        case SplitGranularity::word:
            raw = numbersWhole(boundaryPieces(line, iterators.get(Unit::word, TextSplitter::localeFor(line))));
            break;
        case SplitGranularity::character:
            raw = boundaryPieces(line, iterators.get(Unit::character, std::nullopt));
            break;
        case SplitGranularity::sentence:
            for (const QString &sentence : boundaryPieces(line, iterators.get(Unit::sentence, TextSplitter::localeFor(line))))
                raw.append(trimmed(sentence).toString());
            break;
        }
    }
    icu::BreakIterator *characters = iterators.get(Unit::character, std::nullopt);
    QStringList pieces;
    pieces.reserve(raw.size());
    for (const QString &piece : std::as_const(raw)) {
        // A sentence of only white space is empty after trimming: no chip for it.
        if (piece.isEmpty())
            continue;
        if (allCharacters(piece, characters, isWhiteSpace))
            continue;
        if (!keepPunctuation && allCharacters(piece, characters, isPunctuation))
            continue;
        pieces.append(piece);
    }
    return pieces;
}

// The first or last character (grapheme cluster) of a text that is not empty.
QStringView edgeCharacter(QStringView text, icu::BreakIterator *characters, bool last)
{
    if (!characters)
        return last ? text.last(text.size() > 1 && text.last().isLowSurrogate() ? 2 : 1) : text.first(1);
    TextHandle handle(text);
    UErrorCode status = U_ZERO_ERROR;
    characters->setText(handle.text, status);
    QStringView character;
    if (last) {
        const int32_t end = characters->last();
        const int32_t start = characters->previous();
        character = text.sliced(start, end - start);
    } else {
        const int32_t start = characters->first();
        const int32_t end = characters->next();
        character = text.sliced(start, end - start);
    }
    characters->setText(icu::UnicodeString());
    return character;
}

} // namespace

QList<QStringList> TextSplitter::sections(const QString &text, SplitGranularity granularity, bool keepPunctuation)
{
    QList<QStringList> result;
    Iterators iterators;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList pieces = tokenizeWith(line.toString(), granularity, keepPunctuation, iterators);
        if (!pieces.isEmpty())
            result.append(pieces);
    }
    return result;
}

QString TextSplitter::joined(const QStringList &pieces)
{
    const BreakIteratorPointer characters = makeIterator(Unit::character, icu::Locale::getRoot());
    QString result;
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        if (!result.isEmpty()) {
            const QStringView last = edgeCharacter(result, characters.get(), true);
            const QStringView first = edgeCharacter(piece, characters.get(), false);
            if (isWordCharacter(first) && (isWordCharacter(last) || isPunctuation(codePointAt(last, 0))))
                result.append(u' ');
        }
        result.append(piece);
    }
    return result;
}

std::optional<QString> TextSplitter::localeFor(const QString &text)
{
    qsizetype han = 0;
    qsizetype kana = 0;
    qsizetype thai = 0;
    qsizetype other = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate())
            continue;
        const UChar32 c = UChar32(codePointAt(text, i));
        if (!u_isalpha(c))
            continue;
        UErrorCode status = U_ZERO_ERROR;
        switch (uscript_getScript(c, &status)) {
        case USCRIPT_HAN: ++han; break;
        case USCRIPT_HIRAGANA:
        case USCRIPT_KATAKANA: ++kana; break;
        case USCRIPT_THAI: ++thai; break;
        case USCRIPT_COMMON:
        case USCRIPT_INHERITED: break;
        default: ++other; break;
        }
    }
    const qsizetype cjk = han + kana;
    if (thai > cjk && thai >= other && thai > 0)
        return QStringLiteral("th_TH");
    if (cjk == 0 || cjk < other)
        return std::nullopt;
    // Japanese mixes kanji with kana; a Chinese text holds a stray kana at most.
    if (kana * 5 >= cjk)
        return QStringLiteral("ja_JP");
    return QStringLiteral("zh_Hans_CN");
}
