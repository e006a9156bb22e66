#include "views/LongLineTextEdit.h"

#include "support/TextCut.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace {

// On a paragraph that goes on with the line of the one before it. Qt gives a paragraph
// split off by insertBlock() the format it is handed and a merged one the format of its
// first part, so a mark on the later paragraph stays true through splits, merges and
// undo, as long as every line break is inserted with a plain format (insertText()).
constexpr int continuesLine = QTextFormat::UserProperty + 1;

bool continuesLineBefore(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(continuesLine);
}

QTextBlockFormat paragraphFormat(bool continues)
{
    QTextBlockFormat format;
    if (continues)
        format.setProperty(continuesLine, true);
    return format;
}

// The pieces of one line, each at most pieceLength long. A piece is laid out as a
// paragraph of its own, so its end shows as the end of a line: it ends after a space
// where one stands in its last tenth, so that prose shows a line ending between words,
// else on a character boundary.
QStringList piecesOf(const QString &line)
{
    constexpr qsizetype length = LongLineTextEdit::pieceLength;
    if (line.size() <= length)
        return {line};
    QStringList pieces;
    qsizetype start = 0;
    while (line.size() - start > length) {
        const qsizetype limit = start + length;
        qsizetype cut = -1;
        for (qsizetype i = limit; i > limit - length / 10; --i) {
            if (line.at(i - 1).isSpace()) {
                cut = i;
                break;
            }
        }
        if (cut < 0)
            cut = TextCut::boundaryAtOrBefore(line, limit);
        if (cut <= start)
            cut = limit;
        pieces.append(line.mid(start, cut - start));
        start = cut;
    }
    pieces.append(line.mid(start));
    return pieces;
}

// Inserts `text` at the cursor: its line breaks as real ones, its long lines in pieces.
void insertLines(QTextCursor &cursor, const QString &text)
{
    bool first = true;
    for (const QString &line : text.split(u'\n')) {
        bool continues = false;
        for (const QString &piece : piecesOf(line)) {
            if (!first)
                cursor.insertBlock(paragraphFormat(continues), cursor.charFormat());
            cursor.insertText(piece);
            first = false;
            continues = true;
        }
    }
}

} // namespace

LongLineTextEdit::LongLineTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Between words where it can, anywhere in a word longer than the line: a piece of a
    // long line holds no word break either.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void LongLineTextEdit::setText(const QString &text)
{
    QTextDocument *document = this->document();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    insertLines(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    moveCursor(QTextCursor::Start);
}

QString LongLineTextEdit::text() const
{
    return textBetween(0, document()->characterCount() - 1);
}

int LongLineTextEdit::paragraphCount() const
{
    return document()->blockCount();
}

QString LongLineTextEdit::textBetween(int from, int to) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const int start = qMax(from, block.position());
        const int end = qMin(to, block.position() + block.length() - 1);
        if (block.position() > from && !continuesLineBefore(block))
            text += u'\n';
        text += block.text().mid(start - block.position(), end - start);
    }
    return text;
}

void LongLineTextEdit::insertText(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(QChar::ParagraphSeparator, u'\n');
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertLines(cursor, lines);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void LongLineTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    // Between two pieces of a line there is no character: the one beside it goes.
    if (!cursor.hasSelection() && modifiers == Qt::NoModifier) {
        const QTextBlock block = cursor.block();
        if (event->key() == Qt::Key_Backspace && cursor.atBlockStart() && continuesLineBefore(block)
            && block.previous().length() > 1) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && cursor.atBlockEnd() && block.next().isValid()
            && continuesLineBefore(block.next()) && block.next().length() > 1) {
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *LongLineTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void LongLineTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    insertText(source->text());
}
