#include "views/ShownTimes.h"

#include "support/Clock.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

ShownTimes::ShownTimes(QWidget &widget, std::function<void()> refresh, NextTurn nextTurn)
    : QObject(&widget), m_widget(widget), m_refresh(std::move(refresh)), m_nextTurn(std::move(nextTurn))
{
    m_turn.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: before the turn, redrawing the old text.
    m_turn.setTimerType(Qt::PreciseTimer);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_refresh();
        schedule();
    });
    m_rescan.setSingleShot(true);
    m_rescan.setInterval(0);
    connect(&m_rescan, &QTimer::timeout, this, &ShownTimes::schedule);
    widget.installEventFilter(this);
    schedule();
}

void ShownTimes::timesChanged()
{
    m_rescan.start();
}

void ShownTimes::schedule()
{
    if (!m_widget.isVisible()) {
        m_turn.stop();
        return;
    }
    qint64 wait = m_longestWait;
    if (m_nextTurn)
        wait = std::min(wait, m_nextTurn(Clock::now()) + 20); // a little after the turn, so that the redraw reads the new text
    m_turn.start(static_cast<int>(std::clamp<qint64>(wait, 0, m_longestWait)));
}

bool ShownTimes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_widget) {
        if (event->type() == QEvent::Show) {
            // Hidden, the times were not kept up: they are read afresh.
            m_refresh();
            schedule();
        } else if (event->type() == QEvent::Hide) {
            m_turn.stop();
            m_rescan.stop();
        }
    }
    return QObject::eventFilter(watched, event);
}
