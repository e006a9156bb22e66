#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// Keeps the control that has the keyboard in sight in a scroll area. Whichever way the
// keyboard got there (Tab or Shift+Tab from outside the area, a window shortcut, a
// control that hands the keyboard on, a page that opens with a control focused), the
// area scrolls as far as it takes to show the control, and no further: a Space pressed
// there changes something the user sees. Qt scrolls only when Tab is pressed inside the
// area; the keyboard that came from the settings toolbar landed 300 pixels above or 450
// below the window. A click leaves the area where it is: what was clicked is in sight.
// Lives as the area's child. Main thread only.
class FocusFollowingScroll final : public QObject {
    Q_OBJECT
public:
    static void install(QScrollArea *area);
    // Scrolls the scroll area `widget` stands in, if any, as far as it takes to show it,
    // once the layout has placed it: an outcome that appears under the button pressed is
    // read there, not found later below the window's edge.
    static void bringIntoSight(QWidget *widget);

    // Room kept around the control that has the keyboard, so that its focus ring and
    // a line of what surrounds it show too.
    static constexpr int margin = 24;

private:
    explicit FocusFollowingScroll(QScrollArea *area);
    void follow(QWidget *now);

    QPointer<QScrollArea> m_area;
};
