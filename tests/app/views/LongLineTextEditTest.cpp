#include "views/LongLineTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// A line of `length` letters that cycle, so that a lost or doubled piece shows.
QString longLine(qsizetype length)
{
    QString line;
    line.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        line += QChar(char16_t(u'a' + i % 26));
    return line;
}

struct Editor {
    LongLineTextEdit editor;

    explicit Editor(const QString &text)
    {
        editor.resize(600, 400);
        editor.setText(text);
    }
    void moveTo(int position)
    {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(position);
        editor.setTextCursor(cursor);
    }
    void select(int from, int to)
    {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }
    // The document position of the first paragraph that continues a line.
    int firstCut() const
    {
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().boolProperty(QTextFormat::UserProperty + 1))
                return block.position();
        }
        return -1;
    }
};

} // namespace

TEST(LongLineTextEdit, LongLinesAreHeldInPiecesAndComeBackWhole)
{
    const QString megabyte = longLine(1'000'000);
    const QString cases[] = {
        QString(),
        QStringLiteral("# 标题\n\n正文\n"),
        megabyte,
        QStringLiteral("before\n") + megabyte + QStringLiteral("\n\nafter"),
        // A cut never falls inside a surrogate pair.
        QString(LongLineTextEdit::pieceLength - 1, u'x') + QStringLiteral("😀😀") + QString(5000, u'y'),
        QString(3 * LongLineTextEdit::pieceLength, u'z') + u'\n',
    };
    for (const QString &text : cases) {
        Editor e(text);
        EXPECT_EQ(e.editor.text(), text) << text.left(40).toStdString();
        for (QTextBlock block = e.editor.document()->begin(); block.isValid(); block = block.next())
            ASSERT_LE(block.text().size(), LongLineTextEdit::pieceLength);
        EXPECT_FALSE(e.editor.document()->isUndoAvailable());
    }
    EXPECT_GE(Editor(megabyte).editor.paragraphCount(), 1'000'000 / LongLineTextEdit::pieceLength);

    // Prose is cut between words: each piece's end shows as the end of a line, and a
    // word cut in two would look like two.
    const QString prose = QStringLiteral("quarterly revenue grew ").repeated(500);
    Editor p(prose);
    EXPECT_EQ(p.editor.text(), prose);
    ASSERT_GT(p.editor.paragraphCount(), 1);
    for (QTextBlock block = p.editor.document()->begin(); block.next().isValid(); block = block.next())
        EXPECT_TRUE(block.text().endsWith(u' ')) << block.text().right(20).toStdString();
    EXPECT_EQ(Editor(QStringLiteral("a\nb")).editor.paragraphCount(), 2);
}

// Every way of editing keeps the text a user expects: line breaks typed or pasted are
// real, the cuts between pieces are no characters.
TEST(LongLineTextEdit, EditsAcrossThePiecesOfALongLineLoseNothing)
{
    const QString line = longLine(5000);
    const QString text = QStringLiteral("top\n") + line + QStringLiteral("\nend");

    {   // Return in the middle of a piece, and at a cut.
        Editor e(text);
        const int cut = e.firstCut();
        const int inLine = 4 + 10;
        e.moveTo(inLine);
        QTest::keyClick(&e.editor, Qt::Key_Return);
        QString expected = text;
        expected.insert(inLine, u'\n');
        EXPECT_EQ(e.editor.text(), expected);
        e.moveTo(cut + 1);
        QTest::keyClick(&e.editor, Qt::Key_Return);
        expected.insert(cut, u'\n'); // the cut's position in the text moved by one line break
        EXPECT_EQ(e.editor.text(), expected);
        // Undone step by step, the text is the loaded one again.
        e.editor.undo();
        e.editor.undo();
        EXPECT_EQ(e.editor.text(), text);
        e.editor.redo();
        e.editor.redo();
        EXPECT_EQ(e.editor.text(), expected);
    }
    {   // Backspace and Delete at a cut take the character beside it.
        Editor e(text);
        const int cut = e.firstCut();
        const int inText = cut - 1; // the cut is no character of the text
        e.moveTo(cut);
        QTest::keyClick(&e.editor, Qt::Key_Backspace);
        QString expected = text;
        expected.remove(inText - 1, 1);
        EXPECT_EQ(e.editor.text(), expected);
        Editor d(text);
        d.moveTo(d.firstCut() - 1);
        QTest::keyClick(&d.editor, Qt::Key_Delete);
        expected = text;
        expected.remove(inText, 1);
        EXPECT_EQ(d.editor.text(), expected);
    }
    {   // A selection over cuts and a real line break, replaced by a typed letter.
        Editor e(text);
        e.select(10, e.editor.document()->characterCount() - 2);
        QTest::keyClicks(&e.editor, QStringLiteral("Q"));
        EXPECT_EQ(e.editor.text(), text.left(10) + QStringLiteral("Qd"));
    }
    {   // Pasted text: its line breaks are real ones, a long pasted line is held in pieces.
        Editor e(QStringLiteral("ab"));
        e.moveTo(1);
        QApplication::clipboard()->setText(QStringLiteral("1\r\n2\n") + line);
        e.editor.paste();
        EXPECT_EQ(e.editor.text(), QStringLiteral("a1\n2\n") + line + u'b');
        for (QTextBlock block = e.editor.document()->begin(); block.isValid(); block = block.next())
            EXPECT_LE(block.text().size(), LongLineTextEdit::pieceLength + 1);
    }
    {   // A copy holds the text as it is, without the cuts.
        Editor e(text);
        e.editor.selectAll();
        e.editor.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        e.select(2, e.firstCut() + 3);
        e.editor.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), text.mid(2, e.firstCut() + 3 - 2 - 1));
    }
}
