#include "settingswindow/WheelScrollsPage.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool changesWithTheWheel(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

} // namespace

WheelScrollsPage::WheelScrollsPage(QWidget *anchor)
    : QObject(anchor)
    , m_anchor(anchor)
{
}

void WheelScrollsPage::install(QWidget *anchor)
{
    qApp->installEventFilter(new WheelScrollsPage(anchor));
}

QWidget *WheelScrollsPage::valueControl(QWidget *widget)
{
    // Not past the window: a pop-up's list belongs to its own window and scrolls.
    for (QWidget *part = widget; part; part = part->isWindow() ? nullptr : part->parentWidget()) {
        if (changesWithTheWheel(part))
            return part;
    }
    return nullptr;
}

bool WheelScrollsPage::covers(const QWidget *widget) const
{
    if (!m_anchor)
        return false;
    // A dialog's parent is the window it was opened over.
    const QWidget *window = m_anchor->window();
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up == window)
            return true;
    }
    return false;
}

bool WheelScrollsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (auto *window = qobject_cast<QWindow *>(watched)) {
        keepKeyboardFromTheWheel(window, *wheel);
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *control = widget ? valueControl(widget) : nullptr;
    if (!control || !covers(control))
        return false;
    scrollAround(control, *wheel);
    // Taken, whether something scrolled or not: the control must not have it.
    event->accept();
    return true;
}

void WheelScrollsPage::keepKeyboardFromTheWheel(QWindow *window, const QWheelEvent &wheel) const
{
    // A real turn comes to the window first, and Qt gives the keyboard to the widget
    // under the pointer that asks for it from the wheel (pop-ups and steppers do) before
    // any filter on that widget sees the turn: they stop asking before it gets there.
    QWidget *top = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->windowHandle() == window)
            top = candidate;
    }
    QWidget *under = top ? top->childAt(wheel.position().toPoint()) : nullptr;
    QWidget *control = under ? valueControl(under) : nullptr;
    if (!control || !covers(control))
        return;
    for (QWidget *part = under; part; part = part == control ? nullptr : part->parentWidget()) {
        if ((part->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            part->setFocusPolicy(Qt::StrongFocus);
    }
}

void WheelScrollsPage::scrollAround(QWidget *control, const QWheelEvent &wheel)
{
    // As Qt hands on a turn nobody took: up the parents, within the window. Sent, not
    // posted, each widget sees it once and only its own handler runs (a turn sent by a
    // program is not handed on by Qt itself).
    for (QWidget *up = control->isWindow() ? nullptr : control->parentWidget(); up;
         up = up->isWindow() ? nullptr : up->parentWidget()) {
        QWheelEvent turn(up->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(), wheel.pixelDelta(),
                         wheel.angleDelta(), wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                         wheel.source(), wheel.pointingDevice());
        turn.setTimestamp(wheel.timestamp());
        turn.setAccepted(true);
        QCoreApplication::sendEvent(up, &turn);
        if (turn.isAccepted())
            return;
    }
}
