#include "TextCut.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Grapheme boundaries depend only on nearby text, so the finder looks at a window
// around the cut instead of the whole (possibly megabytes long) text.
constexpr qsizetype lookBehind = 512;
constexpr qsizetype lookAhead = 32;

// A cut at `position` must not fall between the halves of a surrogate pair.
qsizetype codePointBoundary(const QString &text, qsizetype position)
{
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate())
        return position - 1;
    return position;
}

// Code units that are a character of their own when the whole text is made of them
// (nothing that joins a neighbour: no combining marks, joiners, surrogates or complex
// scripts): ASCII, Latin letters, CJK ideographs and punctuation, kana and full-width
// forms. Most clips are made of nothing else, and for them counting characters is
// counting units. A carriage return joins a following line feed.
bool standsAlone(char16_t u)
{
    return (u >= 0x20 && u <= 0x7E) || u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0xA0 && u <= 0x2FF)
        || (u >= 0x3000 && u <= 0x3029) || (u >= 0x3030 && u <= 0x303F) || (u >= 0x3041 && u <= 0x3096)
        || (u >= 0x30A0 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF5E);
}

// Whether every unit of the text stands alone, so that its characters are its units
// (a carriage return and line feed counting as one).
bool allPlain(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return standsAlone(c.unicode()); });
}

} // namespace

qsizetype TextCut::characterEnd(QStringView text, qsizetype count)
{
    if (count <= 0)
        return 0;
    if (allPlain(text)) {
        qsizetype i = 0;
        for (qsizetype found = 0; found < count; ++found) {
            if (i >= text.size())
                return -1;
            i += text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        }
        return i;
    }
    // Qt's rules for the other scripts look at more than the neighbouring characters
    // (a Thai run, emoji sequences), so they see the whole text, as before.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype next = 0;
    for (qsizetype found = 0; found < count; ++found) {
        next = finder.toNextBoundary();
        if (next < 0)
            return -1;
    }
    return next;
}

qsizetype TextCut::characterCount(QStringView text)
{
    if (allPlain(text))
        return text.size() - text.count(u"\r\n");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

qsizetype TextCut::boundaryAtOrBefore(const QString &text, qsizetype position)
{
    if (position >= text.size())
        return text.size();
    if (position <= 0)
        return 0;
    const qsizetype windowStart = qMax<qsizetype>(0, position - lookBehind);
    const qsizetype windowEnd = qMin(text.size(), position + lookAhead);
    const QString window = text.mid(windowStart, windowEnd - windowStart);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(position - windowStart);
    if (finder.isAtBoundary())
        return position;
    const qsizetype previous = finder.toPreviousBoundary();
    // The window's own start only counts when it is the text's start.
    if (previous > 0)
        return windowStart + previous;
    const qsizetype fallback = codePointBoundary(text, position);
    return fallback > 0 ? fallback : qMin<qsizetype>(text.size(), 2);
}

QString TextCut::prefix(const QString &text, qsizetype maxCharacters, qsizetype maxUnits)
{
    if (maxCharacters <= 0 || maxUnits <= 0)
        return QString();
    if (text.size() <= maxCharacters && text.size() <= maxUnits)
        return text; // fewer code units than the limits means fewer characters too
    // Enough room for maxCharacters ordinary clusters, bounded by the unit limit.
    qsizetype windowSize = text.size();
    if (maxCharacters < unlimited / 16)
        windowSize = qMin(windowSize, maxCharacters * 16 + lookAhead);
    if (maxUnits < unlimited)
        windowSize = qMin(windowSize, maxUnits + lookAhead);
    const QString window = text.left(windowSize);
    const bool wholeText = windowSize == text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    qsizetype end = 0;
    qsizetype characters = 0;
    while (characters < maxCharacters) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next > maxUnits || (next == windowSize && !wholeText))
            break;
        end = next;
        ++characters;
    }
    if (end == 0 && maxUnits < text.size()) {
        // The first character alone is longer than the room: cut between code points.
        end = codePointBoundary(text, maxUnits);
    }
    return text.left(end);
}

QString TextCut::prefixUtf8(const QString &text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    // A UTF-16 unit takes at most 3 UTF-8 bytes (a surrogate pair 4 for two units).
    if (text.size() * 3 <= maxBytes)
        return text;
    // At least one byte a unit: no more than maxBytes units can fit.
    const QString window = text.left(maxBytes + lookAhead);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (next == window.size() && window.size() < text.size())
            break; // the window's end need not be a boundary of the whole text
        bytes += QStringView(window).mid(end, next - end).toUtf8().size();
        if (bytes > maxBytes)
            break;
        end = next;
    }
    return text.left(end);
}

QStringList TextCut::pieces(const QString &text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits || maxUnits <= 1)
        return {text};
    QStringList out;
    qsizetype start = 0;
    while (text.size() - start > maxUnits) {
        const qsizetype limit = start + maxUnits;
        // Only this piece is searched: from its end back to the text's start, a text
        // without line feeds would be read once for every piece.
        qsizetype cut = QStringView(text).sliced(start, maxUnits).lastIndexOf(u'\n');
        if (cut >= 0)
            cut += start + 1;
        else
            cut = boundaryAtOrBefore(text, limit);
        if (cut <= start)
            cut = codePointBoundary(text, limit);
        out.append(text.mid(start, cut - start));
        start = cut;
    }
    out.append(text.mid(start));
    return out;
}

QString TextCut::ellipsized(QStringView cut)
{
    qsizetype end = cut.size();
    while (end > 0 && cut[end - 1].isSpace())
        --end;
    return cut.first(end).toString() + QChar(0x2026);
}
