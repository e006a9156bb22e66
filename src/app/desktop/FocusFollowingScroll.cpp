#include "desktop/FocusFollowingScroll.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// Moves `bar` so that the span from `start` to `end` (in the content's coordinates) is
// shown in a view `length` long, with `margin` around it where it fits; a span longer
// than the view shows from its start.
void bringSpanIntoView(QScrollBar *bar, int start, int end, int length, int margin)
{
    const int shownFrom = bar->value();
    const int shownTo = shownFrom + length;
    if (start >= shownFrom && end <= shownTo)
        return;
    if (end - start + 2 * margin > length)
        bar->setValue(start - std::min(margin, std::max(0, length - (end - start)) / 2));
    else if (end + margin > shownTo)
        bar->setValue(end + margin - length);
    else
        bar->setValue(start - margin);
}

// Scrolls `area` as far as it takes to show `target`, a widget inside its content.
void show(QScrollArea *area, QWidget *target, int margin)
{
    QWidget *content = area->widget();
    const QRect place(target->mapTo(content, QPoint()), target->size());
    const QSize view = area->viewport()->size();
    bringSpanIntoView(area->verticalScrollBar(), place.top(), place.bottom() + 1, view.height(), margin);
    bringSpanIntoView(area->horizontalScrollBar(), place.left(), place.right() + 1, view.width(), margin);
}

} // namespace

void FocusFollowingScroll::install(QScrollArea *area)
{
    new FocusFollowingScroll(area);
}

void FocusFollowingScroll::bringIntoSight(QWidget *widget)
{
    const QPointer<QWidget> target(widget);
    QTimer::singleShot(0, widget, [target] {
        if (!target || !target->isVisible())
            return;
        for (QWidget *up = target->parentWidget(); up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                if (area->widget() && area->widget()->isAncestorOf(target))
                    show(area, target, margin);
                return;
            }
        }
    });
}

FocusFollowingScroll::FocusFollowingScroll(QScrollArea *area)
    : QObject(area)
    , m_area(area)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusFollowingScroll::follow(QWidget *now)
{
    if (!m_area || !now || !m_area->widget() || !m_area->widget()->isAncestorOf(now))
        return;
    // A press of the mouse gave it the keyboard: it is where the user looks.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // After the layout of a page made a moment ago has settled, or the control is
    // shown where it stood before.
    const QPointer<QWidget> target(now);
    QTimer::singleShot(0, this, [this, target] {
        if (m_area && target && target->hasFocus() && m_area->widget() && m_area->widget()->isAncestorOf(target))
            show(m_area, target, margin);
    });
}
