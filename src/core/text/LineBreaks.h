#pragma once

#include <QList>
#include <QStringView>

// Where a text may be broken across lines, by Unicode's line breaking rules (ICU):
// after a space, between two Chinese characters, after a hyphen, but not inside a number
// such as "1,234.56" or "-17.5", where Qt's own line breaker finds a break after the comma.
//
// A table cell goes further: a date, a time, a phone number or an id ("2025-02-02",
// "138-0013-8000", "INV-2025/07") is one word too, though Unicode lets a line break after
// its hyphens and slashes; a reader takes "2025- / 02-02" for two things.
//
// Safe on any thread: each thread keeps an iterator of its own.
class LineBreaks {
public:
    struct Range {
        qsizetype from = 0;
        qsizetype length = 0;
        bool operator==(const Range &) const = default;
    };
    // The longest token that is kept whole; past it (a hash, a long link) it may break.
    static constexpr qsizetype longestToken = 32;

    // The positions after which `text` may be broken, in order, its end included; empty
    // for an empty text, or when ICU has no line rules.
    static QList<qsizetype> positions(QStringView text);
    // The same without the positions inside the text's number tokens.
    static QList<qsizetype> positionsKeepingNumbers(QStringView text);
    // Where to add a break opportunity so that no stretch of `text` between two goes on
    // for more than `longest` characters (a data URL, a hash, a line of one letter): every
    // `longest` characters of such a stretch, moved back off a low surrogate or a mark.
    // Qt's line breaker looks for a word's end before it breaks a word anywhere, to the
    // end of the word for each line, so a line of a megabyte without a space took it
    // seconds a line.
    static QList<qsizetype> breaksInLongRuns(QStringView text, qsizetype longest);
    // The number tokens of `text`: runs of Latin letters, digits and the marks numbers
    // are written with (+-./:,%#_ and the like) that hold a digit, at most longestToken
    // long, without the full stop or comma that ends a sentence after them.
    static QList<Range> numberTokens(QStringView text);
};
