#pragma once

#include <QObject>

class QWidget;

// The keys that close a window as desktop users expect: Ctrl+W, the desktop's Close,
// in every window of the program's own; Escape as well in a secondary window (a preview,
// the settings, About, a progress window). Both close the window as its close button
// does, through close(), so a window that asks about unsaved edits asks and one whose
// closing cancels work cancels it. Escape closes the window only when nothing in it used
// the key first: an open list or menu closes itself, a recording shortcut row and an
// editor that asks take it, a field with a pop-up closes the pop-up. Lives as the
// window's child. Main thread only.
class WindowCloseKeys final : public QObject {
    Q_OBJECT
public:
    enum Keys { ctrlW, ctrlWAndEscape };
    static void install(QWidget *window, Keys keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowCloseKeys(QWidget *window, Keys keys);

    QWidget *m_window;
};
