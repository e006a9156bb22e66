#pragma once

#include <QList>
#include <QString>

// The rules a cell's text is judged and put right by, on the text alone: which script a
// character is, how Tesseract's output is tidied, and how a second reading of the same
// line compares with the first (kept digits, lost or misread letters). The rules that
// need the cell's ink are InkShapes'.
struct CellText {
    static bool isChinese(QChar c);
    // A CJK ideograph (no full-width sign).
    static bool isIdeograph(QChar c);
    // Latin letters and signs, but no digit: what a Chinese character misread as Latin
    // looks like ("BEM", "#@F", "abr’)" with a curly quote).
    static bool isLatinWord(const QString &word);
    static bool isChineseWord(const QString &word);
    static bool isAsciiWord(const QString &word);
    static bool isAsciiLetter(QChar c);
    // How many times the line `text` turns between Chinese and digits ("2023年5月": three).
    static int turns(const QString &text);
    // A Latin letter standing alone beside Chinese: a model or a block ("型号B", "B栋"); the
    // last letter of a word ("Type-C", "4K") is none.
    static bool isLoneLetter(const QString &text, qsizetype at);
    // `text` with its accents taken off ("São" as "Sao").
    static QString withoutAccents(const QString &text);
    // What of a cell's text makes its numbers: its digits, points and commas, in order, the
    // full-width forms as the plain ones. Raised digits and units ("²", "㎡") are left out.
    static QString figuresOf(const QString &text);
    // Where `text` changes between Chinese and Latin letters or digits, in order: the last
    // character before the change, the first after it, and whether spaces stand between.
    struct ScriptChange {
        qsizetype last;
        qsizetype next;
        bool spaced;
    };
    static QList<ScriptChange> scriptChanges(const QString &text);
    // A number alone: digits and their separators, a sign, a percent sign.
    static bool isPlainNumber(const QString &text);

    // How many marks above its small letters `text` has: those of i, j, apostrophes and
    // quotes, and its accents.
    static int marksAbove(const QString &text);
    // How many dashes `text` has.
    static int dashes(const QString &text);

    // Whether `other`, a second reading of `text`, keeps the digits `text` read: where they
    // differ, `other` holds no digit that `text` has not (its own letters for them,
    // "SO-97180" for "90-97180"), or the first reading had a letter drawn like a digit
    // there ("Ql" for "Q1"). A number keeps its digits ("7" is no "T"). Readings differing
    // in case alone are no second opinion: the shape of the letters decides that.
    static bool keepsDigits(const QString &text, const QString &other);

    // The cells of a table written in Chinese with a degree Celsius after a number as the
    // one sign Chinese text writes ("-40~74℃"): the fonts it is set in draw "℃" and "°C"
    // alike, so no reading tells them apart. Unchanged when no cell holds Chinese.
    static void useChineseDegrees(QList<QString *> cells);

    // Whether `first` is `second` with letters lost at its start or end ("Depreciati" for
    // "Depreciation", "tem" for "Item": Tesseract drops letters of a word it cannot place
    // whole), case and spaces aside.
    static bool lostLetters(const QString &first, const QString &second);
    // Whether `second` reads letters of a Latin text `first` otherwise ("grpc" for "grpe",
    // "Item" for "kem"), in as many words, with the same digits and signs. Case, accents and
    // the strokes I and l, which both readers confuse, aside: the network reads Latin words
    // better than Tesseract's Debian models, but not those.
    static bool misreadLetters(const QString &first, const QString &second);
    // Whether `second` is a code of up to four letters and figures ("SO-60751") that
    // `first` reads with digits or signs for its letters ("90-60751", "590-60751",
    // "$0-60751"), the rest alike.
    static bool misreadPrefix(const QString &first, const QString &second);
    // Whether `second` reads one or two digits of a figure where `first` has signs or
    // letters stuck to the figure before them ("2025-10-1(C" for 2025-10-10: a small 0
    // whose right side is faint), or nothing after a digit or a separator ("1.%" for
    // 1.9%), the rest alike.
    static bool brokenDigits(const QString &first, const QString &second);
    // Whether `second` reads a character where `first` has the question mark Tesseract
    // writes for a mark it cannot read ("Area (km?)" for Area (km²)), the rest alike.
    static bool unreadMarkRead(const QString &first, const QString &second);

    // `text` with a space where Chinese meets Latin letters or digits wherever `spaced`, a
    // reading of the same line, has one there (Tesseract's spaces are measured on the ink,
    // the line network's are not). As it is where the two change script unalike often.
    static QString withSpacesOf(const QString &text, const QString &spaced);

    // Tesseract's output as a cell's text: lines trimmed, empty ones dropped, runs of
    // spaces made one, no space between two Chinese characters, and the spaces a
    // fixed-width font leaves inside numbers ("¥18 ,154") taken out.
    static QString tidy(const QString &raw);
    // `text` with a space put into each of `pairs` (two characters that stand together in
    // it), in order.
    static QString spacedAt(const QString &text, const QStringList &pairs);
    // `text` without the first space between the two characters of `pair`.
    static QString unspacedAt(const QString &text, const QString &pair);
};
