/*
 * Finds where a text may be broken, with ICU's line iterator as the base.
 * positionsKeepingNumbers() takes away the breaks that fall inside the tokens numberTokens()
 * finds, while breaksInLongRuns() returns only additional places, for stretches where positions()
 * offers none. All offsets count UTF-16 code units. The iterator is kept per thread and holds no
 * caller's text between calls.
 */
#include "text/LineBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

QList<qsizetype> LineBreaks::positions(QStringView text)
{
    // Making an iterator costs far more than a text of a table cell does to cut.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        // Runs once per thread; if it fails, the null pointer stays and positions() returns an
        // empty list on that thread from then on.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    QList<qsizetype> result;
    if (!iterator || text.isEmpty())
        return result;
    // A read-only alias: the iterator reads the text in place.
    const icu::UnicodeString alias(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    iterator->setText(alias);
    // setText() leaves the iterator at 0, so the first next() already passes the start, and the
    // last boundary is the text's end.
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
        result.append(at);
    // Lets go of the text, which the iterator must not outlive.
    static const icu::UnicodeString nothing;
    // The empty string is static because the iterator goes on referring to it after the call.
    iterator->setText(nothing);
    return result;
}

namespace {
bool tokenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
               || QStringView(u"+-./:,%#_()'$~&").contains(c);
    // Latin letters with marks, the dashes and minus a number is written with, and the
    // currency signs.
    return (u < 0x0250 && c.isLetter()) || (u >= 0x2010 && u <= 0x2015) || u == 0x2212 || u == 0x00A3
           || u == 0x00A5 || u == 0x20AC;
}
} // namespace

QList<LineBreaks::Range> LineBreaks::numberTokens(QStringView text)
{
    QList<Range> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!tokenCharacter(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        bool digit = false;
        while (end < text.size() && tokenCharacter(text[end])) {
            digit = digit || text[end].isDigit();
            ++end;
        }
        qsizetype last = end;
        // "…on 2025-02-02." ends its sentence there.
        while (last > i && QStringView(u".,:;").contains(text[last - 1]))
            --last;
        // The length is taken without the closing marks. In "on 2025-02-02." the run from 3 to 14
        // loses its full stop and gives {3, 10}; "on" holds no digit and gives nothing. A single
        // character has no inside to protect, and a run over the limit gives no token at all, not
        // a shortened one.
        if (digit && last - i > 1 && last - i <= longestToken)
            tokens.append({i, last - i});
        i = end;
    }
    return tokens;
}

QList<qsizetype> LineBreaks::breaksInLongRuns(QStringView text, qsizetype longest)
{
    QList<qsizetype> added;
    if (text.size() <= longest || longest < 2)
        return added;
    qsizetype from = 0;
    const auto breakUp = [&](qsizetype end) {
        // For plain characters, a stretch from 0 to 10 with `longest` 4 gets breaks at 4 and 8.
        for (qsizetype at = from + longest; at < end; at += longest) {
            qsizetype place = at;
            while (place > from + 1 && (text[place].isLowSurrogate() || text[place].isMark()))
                --place;
            added.append(place);
            at = place;
        }
    };
    for (const qsizetype at : positions(text)) {
        if (at - from > longest)
            breakUp(at);
        from = at;
    }
    // Covers the case where positions() returned nothing because there is no iterator: the whole
    // text is then one stretch. Otherwise the last position is the end and nothing is left.
    if (text.size() - from > longest)
        breakUp(text.size());
    return added;
}

QList<qsizetype> LineBreaks::positionsKeepingNumbers(QStringView text)
{
    QList<qsizetype> breaks = positions(text);
    const QList<Range> tokens = numberTokens(text);
    if (tokens.isEmpty())
        return breaks;
    QList<qsizetype> kept;
    kept.reserve(breaks.size());
    qsizetype token = 0;
    for (const qsizetype at : breaks) {
        // Breaks and tokens both ascend, so one pass is enough. A token ending at or before this
        // break cannot hold a later one either.
        while (token < tokens.size() && tokens[token].from + tokens[token].length <= at)
            ++token;
        // Strictly inside only: for the token {0, 10} a break at 5 goes, while those at 0 and 10
        // stay. The text's end is therefore never dropped.
        if (token < tokens.size() && at > tokens[token].from && at < tokens[token].from + tokens[token].length)
            continue;
        kept.append(at);
    }
    return kept;
}
