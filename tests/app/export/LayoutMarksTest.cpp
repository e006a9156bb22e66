#include "export/LayoutMarks.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QTextLayout::FormatRange range(int start, int length)
{
    QTextLayout::FormatRange made;
    made.start = start;
    made.length = length;
    return made;
}

QList<std::pair<int, int>> spans(const QList<QTextLayout::FormatRange> &formats)
{
    QList<std::pair<int, int>> result;
    for (const QTextLayout::FormatRange &format : formats)
        result.append({format.start, format.length});
    return result;
}

} // namespace

// Each format still covers its own characters once the marks are in: a mark before a
// range's first character moves it on, one inside lengthens it, one after it is not its.
TEST(LayoutMarksTest, FormatsKeepTheirCharacters)
{
    const struct {
        const char *what;
        QList<qsizetype> at;
        QString text;
        QList<std::pair<int, int>> formats;
    } cases[] = {
        {"none", {}, QStringLiteral("abcdef"), {{0, 2}, {2, 4}}},
        {"at the second range's start", {2}, QStringLiteral("ab|cdef"), {{0, 2}, {3, 4}}},
        {"inside the first, twice in the second", {1, 3, 5}, QStringLiteral("a|bc|de|f"), {{0, 3}, {3, 6}}},
        {"at the end", {6}, QStringLiteral("abcdef|"), {{0, 2}, {2, 4}}},
    };
    for (const auto &c : cases) {
        QString text = QStringLiteral("abcdef");
        QList<QTextLayout::FormatRange> formats{range(0, 2), range(2, 4)};
        LayoutMarks::insert(text, formats, c.at, u'|');
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(spans(formats), c.formats) << c.what;
    }
}

// A run of a few thousand characters with nowhere to break gets zero-width spaces every
// longestRun characters, and nothing of it is lost; prose is left as it is.
TEST(LayoutMarksTest, LongRunsBreakAndProseStays)
{
    const QString run(LayoutMarks::longestRun * 2 + 500, u'x');
    QString text = QStringLiteral("see: ") + run;
    QList<QTextLayout::FormatRange> formats{range(0, 5), range(5, int(run.size()))};
    LayoutMarks::breakLongRuns(text, formats);
    EXPECT_EQ(text.count(QChar(0x200B)), 2);
    EXPECT_EQ(QString(text).remove(QChar(0x200B)), QStringLiteral("see: ") + run);
    EXPECT_EQ(spans(formats), (QList<std::pair<int, int>>{{0, 5}, {5, int(run.size()) + 2}}));

    QString prose = QStringLiteral("a few words ").repeated(1000);
    const QString before = prose;
    LayoutMarks::breakLongRuns(prose, formats);
    EXPECT_EQ(prose, before);
}

// The long PDF's rich text: a run in a paragraph and one in a table cell break alike, and
// each keeps its look.
TEST(LayoutMarksTest, LongRunsBreakInADocumentToo)
{
    const QString run(LayoutMarks::longestRun * 2 + 500, u'x');
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>see: <b>%1</b></p><table><tr><td>%1</td></tr></table><p>a few words</p>").arg(run));
    const QString before = document.toPlainText();
    LayoutMarks::breakLongRuns(document);
    const QString after = document.toPlainText();
    EXPECT_EQ(after.count(QChar(0x200B)), 4);
    EXPECT_EQ(QString(after).remove(QChar(0x200B)), before);
    QTextCursor cursor(&document);
    cursor.setPosition(int(after.indexOf(QChar(0x200B))) + 1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}
