#pragma once

#include <QString>
#include <QStringList>

// Misreads a column shows up. Cells of one column mostly share a shape (order numbers
// "SO-10231", e-mail addresses "user1@example.com", amounts "2,487"); a cell of another
// shape that one or two look-alike characters would bring to the column's ("$" for "S",
// "l" for "1", "O" for "0", a space for a thousands comma) was misread, and is put right.
// A column without a shape most of its cells share (a header of a shape of its own not
// counted) is left as read.
//
// A cell the column cannot put right but shows misread is doubted: it is marked for the
// user to check, as an unread cell is, so that no number changes unseen. The column also
// answers some of Tesseract's own doubts: what it vouches for is not doubted.
struct ColumnCheck {
    // What a character read may have been drawn as: the digits readers take a letter for
    // ("O" for 0, "l" for 1, "G" for 6), the letters they take a digit for, a sign for a
    // figure's mark. Empty for a character readers write for no other.
    static QString lookAlikes(QChar c);
    // The shape of a text: runs of capitals "A", of small letters "a", of digits "9", of
    // Chinese characters "C", every other character as it is (a code's: "SO-97180").
    static QString shape(const QString &text);
    // The shape of a text by script alone: runs of digits "9", of letters before the CJK
    // blocks "a" whatever their case, of letters after them "C", of spaces one " ", every
    // other character as it is (a figure's with its unit: "373.6 KB" and "2.8 GB" alike).
    static QString scriptShape(const QString &text);
    // The column's texts (empty ones are no cells) with the misreads put right.
    static QStringList corrected(const QStringList &column);
    // Whether putting `read` right as `corrected` made a digit of what was read as none
    // ("SO-39300" made "50-39300"): a number changed by the column, which most of its
    // cells misread alike would change as surely.
    static bool madeDigits(const QString &read, const QString &corrected);
    // A row's texts (empty ones are no cells) with a label of a series put right: a cell
    // one look-alike away from a shape with digits that at least two others of the row
    // share ("Ql" beside "Q2", "Q3", "Q4"), or that the cell beside it has and numbers on
    // from it ("Ql" before "Q2"). Nothing else is changed.
    static QStringList correctedRow(const QStringList &row);
    // A line's texts with a cross read as a letter or a sign ("X", "x", "×") written "✗"
    // where another cell of the line holds a tick: a table of ticks and crosses, whose
    // crosses no reader knows. Unchanged where no cell is a tick.
    static QStringList crossesAmongTicks(const QStringList &line);
    // A line's texts with an "x" or "X" after a figure ("16x", "31x36x4 cm") written "×"
    // where another cell of the line writes a times sign between figures ("3840×1440"): a
    // column of sizes or factors, whose small times sign floats where the readers see a
    // letter. A hexadecimal "0x" stays.
    static QStringList timesSignsAlike(const QStringList &line);
    // A line's texts with a point that stands where a thousands comma does (before three
    // digits that end the number or come before another mark: "567.000", "¥24.410.58")
    // written as a comma, where another cell of the line groups its thousands by commas
    // ("2,315,000", "¥23,134.77") and the number so written has that cell's shape: a small
    // print draws a comma as a dot with a pale tail no reading sees. A number grouped by
    // points and parted by a comma ("1.234,56") keeps its marks.
    static QStringList commasAlike(const QStringList &line);
    // The shape of a number's text: a whole number however it is grouped ("964",
    // "1,280", "24,870,895") one shape, a decimal point and what follows another.
    static QString numberShape(const QString &text);
    // For each cell of the column, whether its reading is in doubt: it holds digits, and
    // its number's shape is not the one most of the column's numbers share ("18.500" in
    // a column of "9,985" and "12,040": a point read for a comma, or the other way round;
    // "86.6" among "12.5M"); or it is Latin letters where every other cell is Chinese
    // ("SANE" among "1号厅", "B座5楼"); or it has a space between a Chinese character and a
    // digit that a cell of its shape has not; or a digit stands among its letters ("1z4")
    // in a column of words; or a letter a digit looks like among its digits ("1O5"), no
    // other cell having letters among digits; or such a letter after a digit where most of
    // the column's other cells as long hold a digit ("SKU-836C-B" among "SKU-8899-C"); or
    // its metres lost their power (lostPowers);
    // or it parts a fraction by a point where another cell parts one by a comma ("70,6"
    // among "26.8"), or the other way round; or it is an amount with decimals but not the
    // two every other amount of the column (three or more) has ("¥2,400.606" among
    // "¥964.00").
    static QList<bool> doubtful(const QStringList &column);
    // Whether a text holding digits shows a sign no figure is written with ("107km?",
    // "2020年1]1月"), or any text a bracket without its other half ("] 号厅"): a mark
    // Tesseract could not read.
    static bool hasStraySign(const QString &text);
    // Whether a text holds a figure or an address in a form no one writes, which a reading
    // made: an amount whose marks part it unlike any grouping ("¥24.410.58", a point among
    // thousands commas "1,234.567,89"; one grouping by points and parting by a comma,
    // "1.234,56", is written), a mark before a per cent sign with no digit after it
    // ("1.%"), a bracket opened after a figure and never closed ("2025-10-1(C"), a Chinese
    // bracket or title mark without its other half beside figures ("《726.34"), an e-mail
    // address with a space in it ("ops2 @example.com", "user5@examp le. com"), a letter
    // alone before an amount grouped by thousands ("-E694,640.81").
    static bool hasBrokenForm(const QString &text);
    // Whether a text holds a date or a time of day no calendar or clock has: a month past 12
    // or a day past 31 ("2625-69-19" for 2025-09-19, a zero read as 6), neither order of
    // day and month possible before a year ("16.13.2025"), minutes or seconds of 60 and up.
    static bool hasImpossibleDate(const QString &text);
    // Whether a code reads a zero inside its capitals ("S0-10237", "B0X"): in many fonts the
    // zero and the capital O are drawn alike, and where every cell of the column reads the
    // zero no other cell shows which it is. A zero among the code's digits ("S03-B") or
    // ending it ("P0") is one.
    static bool hasZeroAmongCapitals(const QString &text);
    // For each cell of a line (a row or a column), whether it holds digits and its number's
    // shape is not the one most of the line's numbers share (the line's name, a first cell
    // of a shape of its own, not counted).
    static QList<bool> otherNumbers(const QStringList &line);
    // Whether at least three of the column's body cells hold digits and no number shape
    // is most of theirs: a column of a data sheet, whose like cells stand in rows.
    static bool mixedNumbers(const QStringList &column);
    // For each cell of a line (a row or a column), whether it has a space between a
    // Chinese character and a digit that another cell of its shape has not ("2021年 11月"
    // beside "2024年5月"): Tesseract puts such spaces where the picture has none.
    static QList<bool> spacedUnlikeItsLike(const QStringList &line);
    // For each cell of a line, whether it ends in a figure of metres ("99m", "3.9 km")
    // where at least two other cells of the line give the same unit a power ("243㎡",
    // "130m²", "15.1m³"): the raised digit, small and high, is what a reading drops. Where
    // the line's name (its first cell) is an area ("面积", "Area") or a volume ("容积",
    // "体积", "Volume"), every figure of metres without that power.
    static QList<bool> lostPowers(const QStringList &line);
    // For each cell of a line, whether its figure's unit is a reading's: raised to a power
    // no measure is taken to ("10.2m⁵"), or in another case than the unit at least two
    // other cells of the line share, where none shares its own ("41.3Kg" among "kg").
    static QList<bool> misreadUnits(const QStringList &line);
    // For each cell of a line, whether it holds a figure with a plus where another cell of
    // the line has a plus-minus: the bar below the cross is what a reading drops, in a data
    // sheet's row as often in most of its cells as in one.
    static QList<bool> lostBars(const QStringList &line);
    // A line's texts (a column, or a data sheet's row) with a figure and its unit spaced as
    // most of the line's cells with that unit space them ("271 km²" beside "59km²" and
    // "794km²", "8.4MB" among "57.9 MB" and "12.5 MB"): after a narrow digit Tesseract
    // sees a space the picture has not, and before a narrow letter loses one. Where
    // neither way is that of two cells or more and the most, the line stays as read.
    static QStringList unitsSpacedAlike(const QStringList &line);
    // Whether the `i`th cell of a line is one of three labels in a row numbered one apart
    // ("Q1" before "Q2" and "Q3", "7月" between "6月" and "8月"): the others vouch for its
    // number.
    static bool labelsASeries(const QStringList &line, qsizetype i);
    // For each cell of the column, whether a short word set apart before the rest of it (one
    // character, or two that are no Chinese word: "B 568789", "« INV-2026183", "会09:00")
    // stands before the shape most of the column's cells have after theirs, figures in it,
    // where the cells of that shape begin otherwise from row to row: an icon before each
    // row's text, read as whatever letter or sign it looks like that time. A sign written
    // before figures ("$ 60.00", "+07:00"), a word ("灰色 1 只装") and one word before
    // every cell ("第1节") are no icon's.
    static QList<bool> iconsReadBefore(const QStringList &column);
    // For each cell, whether it has the shape most of the column's cells share, a sign
    // before a figure not counted: the column vouches for what is not a digit in it.
    static QList<bool> sharingShape(const QStringList &column);
};
