#pragma once

#include <QObject>
#include <QPointer>

class QWheelEvent;
class QWidget;
class QWindow;

// The wheel in the settings window scrolls what it is over. A pop-up, stepper or
// slider there changes only by a click or the keyboard: a turn of the wheel over one,
// focused or not, scrolls the page or form around it instead, and does not give it the
// keyboard either. Scrolling a long page with the pointer resting on it passed its
// controls under the pointer and changed them one after another (a history limit that
// deleted clips, a language that asked to restart, a template chosen in passing).
//
// One filter on the application holds the rule for a window and every window opened
// over it (the image style editor, the prompt editor, the dialogs), so that it covers
// every page and editor, and controls made later, without each page asking for it.
// Main thread only.
class WheelScrollsPage final : public QObject {
    Q_OBJECT
public:
    // Holds the rule for `anchor`'s window and the windows parented to it, for as long
    // as `anchor` lives.
    static void install(QWidget *anchor);

    // The control whose value a turn over `widget` would change: `widget` itself or the
    // control it is part of (the field of a stepper), up to its window; null for
    // anything else. Scroll bars are no such control: they are what scrolls.
    static QWidget *valueControl(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelScrollsPage(QWidget *anchor);
    bool covers(const QWidget *widget) const;
    void keepKeyboardFromTheWheel(QWindow *window, const QWheelEvent &wheel) const;
    // Hands the turn to the nearest widget around `control` that takes it.
    static void scrollAround(QWidget *control, const QWheelEvent &wheel);

    QPointer<QWidget> m_anchor;
};
