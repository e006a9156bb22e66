/*
 * Builds a segmented control from checkable buttons that each paint their own slice of one shared
 * outline. A segment belongs to the button group, which keeps the ids and the single choice, and
 * to the layout, which places it. While painting, it finds its place among its parent's direct
 * button children and looks at its right neighbour's state. A change of choice therefore repaints
 * all segments, whether it comes from a click, which emits chosen(), or from setSelected(), which
 * does not.
 */
#include "views/SegmentedPicker.h"

#include "appearance/SystemColor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 12;
constexpr int segmentHeight = 24;
constexpr qreal radius = 6;

// One segment; it draws its part of the control's outline, so that the segments side
// by side make one rounded box with dividers.
class Segment final : public QAbstractButton {
public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        // Tab reaches a segment but a mouse click gives it no focus, so clicking does not bring up
        // the focus ring.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // A title 50 pixels wide asks for 50 + 2 * 12 = 74. The height is 24 until the font needs
        // more: a font 20 high gives 28.
        return {fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding,
                std::max(segmentHeight, fontMetrics().height() + 8)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        // The hover tint depends on underMouse(), so entering and leaving must each ask for a
        // repaint.
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto *row = parentWidget();
        // Children come in the order they were created, which matches the layout because
        // addSegment() appends to both. Another button parented directly to the picker would be
        // counted as a segment here.
        const QList<QAbstractButton *> siblings = row ? row->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)
                                                      : QList<QAbstractButton *>{};
        const bool first = siblings.isEmpty() || siblings.first() == this;
        const bool last = siblings.isEmpty() || siblings.last() == this;

        // The box, rounded only at the control's outer ends.
        const QRectF box = QRectF(rect()).adjusted(first ? 0.5 : 0, 0.5, last ? -0.5 : 0, -0.5);
        QPainterPath shape;
        // On an inner side the rounded box reaches one radius past the segment, and the clip cuts
        // that part off with its round corners. A middle segment 60 wide gets a box from -6 to 66,
        // clipped to 0 to 60, so both its sides are straight; a lone segment keeps all four
        // corners.
        shape.addRoundedRect(box.adjusted(first ? 0 : -radius, 0, last ? 0 : radius, 0), radius, radius);
        QPainterPath clip;
        clip.addRect(box);
        shape = shape.intersected(clip);

        const QPalette colours = palette();
        const QColor ink = colours.color(QPalette::ButtonText);
        QColor outline = ink;
        outline.setAlphaF(isEnabled() ? 0.28f : 0.15f);
        if (isChecked()) {
            painter.fillPath(shape, colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));
        } else {
            painter.fillPath(shape, colours.color(QPalette::Button));
            if (underMouse() && isEnabled()) {
                QColor hover = ink;
                hover.setAlphaF(isDown() ? 0.16f : 0.08f);
                painter.fillPath(shape, hover);
            }
        }
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        if (!last && !isChecked()) {
            // The divider, left out beside the chosen segment's fill.
            const int next = siblings.indexOf(this) + 1;
            // With the middle of three segments chosen no divider is drawn: the first sees a
            // chosen neighbour, the second is chosen itself and the third is last. With the first
            // chosen, only the second draws one.
            if (next <= 0 || next >= siblings.size() || !siblings.at(next)->isChecked())
                painter.drawLine(QPointF(box.right(), box.top() + 4), QPointF(box.right(), box.bottom() - 4));
        }
        if (hasFocus()) {
            // On the chosen segment's accent fill the ring is in its text colour.
            const QColor ring = isChecked() ? colours.color(QPalette::HighlightedText) : SystemColor::focusRing(colours);
            painter.setPen(QPen(ring, 2));
            painter.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), radius - 2, radius - 2);
        }

        painter.setPen(isChecked() ? colours.color(QPalette::HighlightedText)
                                   : colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                   QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // idClicked follows a click and not setChecked(), which is what keeps setSelected() silent.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // A neighbour's divider follows the chosen segment.
        for (QAbstractButton *button : m_group->buttons())
            button->update();
        Q_EMIT chosen(id);
    });
}

QAbstractButton *SegmentedPicker::addSegment(const QString &title, int id)
{
    auto *segment = new Segment(title, this);
    // Ids should be distinct and not negative: QButtonGroup takes -1 as a request to pick a
    // negative id itself, and selected() returns -1 for no choice.
    m_group->addButton(segment, id);
    layout()->addWidget(segment);
    return segment;
}

QAbstractButton *SegmentedPicker::segment(int id) const
{
    // Null when no segment has this id.
    return m_group->button(id);
}

QList<QAbstractButton *> SegmentedPicker::segments() const
{
    return findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
}

int SegmentedPicker::selected() const
{
    return m_group->checkedId();
}

void SegmentedPicker::setSelected(int id)
{
    // An unknown id, -1 included, leaves the present choice as it is, so this cannot clear the
    // selection.
    if (QAbstractButton *button = m_group->button(id))
        button->setChecked(true);
    for (QAbstractButton *button : m_group->buttons())
        button->update();
}
