#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>

// Cuts text for places with a length limit (sheet names, titles, labels, cells) so
// that the cut falls between user-perceived characters: never inside a surrogate
// pair (which UTF-8 would turn into a replacement character), and where possible not
// between a letter and its combining marks or inside an emoji sequence.
class TextCut {
public:
    static constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

    // The longest prefix holding at most `maxCharacters` characters (grapheme
    // clusters) and at most `maxUnits` UTF-16 code units.
    static QString prefix(const QString &text, qsizetype maxCharacters, qsizetype maxUnits = unlimited);

    // The longest prefix of whole characters whose UTF-8 form takes at most `maxBytes`
    // bytes (file names: most Linux file systems allow 255 bytes a name).
    static QString prefixUtf8(const QString &text, qsizetype maxBytes);

    // Splits `text` into consecutive pieces of at most `maxUnits` UTF-16 code units
    // each; a piece ends after its last line feed when it holds one, else on a
    // character boundary. Joining the pieces gives the text back. An empty text gives
    // one empty piece.
    static QStringList pieces(const QString &text, qsizetype maxUnits);

    // `cut`, a text cut short, with "…" where the rest would be: against its last word,
    // the spaces the cut left at its end dropped ("a long title…", never "a long …").
    static QString ellipsized(QStringView cut);

    // The largest position <= `position` that is a character boundary, but always
    // past at least one code point when `position` > 0 (a single cluster longer than
    // the room is cut between code points instead).
    static qsizetype boundaryAtOrBefore(const QString &text, qsizetype position);

    // The position just after the first `count` characters of `text`, or -1 when it
    // has fewer. Looks only as far into the text as it needs to.
    static qsizetype characterEnd(QStringView text, qsizetype count);
    // The number of characters (grapheme clusters) in `text`.
    static qsizetype characterCount(QStringView text);
};
