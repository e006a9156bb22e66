/*
 * Ties a plain-text editor to one note's model. Edits leave as textEdited() and are not written to
 * the model here; the model's changed() comes back to updateFromModel(), which reloads the text
 * only where it differs and applies the font. m_updating silences textEdited() while the view
 * loads text itself, so that a load does not pass for typing. The context menu and pasted or
 * dropped data consult callbacks that the owner may set.
 */
#include "sticky/StickyNoteTextView.h"

#include "sticky/StickyNoteModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

StickyNoteTextView::StickyNoteTextView(StickyNoteModel *model, QWidget *parent)
    : LongLineTextEdit(parent)
    , m_model(model)
    , m_noteID(model ? std::optional<QUuid>(model->id) : std::nullopt)
{
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(true);
    document()->setDocumentMargin(0);
    // The text's inset from the panel's edges.
    setViewportMargins(7, 6, 7, 6);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor(0, 0, 0, qRound(0.85 * 255)));
    setPalette(palette);

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            Q_EMIT textEdited(text());
    });
    if (m_model) {
        m_updating = true;
        setText(m_model->text());
        m_updating = false;
        // What the user types into a note that opens goes after its text.
        moveCursor(QTextCursor::End);
        applyStyle(*m_model, this);
        connect(m_model, &StickyNoteModel::changed, this, &StickyNoteTextView::updateFromModel);
    }
}

void StickyNoteTextView::updateFromModel()
{
    // The guarded pointer turns null if the model is deleted before the view.
    if (!m_model)
        return;
    m_noteID = m_model->id;
    if (text() != m_model->text()) {
        m_updating = true;
        setText(m_model->text());
        m_updating = false;
    }
    applyStyle(*m_model, this);
}

QFont StickyNoteTextView::noteFont(const StickyNoteModel &model)
{
    QFont font = QApplication::font();
    // Qt wants a pixel size above zero, and a whole one: a stored 10.5 is drawn at 11, a stored 0
    // at 1.
    font.setPixelSize(qRound(std::clamp(model.fontSize(), smallestDrawnSize, largestDrawnSize)));
    font.setWeight(model.bold() ? QFont::Bold : QFont::Normal);
    font.setItalic(model.italic());
    return font;
}

void StickyNoteTextView::applyStyle(const StickyNoteModel &model, QPlainTextEdit *view)
{
    // A plain-text view draws its whole document in the view's font, so the style
    // reaches every character, and what is typed next, at once.
    QFont font = noteFont(model);
    font.setUnderline(model.underline());
    font.setStrikeOut(model.strikethrough());
    // changed() also comes for text, colour and window state; an equal font is not set again.
    if (view->font() != font)
        view->setFont(font);
}

QMenu *StickyNoteTextView::makeContextMenu(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    if (!menu)
        menu = new QMenu(this);
    if (m_noteID && m_menuItems) {
        const QList<QAction *> items = m_menuItems(*m_noteID, menu);
        // Placed before the first standard entry; in an empty menu value(0) is null and the items
        // are appended.
        menu->insertActions(menu->actions().value(0), items);
    }
    return menu;
}

void StickyNoteTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(event->pos());
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void StickyNoteTextView::insertFromMimeData(const QMimeData *source)
{
    if (m_roomCheck && source && source->hasText() && !isReadOnly()) {
        // Only the net growth counts, as the selection is replaced: pasting 6 bytes over a
        // selected "abc" asks for 3. A paste that adds nothing is let through without asking.
        const qint64 added = source->text().toUtf8().size() - textCursor().selectedText().toUtf8().size();
        if (added > 0 && !m_roomCheck(added))
            return;
    }
    LongLineTextEdit::insertFromMimeData(source);
}
