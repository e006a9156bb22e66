#pragma once

#include "commands/StickyNotesTarget.h"
#include "settings/StickyNote.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

class ClipboardStore;
class FileChooser;
class FloatingPanel;
class QAction;

class QKeyEvent;
class QMenu;
class QTimer;
class StickyNoteModel;
class StickyNotePanel;
class UserDefaults;

// Turns texts into sticky notes: small coloured panels that float above other windows
// on every desktop, hold an editable text, and come back with their text, colour, style
// and place at the next launch. The controller opens, restores and closes the panels,
// answers the notes' keys (Ctrl+B, I, U, Ctrl+1 to 6, Ctrl+= and Ctrl+-, Ctrl+Alt+F and
// T), builds their context menu and keeps the open notes stored under "stickyNotes".
//
// A note lives until the user closes its panel; quitting the program or the session
// ending keeps it. Every change is written at once, except typing and moving, which
// are written 0.4 s after the last change (and at stop()).
//
// Main thread only.
class StickyNoteController final : public QObject, public StickyNotesTarget {
    Q_OBJECT
public:
    struct PaletteEntry {
        const char *name; // localisation key
        QColor color;
    };
    static const std::array<PaletteEntry, 6> &palette();
    // The palette colour of an index, counted modulo 6 (negative indexes too).
    static int paletteIndex(qint64 colorIndex);

    static constexpr int saveDelay = 400; // milliseconds
    static constexpr double smallestFontSize = 9;
    static constexpr double largestFontSize = 48;
    static constexpr QSize newPanelSize{260, 220};
    // The notes live in the preferences file, which is read whole at every start (a file
    // over 32 MiB counts as unreadable) and rewritten on every change: the open notes
    // together hold at most this many UTF-8 bytes, whether pinned, pasted or dropped.
    static constexpr qint64 maximumOpenBytes = 2'000'000;

    // `defaults` holds the stored notes; `store` (may be null) receives the refusals;
    // `floating` puts the panels on every desktop. All must outlive the controller.
    StickyNoteController(UserDefaults &defaults, ClipboardStore *store, FloatingPanel &floating, QObject *parent = nullptr);
    ~StickyNoteController() override;

    // A new note with the text as it is; a text of only white space opens nothing and
    // posts "便签只支持文本内容", one that would take the open notes over their room
    // "文字太长，无法钉为便签". Pinning the same text twice makes two notes.
    void pin(const QString &text, const QString &source) override;
    // Opens every stored note that is not open yet, in stored order.
    void restoreAll();
    // Starts and stops answering the notes' keys. stop() also writes a pending change
    // and from then on a closing panel no longer deletes its note.
    void start();
    void stop();
    // Writes a pending change now (the session may end without warning).
    void flush();

    // Whether an open note holds text that is not in the preferences file, because
    // writing it fails (a full disk, a read-only folder). Such notes say so at their
    // foot until a write succeeds.
    bool hasUnsavedText() const;
    // The user's quit: straight on to `quit` unless notes hold unsaved text; then asks
    // first, offering to save their text to a file of the user's choice ("另存为文本…"),
    // to quit anyway or to stay.
    void confirmQuit(FileChooser &chooser, std::function<void()> quit);
    // The question while it is open.
    QMessageBox *quitQuestion() const { return m_quitQuestion; }
    // The question a close by the user of a note with text asks ("删除这张便签？"), while
    // it is open.
    QMessageBox *closeQuestion(const QUuid &id) const { return m_closeQuestions.value(id); }
    // Every open note's text, oldest first, as plain text.
    QString allTexts() const;
    // Where stop() left the text of notes that could not be saved, if it had to.
    QString rescuedTextsPath() const { return m_rescuedTo; }

    // The note's commands for its context menu ("颜色", "字体", a separator,
    // "浮动在最前面", "半透明", a separator), made as children of `parent`; none for
    // a note that is not open.
    QList<QAction *> menuItems(const QUuid &id, QMenu *parent);

    void setColor(qint64 index, const QUuid &id);
    void toggleBold(const QUuid &id);
    void toggleItalic(const QUuid &id);
    void toggleUnderline(const QUuid &id);
    void toggleStrikethrough(const QUuid &id);
    void toggleFloating(const QUuid &id);
    void toggleTranslucent(const QUuid &id);
    // The size plus `step`, kept within 9 to 48 points.
    void stepFontSize(double step, const QUuid &id);

    // Whether the open notes have room for `addedBytes` more (a paste or a drop into one
    // of them); posts "粘贴的文字太长，便签放不下" when not.
    bool hasRoomFor(qint64 addedBytes);

    // Writes every open note now; and once, 0.4 s after the latest call for that note.
    void persist();
    void schedulePersist(const QUuid &id);

    // The panel's place: the stored frame when it gives four numbers with a width of at
    // least 120 and a height of at least 80 and lies at least partly on one of
    // `screens` (fitted to that screen, fitToScreens); else 260 x 220 in a cascade down
    // and right from the top-left of `area` (48 + 26k, 100 + 26k for the k-th open
    // note, k counted modulo 8).
    static QRect initialFrame(const StickyNote &note, int existingCount, const QRect &area, const QList<QRect> &screens);
    // The same on the screen under the pointer (1440 x 900 at the origin without one).
    static QRect initialFrame(const StickyNote &note, int existingCount);
    // The frame moved and shrunk onto the screen that shows most of it: no wider or
    // taller than that screen and wholly on it. None when no screen shows any of it.
    static std::optional<QRect> fitToScreens(const QRect &frame, const QList<QRect> &screens);
    // "x,y,width,height": the numbers among the comma-separated pieces.
    static std::optional<QRect> frameFromText(const QString &text);
    static QString frameText(const QRect &frame);

    // The open notes, and their panels and models (null when not open).
    QList<QUuid> openNotes() const { return m_models.keys(); }
    StickyNotePanel *panel(const QUuid &id) const { return m_windows.value(id); }
    StickyNoteModel *model(const QUuid &id) const { return m_models.value(id); }
    bool hasPendingSave(const QUuid &id) const { return m_saveTasks.contains(id); }

    // Runs the note command of a key pressed in a note's panel; false (the key goes on
    // to the text) when it is not one.
    bool handleKeyDown(QKeyEvent *event, QObject *receiver);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class KeyCommand { none, bold, italic, underline, color, larger, smaller, floating, translucent };
    static KeyCommand keyCommand(const QKeyEvent *event, int *colorIndex);
    // The open note's panel a key event sent to `receiver` is for, if any.
    StickyNotePanel *panelReceiving(QObject *receiver) const;

    void show(const StickyNote &note);
    void applyAppearance(const QUuid &id);
    // Every open panel back onto the screens there are now (the moves are recorded).
    void fitPanelsToScreens();
    void toggle(const QUuid &id, bool (StickyNoteModel::*flag)() const, void (StickyNoteModel::*setFlag)(bool));
    // Whether the panel may close now: at once for a note without text and at every end
    // of the program; a note with text asks first and stays open meanwhile.
    bool mayClose(const QUuid &id);
    void askBeforeDeleting(const QUuid &id);
    void windowWillClose(const QUuid &id);
    void recordFrame(const QUuid &id);
    void cancelSave(const QUuid &id);
    // After every write of the notes, and when the file's state changes.
    void followSaveState();
    bool isUnsaved(const QUuid &id) const;
    // The text of unsaved notes in a file of its own, when the program ends without
    // the user having been asked (a signal, the end of the session).
    void rescueUnsavedTexts();
    bool isOpen(const QUuid &id) const { return m_windows.contains(id) && m_models.contains(id); }
    qint64 openBytes() const;

    // The context-menu actions; each reads "<note id>|<value>" from the action's data.
    void menuSetColor(QAction *item);
    void menuToggleStyle(QAction *item);
    void menuFontSize(QAction *item);
    void menuToggleWindow(QAction *item);
    static std::optional<std::pair<QUuid, QString>> menuTarget(const QAction *item);

    UserDefaults &m_defaults;
    QPointer<ClipboardStore> m_store;
    FloatingPanel &m_floating;
    QHash<QUuid, StickyNotePanel *> m_windows;
    QHash<QUuid, StickyNoteModel *> m_models;
    QHash<QUuid, QTimer *> m_saveTasks;
    // The text of each note as the preferences file last took it, and as it was last
    // handed to the preferences.
    QHash<QUuid, QString> m_savedTexts;
    QHash<QUuid, QString> m_handedTexts;
    QPointer<QMessageBox> m_quitQuestion;
    QHash<QUuid, QPointer<QMessageBox>> m_closeQuestions;
    // The note whose deletion the user has just confirmed, closing.
    std::optional<QUuid> m_confirmedClose;
    // The user answered the question: the end loses nothing unannounced.
    bool m_quitAnswered = false;
    QString m_rescuedTo;
    bool m_monitoring = false;
    bool m_stopped = false;
    bool m_quitting = false;
};
