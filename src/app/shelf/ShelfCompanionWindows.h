#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>

class FloatingPanel;
class QWindow;

// The program's own windows that come up while the shelf is showing: an export's
// preview and its save dialog, the word splitter, a message, the history window of a
// pinned shelf. The shelf stays above every other window; these come up over it instead
// of under it, so that their title bars and buttons stay in sight. Each window shown is
// moved down below the shelf where the screen leaves room (never up), and is kept over
// the shelf (for the window manager it belongs to the shelf) until the shelf goes; a
// window of the program that takes the keyboard while the shelf is up, or that the user
// clicks, is kept over it as well (but not the window that had the keyboard when the
// shelf was called, taking it again in the shelf's first handoverLimit milliseconds:
// that is what came before). The keyboard the window manager hands on when a
// window of the program closes (the shelf's text preview) is no such wish: until the
// shelf surely has it back (the keyboard may pass through several windows first), a
// window given it stays under the shelf, unless the user clicks it. The shelf's own windows, pop-ups, tooltips and floating panels (notes, toasts)
// are left alone.
//
// Main thread only.
class ShelfCompanionWindows final : public QObject {
    Q_OBJECT
public:
    // `floating` asks the desktop to keep windows over the shelf; it outlives this.
    ShelfCompanionWindows(QWidget *shelf, FloatingPanel &floating, QObject *parent = nullptr);
    ~ShelfCompanionWindows() override;

    // Watches the program's windows while the shelf is showing; when it goes, the
    // windows kept over it are let go. `hadKeyboard` is the program's window that had
    // the keyboard when the shelf was called, if one did.
    void setShelfShowing(bool showing, QWidget *hadKeyboard = nullptr);

    // The window to keep over the shelf when `window` comes up or takes the keyboard:
    // the outermost window it belongs to (a dialog's owner), or null when that is not
    // one of the program's ordinary windows or dialogs: the shelf and what belongs to
    // it, pop-ups and tooltips, tool and floating panels, windows that stay on top by
    // themselves.
    static QWidget *companionOf(QWidget *window, const QWidget *shelf);

    // The windows kept over the shelf now.
    QList<QWidget *> kept() const;
    // Whether the keyboard may still be on its way back after a window that had it
    // closed: for handoverLimit milliseconds, or until the user clicks a window.
    bool handingOver() const;
    static constexpr int handoverLimit = 3000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shown(QWidget *window);
    void onScreen(QWindow *handle);
    // `why` is logged.
    void keep(QWidget *window, const char *why);
    void letGo();
    void activated(QWidget *window);
    void hidden(QWidget *window);

    QWidget *m_shelf;
    FloatingPanel &m_floating;
    bool m_showing = false;
    QList<QPointer<QWidget>> m_kept;
    // Shown, not yet on screen.
    QList<QPointer<QWidget>> m_arriving;
    // The window manager's frame as last seen around one of them: the best guess for
    // a window that has not been on screen yet.
    QMargins m_frameGuess;
    // The program's window that had the keyboard when the shelf was called, and since
    // when the shelf is showing.
    QPointer<QWidget> m_hadKeyboard;
    QElapsedTimer m_showingSince;
    // The window of the program that has the keyboard, as last seen.
    QPointer<QWidget> m_active;
    // Since when the keyboard is being handed on (invalid while not).
    QElapsedTimer m_handover;
};
