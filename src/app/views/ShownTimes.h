#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Keeps the times a widget shows in step with the clock while it is shown: `refresh`
// redraws them when the next of them reads otherwise (as `nextTurn` says, in
// milliseconds from now) and at least once a minute, so that a clock set forward or back
// or a time zone changed under the program is followed within a minute; shown again, the
// widget reads them afresh. Nothing runs while the widget is hidden. Dates shown as a
// day and an hour have no turn of their own: they are looked at once a minute.
//
// Main thread only; a child of the widget.
class ShownTimes final : public QObject {
    Q_OBJECT
public:
    using NextTurn = std::function<qint64(const QDateTime &now)>;

    ShownTimes(QWidget &widget, std::function<void()> refresh, NextTurn nextTurn = {});

    // The longest the shown times wait for a look at the clock.
    static constexpr int longestWaitMs = 60'000;

    // The times shown changed (cards added, a date replaced): their next turn is looked
    // for again once the change is over, not once per part of it.
    void timesChanged();
    // Tests shorten the minute.
    void setLongestWait(int ms) { m_longestWait = ms; }
    bool waiting() const { return m_turn.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();

    QWidget &m_widget;
    std::function<void()> m_refresh;
    NextTurn m_nextTurn;
    int m_longestWait = longestWaitMs;
    QTimer m_turn;
    QTimer m_rescan;
};
