#pragma once

#include <QPlainTextEdit>

// The plain-text editor of a clip's source. Qt lays a paragraph out whole, in time that
// grows faster than its length: one line of a megabyte (minified JSON, base64, a log)
// takes minutes, and again at every key typed into it. So a line longer than
// pieceLength is held in the document as several paragraphs of at most that length,
// each but the last marked as going on in the next one; source() joins them again, and
// every edit keeps the marks true: a line break typed or pasted is a real one, a cut
// between pieces is no character (Backspace and Delete there take the character
// beside it), and a copy holds the text as it is.
class SourceEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    // Lines up to this many UTF-16 units stay one paragraph.
    static constexpr qsizetype pieceLength = 2000;

    explicit SourceEditor(QWidget *parent = nullptr);

    // Replaces the text (no edit: the undo history starts afresh).
    void setSource(const QString &source);
    // The text as edited, the pieces of long lines joined again.
    QString source() const;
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
    QString sourceBetween(int from, int to) const;
};
