#pragma once

#include <QtGlobal>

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
};
