/*
 * Turns a stored note, whose style fields may be absent, into a live object in which each of them
 * has a value, and back again. The constructor fills the gaps, the setters change the live values,
 * and note() packs the current state into a record for storing.
 */
#include "sticky/StickyNoteModel.h"

StickyNoteModel::StickyNoteModel(const StickyNote &note, QObject *parent)
    : QObject(parent)
    , id(note.id)
    , createdAt(note.createdAt)
    , source(note.source)
    , m_frame(note.frame)
    , m_text(note.text)
    , m_colorIndex(note.colorIndex.value_or(0))
    , m_fontSize(note.fontSize.value_or(defaultFontSize))
    , m_bold(note.bold.value_or(false))
    , m_italic(note.italic.value_or(false))
    , m_underline(note.underline.value_or(false))
    , m_strikethrough(note.strikethrough.value_or(false))
    , m_floating(note.floating.value_or(true))
    , m_translucent(note.translucent.value_or(false))
{
}

StickyNote StickyNoteModel::note() const
{
    StickyNote note;
    note.id = id;
    note.text = m_text;
    note.createdAt = createdAt;
    note.source = source;
    // Still empty when the panel was never placed. The style fields below always get a value, so a
    // note stored without a size comes back with 13.
    note.frame = m_frame;
    note.colorIndex = m_colorIndex;
    note.fontSize = m_fontSize;
    note.bold = m_bold;
    note.italic = m_italic;
    note.underline = m_underline;
    note.strikethrough = m_strikethrough;
    note.floating = m_floating;
    note.translucent = m_translucent;
    return note;
}

template <typename T>
void StickyNoteModel::assign(T &member, const T &value)
{
    // Setting the value already held emits nothing and costs the views no restyle.
    if (member == value)
        return;
    // Stored before the signal, since StickyNoteTextView::updateFromModel() reads the model while
    // changed() is being delivered.
    member = value;
    Q_EMIT changed();
}

void StickyNoteModel::setText(const QString &text) { assign(m_text, text); }
void StickyNoteModel::setColorIndex(qint64 index) { assign(m_colorIndex, index); }
void StickyNoteModel::setFontSize(double size) { assign(m_fontSize, size); }
void StickyNoteModel::setBold(bool on) { assign(m_bold, on); }
void StickyNoteModel::setItalic(bool on) { assign(m_italic, on); }
void StickyNoteModel::setUnderline(bool on) { assign(m_underline, on); }
void StickyNoteModel::setStrikethrough(bool on) { assign(m_strikethrough, on); }
void StickyNoteModel::setFloating(bool on) { assign(m_floating, on); }
void StickyNoteModel::setTranslucent(bool on) { assign(m_translucent, on); }
