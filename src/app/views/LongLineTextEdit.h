#pragma once

#include <QPlainTextEdit>

// The plain-text view of every text a user brings: a clip's source, a sticky note, an AI
// reply, the shelf's text preview, a prompt. Qt lays a paragraph out whole, in time that
// grows faster than its length: one line of a megabyte (minified JSON, base64, a log)
// takes minutes, and again at every key typed into it. So a line longer than
// pieceLength is held in the document as several paragraphs of at most that length,
// each but the last marked as going on in the next one; text() joins them again, and
// every edit keeps the marks true: a line break typed or pasted is a real one, a cut
// between pieces is no character (Backspace and Delete there take the character
// beside it), and a copy holds the text as it is.
//
// Set and read the text through setText() and text(), never setPlainText() and
// toPlainText(), which know nothing of the pieces. Main thread only.
class LongLineTextEdit : public QPlainTextEdit {
    Q_OBJECT
    // What readers that know only a QPlainTextEdit (the tests' state file) take instead of
    // its plain text.
    Q_PROPERTY(QString text READ text)
public:
    // Lines up to this many UTF-16 units stay one paragraph.
    static constexpr qsizetype pieceLength = 2000;

    explicit LongLineTextEdit(QWidget *parent = nullptr);

    // Replaces the text (no edit: the undo history starts afresh).
    void setText(const QString &text);
    // The text as edited, the pieces of long lines joined again.
    QString text() const;
    // How many paragraphs hold the text (for tests: a long line is laid out in pieces).
    int paragraphCount() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Inserts `text` at the cursor, its line breaks as real ones.
    void insertText(const QString &text);
    // The text between two document positions, pieces joined.
    QString textBetween(int from, int to) const;
};
