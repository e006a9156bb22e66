#pragma once

#include <QWidget>

class StickyNoteModel;
class StickyNoteTextView;

// What a note's panel shows: the note's text view, filling the panel below its narrow
// top strip. It draws no background: the panel's colour is the note's colour.
class StickyNoteContentView final : public QWidget {
    Q_OBJECT
public:
    explicit StickyNoteContentView(StickyNoteModel *model, QWidget *parent = nullptr);
    StickyNoteTextView *textView() const { return m_textView; }

private:
    StickyNoteTextView *m_textView;
};
