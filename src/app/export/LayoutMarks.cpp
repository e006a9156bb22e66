/*
 * Puts marks into text that is already formatted, so that each format still covers the characters
 * it covered before. For a string the format ranges are shifted first and the text is then rebuilt
 * in one pass; for a document a cursor inserts each mark. The long-run versions take their
 * positions from LineBreaks and leave alone a text no longer than longestRun.
 */
#include "export/LayoutMarks.h"

#include "text/LineBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

void LayoutMarks::insert(QString &text, QList<QTextLayout::FormatRange> &formats, const QList<qsizetype> &at, QChar mark)
{
    if (at.isEmpty())
        return;
    // Marks before a range's first character move it on; those inside it lengthen it.
    const auto before = [&](qsizetype position) {
        return qsizetype(std::upper_bound(at.begin(), at.end(), position) - at.begin());
    };
    for (QTextLayout::FormatRange &range : formats) {
        const qsizetype end = range.start + range.length;
        // A mark at the range's first character or right at its end stays outside: with a mark at
        // 3, the range 3 to 5 becomes 4 to 6, while 0 to 5 grows to 0 to 6.
        const qsizetype start = range.start + std::lower_bound(at.begin(), at.end(), range.start + 1) - at.begin();
        // An empty range with a mark at its start would come out as -1, hence the floor of 0.
        range.length = int(std::max<qsizetype>(0, end + before(end - 1) - start));
        range.start = int(start);
    }
    QString marked;
    marked.reserve(text.size() + at.size());
    qsizetype from = 0;
    for (const qsizetype position : at) {
        marked.append(QStringView(text).mid(from, position - from));
        marked.append(mark);
        from = position;
    }
    marked.append(QStringView(text).mid(from));
    text = std::move(marked);
}

void LayoutMarks::breakLongRuns(QString &text, QList<QTextLayout::FormatRange> &formats)
{
    if (text.size() > longestRun)
        insert(text, formats, LineBreaks::breaksInLongRuns(text, longestRun), QChar(0x200B));
}

void LayoutMarks::breakLongRuns(QTextDocument &document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= longestRun)
            continue;
        const QList<qsizetype> at = LineBreaks::breaksInLongRuns(block.text(), longestRun);
        // From the end, so that the places still ahead are where they were found.
        for (auto place = at.crbegin(); place != at.crend(); ++place) {
            cursor.setPosition(block.position() + int(*place));
            cursor.insertText(QString(QChar(0x200B)));
        }
    }
}
