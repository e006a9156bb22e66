/*
 * Sizes and paints a capsule button by hand. sizeHint and paintEvent work from the same metrics
 * and title font, so a change to the padding, the picture or the spacing has to be made in both.
 * The setters store a value and ask for a repaint; setLeading also asks for a new layout, because
 * a picture makes the chip wider.
 */
#include "shelf/ShelfChip.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"

#include <QPainter>
#include <QPainterPath>

ShelfChip::ShelfChip(const QString &title, const Metrics &metrics, QWidget *parent)
    : QAbstractButton(parent)
    , m_metrics(metrics)
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShelfChip::setLeading(LeadingPainter painter)
{
    m_leading = std::move(painter);
    updateGeometry();
    update();
}

void ShelfChip::setSelected(bool selected)
{
    // Separate from QAbstractButton's checked state; a click does not change it, so the owner has
    // to call this.
    m_selected = selected;
    setAccessibleDescription(selected ? Localization::text("已选择") : QString());
    update();
}

void ShelfChip::setSelectionColour(const QColor &colour)
{
    m_selection = colour;
    update();
}

QFont ShelfChip::titleFont() const
{
    QFont titleFont = font();
    titleFont.setPixelSize(m_metrics.fontPixels);
    titleFont.setWeight(m_metrics.weight);
    return titleFont;
}

QSize ShelfChip::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    int width = metrics.horizontalAdvance(text()) + 2 * m_metrics.horizontalPadding;
    int height = metrics.height();
    if (m_leading) {
        // With the default metrics a title 40 pixels wide asks for 40 + 20 = 60, and for 80 with a
        // picture (15 + 5 more).
        width += m_metrics.leadingSide + m_metrics.spacing;
        height = std::max(height, m_metrics.leadingSide);
    }
    return {width, height + 2 * m_metrics.verticalPadding};
}

void ShelfChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // A colour never set is invalid, and teal is then looked up with the current palette at each
    // paint.
    const QColor selection =
        m_selection.isValid() ? m_selection : SystemColor::color(SystemColor::teal, palette());
    const QColor primary = SystemColor::primary(palette());
    painter.fillPath(capsule, m_selected ? selection : SystemColor::faded(primary, 0.08));
    if (isDown())
        painter.fillPath(capsule, SystemColor::faded(primary, 0.08));
    const QColor foreground = m_selected ? QColor(Qt::white) : primary;
    qreal x = m_metrics.horizontalPadding;
    if (m_leading) {
        const qreal side = m_metrics.leadingSide;
        m_leading(painter, QRectF(x, (height() - side) / 2.0, side, side), foreground);
        x += side + m_metrics.spacing;
    }
    painter.setFont(titleFont());
    painter.setPen(foreground);
    // At the hinted width this box is the title's advance plus one pixel, which leaves room for a
    // fraction that horizontalAdvance rounded away.
    painter.drawText(QRectF(x, 0, width() - x - m_metrics.horizontalPadding + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
