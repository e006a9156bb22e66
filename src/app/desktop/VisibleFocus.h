#pragma once

#include <QObject>

class QWidget;

// The control a window gives the keyboard when it comes forward draws its focus ring, as
// every later Tab stop does. Qt clears the window's keyboard-focus flag on activation, so
// the first stop drew nothing until Tab had already moved on from it, and a window opened
// from the keyboard showed no place to start. Lives as the window's child. Main thread
// only.
class VisibleFocus final : public QObject {
    Q_OBJECT
public:
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit VisibleFocus(QWidget *window);

    QWidget *m_window;
};
