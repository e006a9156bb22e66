#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QTextLayout>

class QTextDocument;

// Characters that draw nothing, put into a text laid out on a page (page images, the
// long PDF's rich text) together with its formats: word joiners that keep a number whole in a table cell, zero-width spaces that
// let a long run without a break opportunity break every so often.
class LayoutMarks {
public:
    // Qt's line breaker looks for the end of the word at each line it makes, so a run of a
    // megabyte without a space (a data URL, a line of one letter) cost seconds a line; a
    // line break at most every this many characters bounds the search. A line that holds
    // such a break ends there, a few characters short of its width, every thirty lines or so.
    static constexpr qsizetype longestRun = 2000;

    // Inserts `mark` before each position of `at` (ascending, into `text` as it is), and
    // moves the formats with the text they cover.
    static void insert(QString &text, QList<QTextLayout::FormatRange> &formats, const QList<qsizetype> &at, QChar mark);
    // A zero-width space every longestRun characters of a stretch with nowhere to break.
    static void breakLongRuns(QString &text, QList<QTextLayout::FormatRange> &formats);
    // The same in every paragraph of a document, each space taking its neighbour's format.
    static void breakLongRuns(QTextDocument &document);
};
