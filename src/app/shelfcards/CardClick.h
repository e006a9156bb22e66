#pragma once

#include <QMouseEvent>
#include <QPoint>

#include <functional>
#include <optional>
#include <utility>

// A click on a view of cards: a press and a release of the left button on the same part
// of the same card, so that a press that slides off a button does nothing. `Part` is
// the view's own division of a card (its body, its buttons); `hit` finds the card and
// its part under a point of the viewport. The second press of a double click counts as
// a press of its own.
template <typename Part>
class CardClick {
public:
    using HitTest = std::function<std::optional<int>(const QPoint &, Part *)>;
    struct Target {
        int row;
        Part part;
    };

    explicit CardClick(HitTest hit) : m_hit(std::move(hit)) {}

    void press(const QMouseEvent *event)
    {
        m_row.reset();
        if (event->button() != Qt::LeftButton)
            return;
        m_at = event->position().toPoint();
        m_row = m_hit(m_at, &m_part);
    }

    // The card and part clicked, when `event` releases the press on what it pressed.
    // Either way the press is over.
    std::optional<Target> release(const QMouseEvent *event)
    {
        if (event->button() != Qt::LeftButton || !m_row)
            return std::nullopt;
        const std::optional<int> pressed = std::exchange(m_row, std::nullopt);
        Part part{};
        const std::optional<int> row = m_hit(event->position().toPoint(), &part);
        if (row && row == pressed && part == m_part)
            return Target{*row, part};
        return std::nullopt;
    }

    // Ends the press without a click (a drag took it over).
    void forget() { m_row.reset(); }

    // The card and part under the held button, and where it went down.
    std::optional<int> pressedRow() const { return m_row; }
    Part pressedPart() const { return m_part; }
    QPoint pressedAt() const { return m_at; }

private:
    HitTest m_hit;
    std::optional<int> m_row;
    Part m_part{};
    QPoint m_at;
};
