#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>

#include <functional>

class QDialog;
class QMenu;
class QObject;
class QWidget;

// The state file a window writes for end-to-end tests (see HistoryWindowProbe): what it
// shows and where its controls are on the screen, as JSON, rewritten when it changes
// and at least every 250 ms, so that a file that stops changing means a main thread
// that stopped turning. Main thread only.
class UiStateFile {
public:
    // Names the history window's state file; the other parts write beside it.
    static inline const char *const variable = "VASTEL_TEST_UI_STATE";

    explicit UiStateFile(QString path) : m_path(std::move(path)) {}

    // The history window's state file as the environment names it; empty when the
    // variable is unset, and then no part of the program writes one.
    static QString askedPath();
    // Writes the state `read` gives every 100 ms from now on, for as long as `owner`
    // lives; `owner` outlives nothing `read` reaches.
    void keepWriting(QObject *owner, std::function<QJsonObject()> read);

    // Writes the state `read` gives, with the time of writing added, unless it is what
    // was written less than a heartbeat ago. What waits to be laid out (a label whose
    // text grew, a title cut again to a new width) is laid out first, as the event
    // loop's next turn would: a place read before that is where a control was. The
    // detail's buttons stood a title line lower for a moment after a clip was chosen,
    // and a test's click at the place written then met the gap between two of their rows.
    void write(const std::function<QJsonObject()> &read);

    // The state file of another part of the program beside `path`: `prefix` and its name.
    static QString pathBeside(const QString &path, const QString &prefix);
    // `local` of `widget` in screen coordinates ({x, y, w, h}); empty for nothing.
    static QJsonObject rect(const QWidget *widget, const QRect &local);
    // A rectangle already in screen coordinates, as rect() gives one.
    static QJsonObject rect(const QRect &global);
    // A control's place, whether it is visible (its window on the screen too) and enabled, and what it shows (a
    // button's text and check, a label's or field's text, a pop-up's entries, a
    // slider's value, a spin box's text, marked as a stepper). Of a masked field only the length of its text:
    // no secret reaches the file.
    static QJsonObject control(const QWidget *widget);
    // Every control under `root` that has an object name, by that name (Qt's own parts
    // left out).
    static QJsonObject namedControls(const QWidget *root);
    // The visible entries of a menu: place, text, whether enabled and whether a submenu.
    static QJsonArray menuEntries(const QMenu *menu);
    // Whether the top-level `window` is on the screen: shown by Qt and mapped by the X
    // server. A dialog is shown a moment before the window manager maps it; until then
    // its controls have no place a click could reach, so the file leaves it out.
    static bool isOnScreen(const QWidget *window);
    // The open pop-up menu and its open submenus, outermost first, each with its name,
    // title and entries.
    static QJsonArray openMenus();
    // The question on the screen (a confirmation, the quit's question about unsaved
    // changes): its name, text, informative text and buttons; empty when none is up.
    static QJsonObject openAlert();
    // The dialog on the screen other than a question (a save or open dialog, a sheet; the
    // last Qt lists when there are several); null when none is up.
    static QDialog *openDialog();
    // The titles of the program's windows and dialogs that Qt shows, sorted, whether or
    // not the window manager has put them on the screen yet: a click that opens one has
    // arrived once it is named here, however long the mapping takes. Pop-ups, tooltips
    // and untitled windows are left out.
    static QJsonArray shownWindows();
    // `dialog`'s name, title, X window and named controls (a file dialog's name field is
    // "fileNameEdit"); empty for none.
    static QJsonObject dialog(const QDialog *dialog);

private:
    static void finishLayouts();

    QString m_path;
    QByteArray m_last;
    QElapsedTimer m_lastWrite;
};
