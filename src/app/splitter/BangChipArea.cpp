/*
 * Lays out text pieces as chips in wrapped rows, grouped in sections, and reports clicks, menu
 * requests and moves of the current chip by signals. Chips sit in one flat list across the
 * sections; the selection, the flashing chip, the current chip and the signals all use indices
 * into it. Positions come from layoutFor(), which remembers the result for one width only, so
 * chipRect() asks for the widget's own width before it reads them. New sections or another
 * selection drop that result through relayout(). A click only emits a signal; the selection
 * changes through setSelection().
 */
#include "splitter/BangChipArea.h"

#include "appearance/SystemColor.h"
#include "appearance/VastelBrandStyle.h"
#include "settings/Localization.h"
#include "splitter/BangSplitView.h"
#include "views/FlowLayout.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// Whole pixels that hold the text's fractional advance, so that nothing is cut.
int advanceWidth(const QFontMetricsF &metrics, const QString &text)
{
    return int(std::ceil(metrics.horizontalAdvance(text)));
}
} // namespace

BangChipArea::BangChipArea(QWidget *parent)
    : QWidget(parent)
{
    m_regular = font();
    m_regular.setPixelSize(fontPixelSize);
    m_semibold = m_regular;
    m_semibold.setWeight(QFont::DemiBold);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth(), and wrapped rows would not
    // get their height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(false);
    // Tab reaches the chips; a click copies without taking the keyboard from the
    // composition's field.
    setFocusPolicy(Qt::TabFocus);
}

QFont BangChipArea::chipFont(bool selected) const
{
    return selected ? m_semibold : m_regular;
}

void BangChipArea::setSections(const QList<QStringList> &sections)
{
    // Indices into the old list mean nothing in the new one, so all state that holds them is
    // dropped, including a press whose release is still to come.
    m_chips.clear();
    m_sections.clear();
    m_selection.clear();
    m_flashing.reset();
    m_pressed.reset();
    m_current.reset();
    const QFontMetricsF metrics(m_regular);
    for (const QStringList &pieces : sections) {
        Section section;
        // Taken before the pieces are appended: sections of 3 and 2 pieces get first 0 with count
        // 3, then first 3 with count 2.
        section.first = int(m_chips.size());
        section.count = int(pieces.size());
        // The -1 marks the semibold width as not measured yet; chipWidth() fills it in once the
        // chip is selected.
        for (const QString &piece : pieces)
            m_chips.append({piece, int(m_sections.size()), advanceWidth(metrics, piece), -1, {}});
        m_sections.append(section);
    }
    relayout();
    // No focus-in event comes when the area already has the focus, so the first chip is made
    // current here.
    if (hasFocus() && !m_chips.isEmpty())
        setCurrent(0);
}

QString BangChipArea::piece(int index) const
{
    return index >= 0 && index < m_chips.size() ? m_chips.at(index).text : QString();
}

void BangChipArea::setSelection(const QSet<int> &selection)
{
    if (m_selection == selection)
        return;
    // Selected chips are set in semibold, which is wider: the rows may change.
    m_selection = selection;
    relayout();
}

void BangChipArea::setFlashing(std::optional<int> index)
{
    if (m_flashing == index)
        return;
    const std::optional<int> before = m_flashing;
    m_flashing = index;
    if (before)
        update(chipRect(*before));
    if (index)
        update(chipRect(*index));
}

void BangChipArea::setCurrent(int index)
{
    if (index < 0 || index >= m_chips.size())
        return;
    // The focus ring lies 2 pixels outside the chip and its pen is 2 wide, so it reaches 3 pixels
    // out; a smaller margin would leave traces of it.
    if (m_current)
        update(chipRect(*m_current).adjusted(-3, -3, 3, 3));
    m_current = index;
    const QRect rect = chipRect(index);
    update(rect.adjusted(-3, -3, 3, 3));
    Q_EMIT currentMoved(rect);
}

int BangChipArea::chipToward(int from, int distance) const
{
    const QRect start = chipRect(from);
    // The sign of the distance gives the direction, its size how far to look. From top 100 with
    // rows at 70 and 40, -1 wants 99 and picks 70, while -60 wants 40 and picks 40.
    const int wantedTop = start.top() + distance;
    const int middle = start.center().x();
    int best = from;
    int bestRow = 0;
    int bestAcross = 0;
    for (int i = 0; i < m_chips.size(); ++i) {
        const QRect rect = chipRect(i);
        if (distance < 0 ? rect.top() >= start.top() : rect.top() <= start.top())
            continue;
        const int row = std::abs(rect.top() - wantedTop);
        // Zero when the chip spans the starting chip's middle, else the gap to its nearer edge:
        // middle 50 and a chip from 60 to 90 give 10.
        const int across = middle < rect.left() ? rect.left() - middle : middle > rect.right() ? middle - rect.right() : 0;
        // The nearest row wins, then the smallest gap across; on a tie the earlier chip stays. The
        // starting chip is skipped above, so best == from means nothing has been found yet, and
        // with no row that way the caller gets its own index back.
        if (best == from || row < bestRow || (row == bestRow && across < bestAcross)) {
            best = i;
            bestRow = row;
            bestAcross = across;
        }
    }
    return best;
}

int BangChipArea::chipHeight() const
{
    // Semibold for selected and plain chips alike, so that selecting one does not change the
    // height of its row.
    return QFontMetrics(m_semibold).height() + 2 * verticalPadding;
}

int BangChipArea::chipWidth(int index) const
{
    Chip &chip = m_chips[index];
    int textWidth = chip.naturalWidth;
    if (m_selection.contains(index)) {
        // Measured on first need and kept until setSections() builds new chips.
        if (chip.selectedWidth < 0)
            chip.selectedWidth = advanceWidth(QFontMetricsF(m_semibold), chip.text);
        textWidth = chip.selectedWidth;
    }
    return textWidth + 2 * horizontalPadding;
}

BangChipArea::Layout BangChipArea::layoutFor(int width) const
{
    // Chip origins and section frames belong to this one width. A call for another width
    // overwrites them, as heightForWidth() may do, so call layoutFor(width()) before reading
    // either.
    if (m_layout.width == width)
        return m_layout;
    // A chip wider than the area is cut to its width (its text elided) rather than
    // making the whole area scroll sideways.
    const int inner = std::max(0, width - 2 * inset);
    const int height = chipHeight();
    int y = inset;
    for (Section &section : m_sections) {
        QList<QSize> sizes;
        sizes.reserve(section.count);
        for (int i = section.first; i < section.first + section.count; ++i)
            sizes.append(QSize(std::min(chipWidth(i), std::max(inner, 1)), height));
        // The origins count from the section's own corner, so the inset and the section's y are
        // added to each.
        const FlowLayout::Arrangement arrangement = FlowLayout::arrange(inner, sizes, chipSpacing);
        for (int i = 0; i < section.count; ++i)
            m_chips[section.first + i].origin = QPoint(inset, y) + arrangement.origins.at(i);
        section.frame = QRect(QPoint(inset, y), arrangement.size);
        y += arrangement.size.height() + sectionSpacing;
    }
    m_layout.width = width;
    // The loop leaves one spacing too many after the last section. Sections 60 and 30 high give 90
    // plus one sectionSpacing plus the inset at top and bottom.
    m_layout.height = m_sections.isEmpty() ? 0 : y - sectionSpacing + inset;
    return m_layout;
}

void BangChipArea::relayout()
{
    // No real width is negative, so the next layoutFor() has to compute again.
    m_layout.width = -1;
    updateGeometry();
    update();
}

QRect BangChipArea::chipRect(int index) const
{
    if (index < 0 || index >= m_chips.size())
        return {};
    const int inner = std::max(1, width() - 2 * inset);
    layoutFor(width());
    return QRect(m_chips.at(index).origin, QSize(std::min(chipWidth(index), inner), chipHeight()));
}

std::optional<int> BangChipArea::chipAt(const QPoint &position) const
{
    layoutFor(width());
    for (const Section &section : std::as_const(m_sections)) {
        if (position.y() < section.frame.top() || position.y() > section.frame.bottom())
            continue;
        for (int i = section.first; i < section.first + section.count; ++i) {
            if (chipRect(i).contains(position))
                return i;
        }
        // Sections are stacked, so a point within this one's height but on no chip lies in a gap,
        // and later sections need no look.
        return std::nullopt;
    }
    return std::nullopt;
}

int BangChipArea::heightForWidth(int width) const
{
    return layoutFor(width).height;
}

QSize BangChipArea::sizeHint() const
{
    // The insets are added because layoutFor() takes them off again, which leaves exactly
    // unspecifiedWidth for the rows.
    const int width = FlowLayout::unspecifiedWidth + 2 * inset;
    return QSize(width, heightForWidth(width));
}

QSize BangChipArea::minimumSizeHint() const
{
    // Narrower than a chip may be: layoutFor() then cuts chips to the width instead of holding the
    // parent open.
    return QSize(2 * inset, 0);
}

void BangChipArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFor(width());
}

void BangChipArea::paintEvent(QPaintEvent *event)
{
    layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor blue = VastelBrandStyle::blue();
    for (const Section &section : std::as_const(m_sections)) {
        if (!section.frame.adjusted(0, 0, 1, 1).intersects(exposed))
            continue;
        for (int i = section.first; i < section.first + section.count; ++i) {
            const QRect rect = chipRect(i);
            if (!rect.intersects(exposed))
                continue;
            const bool selected = m_selection.contains(i);
            const bool flashing = m_flashing == i;
            // Half a pixel inwards puts the 1-pixel outline on whole pixels instead of blurring it
            // over two.
            const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath shape;
            shape.addRoundedRect(box, cornerRadius, cornerRadius);
            QColor text;
            // Flashing goes before selection for the colours only; font and width still follow the
            // selection, so a flash does not move the text.
            if (flashing) {
                QColor fill = blue;
                fill.setAlphaF(0.16f);
                painter.fillPath(shape, fill);
                painter.setPen(QPen(blue, 1));
                text = blue;
            } else if (selected) {
                painter.fillPath(shape, VastelBrandStyle::logoBlue(box, layoutDirection()));
                painter.setPen(QPen(blue, 1));
                text = Qt::white;
            } else {
                QColor fill = primary;
                fill.setAlphaF(0.06f);
                QColor border = primary;
                border.setAlphaF(0.12f);
                painter.fillPath(shape, fill);
                painter.setPen(QPen(border, 1));
                text = primary;
            }
            painter.drawPath(shape);
            const QFont font = chipFont(selected);
            painter.setFont(font);
            painter.setPen(text);
            const QRect textRect = rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
            const Chip &chip = m_chips.at(i);
            // chipRect() above went through chipWidth(), so selectedWidth is already measured for
            // a selected chip. The text is elided only where the area's width has cut the chip.
            const int wanted = selected ? chip.selectedWidth : chip.naturalWidth;
            const QString shown = wanted <= textRect.width()
                ? chip.text
                : QFontMetrics(font).elidedText(chip.text, Qt::ElideRight, textRect.width());
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
    }
    // Drawn after the chips so that no neighbour paints over the ring.
    if (hasFocus() && m_current) {
        // Round the chip, in the gap to its neighbours.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(chipRect(*m_current)).adjusted(-2, -2, 2, 2), cornerRadius + 2, cornerRadius + 2);
        painter.setPen(QPen(SystemColor::focusRing(palette()), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
}

QString BangChipArea::chipToolTip(const QString &piece)
{
    return Localization::format("点击复制「%@」；Ctrl 点击加入拼接", BangSplitView::shownPiece(piece));
}

bool BangChipArea::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const std::optional<int> index = chipAt(help->pos())) {
            QToolTip::showText(help->globalPos(), chipToolTip(m_chips.at(*index).text), this, chipRect(*index));
        } else {
            QToolTip::hideText();
            // An ignored help event goes on to the parent widget, which may have a tip of its own.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void BangChipArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = chipAt(event->position().toPoint());
        // The keyboard goes on from the chip last clicked.
        if (m_pressed)
            setCurrent(*m_pressed);
    }
    QWidget::mousePressEvent(event);
}

void BangChipArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        const int pressed = *m_pressed;
        // Copied and cleared before the signal goes out, so a receiver may call setSections()
        // without a stale press remaining.
        m_pressed.reset();
        // A click is a press and a release on the same chip.
        if (chipAt(event->position().toPoint()) == pressed)
            Q_EMIT chipClicked(pressed, event->modifiers());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void BangChipArea::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu asked for by key belongs to the current chip, wherever the mouse is, and opens at the
    // chip's lower left corner.
    if (event->reason() == QContextMenuEvent::Keyboard && m_current) {
        Q_EMIT chipMenuRequested(*m_current, mapToGlobal(chipRect(*m_current).bottomLeft()));
        return;
    }
    if (const std::optional<int> index = chipAt(event->pos()))
        Q_EMIT chipMenuRequested(*index, event->globalPos());
    else
        event->ignore();
}

void BangChipArea::keyPressEvent(QKeyEvent *event)
{
    if (m_chips.isEmpty() || !m_current) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = *m_current;
    const int last = int(m_chips.size()) - 1;
    // What the area shows of itself, for a page.
    const int page = std::max(chipHeight(), visibleRegion().boundingRect().height() - chipHeight());
    // Enter on the keypad then reports the same modifiers as Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    // Left and Right follow the flat list, so they cross rows and sections and stop at its ends.
    case Qt::Key_Left: setCurrent(std::max(0, current - 1)); break;
    case Qt::Key_Right: setCurrent(std::min(last, current + 1)); break;
    case Qt::Key_Up: setCurrent(chipToward(current, -1)); break;
    case Qt::Key_Down: setCurrent(chipToward(current, 1)); break;
    case Qt::Key_PageUp: setCurrent(chipToward(current, -page)); break;
    case Qt::Key_PageDown: setCurrent(chipToward(current, page)); break;
    case Qt::Key_Home: setCurrent(0); break;
    case Qt::Key_End: setCurrent(last); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key clicks once; its repeats are still accepted below and do not reach the
        // parent.
        if (event->isAutoRepeat())
            break;
        Q_EMIT chipClicked(current, modifiers);
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void BangChipArea::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The first visit starts at the first chip, a later one where the user left off. Setting the
    // same chip again repaints its ring and emits currentMoved().
    if (!m_current && !m_chips.isEmpty())
        setCurrent(0);
    else if (m_current)
        setCurrent(*m_current);
}

void BangChipArea::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Only the ring is cleared; m_current stays for the next time the area gets the focus.
    if (m_current)
        update(chipRect(*m_current).adjusted(-3, -3, 3, 3));
}
