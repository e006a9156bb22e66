#pragma once

#include <QByteArray>

#include <vector>

// Quick looks at raw Markdown lines (UTF-8, without their line feed) taken before
// parsing, by the steps that keep the parser away from its slow paths. They judge
// generously; the parser has the last word.
class MarkdownLines {
public:
    // Only spaces and tabs.
    static bool isBlank(const char *p, const char *end);
    // Skips what may open a container on a line (indentation, quote markers, list
    // markers), so that a table inside a quote or list item is seen as well.
    static const char *skipContainerMarks(const char *p, const char *end);
    // A line that could be a table's delimiter row; returns its number of cells, or 0.
    static qsizetype delimiterColumns(const char *p, const char *end);

    // Where each line ends: the offset of its line feed, or the text's size for a last
    // line without one; a line feed at the very end opens no further line. The steps
    // before parsing each walk every line, and finding the lines was most of the work
    // of each; they share one list.
    static std::vector<qsizetype> lineEnds(const QByteArray &utf8);
    // Calls `visit(line, lineEnd)` for each line of `utf8` in order, as `lineEnds` ends them.
    template <typename Visit>
    static void forEachLine(const QByteArray &utf8, const std::vector<qsizetype> &lineEnds, Visit visit)
    {
        const char *begin = utf8.constData();
        qsizetype start = 0;
        for (const qsizetype stop : lineEnds) {
            visit(begin + start, begin + stop);
            start = stop + 1;
        }
    }
};
