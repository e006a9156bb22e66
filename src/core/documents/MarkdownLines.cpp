/*
 * Judges single Markdown lines by their bytes, building nothing and allocating nothing. A caller
 * can skip quote and list marks first and hand the pointer it gets back to the cell count.
 */
#include "documents/MarkdownLines.h"

#include <algorithm>

bool MarkdownLines::isBlank(const char *p, const char *end)
{
    for (; p < end; ++p) {
        if (*p != ' ' && *p != '\t')
            return false;
    }
    return true;
}

const char *MarkdownLines::skipContainerMarks(const char *p, const char *end)
{
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p >= end)
            return p;
        if (*p == '>') {
            ++p;
            continue;
        }
        // A marker counts only before a blank or the line's end, so "---" and "**bold**" stay
        // whole while "> - |--|" is skipped up to its first pipe.
        if ((*p == '-' || *p == '+' || *p == '*') && (p + 1 == end || p[1] == ' ' || p[1] == '\t')) {
            ++p;
            continue;
        }
        const char *q = p;
        while (q < end && q - p < 9 && *q >= '0' && *q <= '9')
            ++q;
        if (q > p && q < end && (*q == '.' || *q == ')') && (q + 1 == end || q[1] == ' ' || q[1] == '\t')) {
            p = q + 1;
            continue;
        }
        return p;
    }
}

// Leading blanks are not trimmed, so an opening pipe counts as frame only when `p` stands on it:
// "|--|--|" has three pipes and gives 3 + 1 - 1 - 1 = 2.
qsizetype MarkdownLines::delimiterColumns(const char *p, const char *end)
{
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    qsizetype pipes = 0;
    bool dash = false;
    for (const char *q = p; q < end; ++q) {
        switch (*q) {
        case '|': ++pipes; break;
        case '-': dash = true; break;
        case ':': case ' ': case '\t': break;
        default: return 0;
        }
    }
    if (!dash)
        return 0;
    // Pipes at the ends only frame the row.
    qsizetype cells = pipes + 1 - (*p == '|' ? 1 : 0) - (end[-1] == '|' ? 1 : 0);
    return std::max<qsizetype>(cells, 1);
}
