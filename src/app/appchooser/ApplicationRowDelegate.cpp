/*
 * Paints a list row directly with QPainter, without calling the base class, from what the model
 * answers for the roles in the header. The layout works inwards from both ends: the icon sits at a
 * fixed inset on the left, the checkmark or short text takes its width off the right, and the name
 * and id get what remains between them. textInset() gives the divider and the text the same left
 * edge. Sizes come from the Look, apart from the fixed margins and the 11 pixel small font.
 */
#include "appchooser/ApplicationRowDelegate.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "views/RoundedListBox.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Kept free between the row's edges and the icon or trailing mark; `gap` separates those from the
// text.
constexpr int padding = 8;
constexpr int gap = 12;
} // namespace

ApplicationRowDelegate::ApplicationRowDelegate(Look look, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
{
}

int ApplicationRowDelegate::textInset() const
{
    // With the default look this is 8 + 38 + 12 = 58.
    return padding + m_look.iconSide + gap;
}

QSize ApplicationRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width falls back to 200 while the view has given none. The height is the look's alone,
    // so a larger font does not make the row taller.
    return {option.rect.width() > 0 ? option.rect.width() : 200, m_look.rowHeight};
}

void ApplicationRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = option.palette;
    const QRect row = option.rect;
    // Either source gives the faint fill, but the checkmark further down asks for the model's role
    // alone.
    const bool selected = index.data(SelectedRole).toBool() || option.state.testFlag(QStyle::State_Selected);

    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row).adjusted(0, 2, 0, -2), 8, 8);
        painter->fillPath(shape, SystemColor::faded(colours.color(QPalette::Highlight), 0.12));
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        // The row the keys act on while the list has the keyboard.
        QPainterPath ring;
        // One pixel further in than the fill: half of the 2 pixel pen falls outside the path, so
        // the ring's outer edge meets the fill's edge.
        ring.addRoundedRect(QRectF(row).adjusted(1, 3, -1, -3), 8, 8);
        // The Active group is named so that the ring keeps its accent colour in an inactive
        // window.
        painter->setPen(QPen(colours.color(QPalette::Active, QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(ring);
    }
    // A row is the last when no sibling follows under the same parent. The line lies inside the
    // row, on its bottom pixel.
    if (m_look.dividers && index.row() + 1 < index.model()->rowCount(index.parent())) {
        painter->fillRect(QRect(row.left() + textInset(), row.bottom(), row.width() - textInset(), 1),
                          RoundedListBox::separatorColour(colours));
    }

    const QRect iconBox(row.left() + padding, row.top() + (row.height() - m_look.iconSide) / 2, m_look.iconSide,
                        m_look.iconSide);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        icon.paint(painter, iconBox);
    } else {
        // Multiplied before dividing because this is integer arithmetic: a side of 38 gives 26, a
        // side of 24 gives 624 / 38 = 16.
        const int edge = m_look.iconSide * 26 / 38;
        const QPixmap placeholder = SymbolIcon::tinted(QStringLiteral("app.dashed"), edge,
                                                       SystemColor::secondary(colours), painter->device()->devicePixelRatioF());
        // QRect::center() rounds down for an even side: a box from 0 to 37 has its centre at 18,
        // so the 1 brings it to 19, and an edge of 26 starts at 6 with 6 left over on the far
        // side.
        painter->drawPixmap(QPointF(iconBox.center().x() + 1 - edge / 2.0, iconBox.center().y() + 1 - edge / 2.0),
                            placeholder);
    }

    // The trailing mark: a checkmark for the selected row, else the model's short text.
    int trailing = row.right() - padding;
    // The checkmark takes precedence over the short text. Whichever is drawn moves `trailing` left
    // by its width and the gap, which is where the name and id must end.
    if (index.data(SelectedRole).toBool()) {
        const int edge = 14;
        const QPixmap check = SymbolIcon::tinted(QStringLiteral("checkmark"), edge, colours.color(QPalette::Highlight),
                                                 painter->device()->devicePixelRatioF());
        painter->drawPixmap(QPointF(trailing - edge, row.center().y() + 1 - edge / 2.0), check);
        trailing -= edge + gap;
    } else if (const QString mark = index.data(MarkRole).toString(); !mark.isEmpty()) {
        QFont small = option.font;
        small.setPixelSize(11);
        painter->setFont(small);
        painter->setPen(SystemColor::secondary(colours));
        const int width = QFontMetrics(small).horizontalAdvance(mark);
        painter->drawText(QRect(trailing - width, row.top(), width, row.height()), Qt::AlignVCenter | Qt::AlignRight,
                          mark);
        trailing -= width + gap;
    }

    const QString name = index.data(Qt::DisplayRole).toString();
    const QString id = index.data(IdRole).toString();
    // Held at zero so that a narrow row with a wide mark does not yield a negative width.
    const QRect text(row.left() + textInset(), row.top(), qMax(0, trailing - row.left() - textInset()), row.height());
    QFont body = option.font;
    QFont caption = option.font;
    caption.setPixelSize(11);
    const QFontMetrics bodyMetrics(body);
    const QFontMetrics captionMetrics(caption);
    // A model that falls back to the id as the name would otherwise show the same text twice.
    const bool showID = !id.isEmpty() && id != name;
    // The two lines are centred as one block: heights of 17 and 14 make 17 + 2 + 14 = 33, which in
    // a 58 pixel row starts 12 below the top.
    const int block = bodyMetrics.height() + (showID ? 2 + captionMetrics.height() : 0);
    int y = text.top() + (text.height() - block) / 2;
    painter->setFont(body);
    painter->setPen(SystemColor::primary(colours));
    painter->drawText(QRect(text.left(), y, text.width(), bodyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      bodyMetrics.elidedText(name, Qt::ElideRight, text.width()));
    if (showID) {
        y += bodyMetrics.height() + 2;
        painter->setFont(caption);
        painter->setPen(SystemColor::secondary(colours));
        // Cut in the middle, so both the start and the end of a long id stay readable.
        painter->drawText(QRect(text.left(), y, text.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(id, Qt::ElideMiddle, text.width()));
    }
    // Gives back the pen, font and render hint, which would otherwise carry over to the next row
    // drawn with this painter.
    painter->restore();
}
