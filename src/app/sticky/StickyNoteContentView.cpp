/*
 * Fills the view with one text view, without margins, and hands it any keyboard focus the view is
 * given.
 */
#include "sticky/StickyNoteContentView.h"

#include "sticky/StickyNoteTextView.h"

#include <QVBoxLayout>

StickyNoteContentView::StickyNoteContentView(StickyNoteModel *model, QWidget *parent)
    : QWidget(parent)
    , m_textView(new StickyNoteTextView(model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    setFocusProxy(m_textView);
}
