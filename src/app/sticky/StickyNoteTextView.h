#pragma once

#include "views/LongLineTextEdit.h"

#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class StickyNoteModel;
class QAction;
class QMenu;

// The editable text of a note: plain text only (pasted formatting is dropped), wrapped
// at the panel's width, drawn without a background of its own so the panel's colour
// shows. A long line is held in pieces as every long text is, so a note of a megabyte on
// one line opens and takes keys at once. The note's style (size, weight, slant, lines) applies to the whole text, and
// typed text takes it too. Its context menu starts with the note's own commands.
// Main thread only.
class StickyNoteTextView final : public LongLineTextEdit {
    Q_OBJECT
public:
    // The note's commands for the context menu, made as children of the menu.
    using MenuItems = std::function<QList<QAction *>(const QUuid &noteID, QMenu *menu)>;

    // The pixel size a font size is drawn at: a stored size is kept as it is, but what
    // is drawn stays within this range.
    static constexpr double smallestDrawnSize = 1;
    static constexpr double largestDrawnSize = 512;

    explicit StickyNoteTextView(StickyNoteModel *model, QWidget *parent = nullptr);

    std::optional<QUuid> noteID() const { return m_noteID; }
    void setMenuItems(MenuItems items) { m_menuItems = std::move(items); }
    // Asked before a paste or a drop with the UTF-8 bytes it would add; false refuses it.
    // Typing is not asked: it adds a few bytes at a time.
    using RoomCheck = std::function<bool(qint64 addedBytes)>;
    void setRoomCheck(RoomCheck check) { m_roomCheck = std::move(check); }

    // Takes the model's text when it differs (a change from elsewhere) and its style.
    void updateFromModel();

    static QFont noteFont(const StickyNoteModel &model);
    static void applyStyle(const StickyNoteModel &model, QPlainTextEdit *view);

    // The menu a right click shows: the note's commands, then the standard entries.
    QMenu *makeContextMenu(const QPoint &position);

Q_SIGNALS:
    // After every edit, typing and undo included, with the whole text.
    void textEdited(const QString &text);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QPointer<StickyNoteModel> m_model;
    std::optional<QUuid> m_noteID;
    MenuItems m_menuItems;
    RoomCheck m_roomCheck;
    bool m_updating = false;
};
