/*
 * Paints a history row by hand and answers for its star. sizeHint(), paint() and starRect() share
 * the same insets, paddings and fonts, so a change to one measure must reach them all, or the
 * star's click area and the drawn star part ways. Both text lines go through drawElided(), which
 * keeps laid-out lines in m_lines between repaints.
 */
#include "history/HistoryItemDelegate.h"

#include "appearance/SymbolIcon.h"
#include "history/HistoryListModel.h"
#include "views/FavoriteStarButton.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The list is inset from the view's edges, and the row's content from the row's.
constexpr int insetX = 6;
constexpr int insetY = 1;
constexpr int paddingX = 10;
constexpr int paddingY = 4;
constexpr int lineGap = 3;
constexpr int columnGap = 9;

// Takes 16 off each side and 5 off top and bottom: a row of 300 x 50 leaves 268 x 40.
QRect contentRect(const QRect &rowRect)
{
    return rowRect.adjusted(insetX + paddingX, insetY + paddingY, -(insetX + paddingX), -(insetY + paddingY));
}

} // namespace

HistoryItemDelegate::HistoryItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QColor HistoryItemDelegate::teal()
{
    return QColor(0x30, 0xb0, 0xc7);
}

QFont HistoryItemDelegate::captionFont(const QFont &base)
{
    QFont caption = base;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead,
    // never below 8: 13 becomes 11, and 9 would give 7 but is kept at 8.
    if (caption.pointSizeF() > 0)
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
    else
        caption.setPixelSize(qMax(8, int(caption.pixelSize() * 0.85)));
    return caption;
}

QRect HistoryItemDelegate::starRect(const QRect &rowRect, const QFont &font)
{
    const QRect content = contentRect(rowRect);
    const int lineHeight = QFontMetrics(font).height();
    return QRect(content.right() - starSize + 1, content.top() + (lineHeight - starSize) / 2, starSize, starSize);
}

QRect HistoryItemDelegate::starTarget(const QRect &rowRect, const QFont &font)
{
    // A little slack around the small star makes it easier to hit.
    return starRect(rowRect, font).adjusted(-5, -5, 5, 5);
}

QSize HistoryItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Title line, gap and caption line, plus 5 above and below: fonts 17 and 15 high give 17 + 3 +
    // 15 + 10 = 45.
    const int height = QFontMetrics(option.font).height() + lineGap + QFontMetrics(captionFont(option.font)).height();
    return {option.rect.width(), height + 2 * (paddingY + insetY)};
}

void HistoryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The hint, pen, brush and font set below must not leak into the next row, which is drawn with
    // the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    const QRect row = option.rect.adjusted(insetX, insetY, -insetX, -insetY);
    if (selected) {
        // A selection in a window that is not active takes the palette's inactive highlight.
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(group, QPalette::Highlight));
        painter->drawRoundedRect(row, 6, 6);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = palette.color(QPalette::Text);
        hover.setAlphaF(0.05);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hover);
        painter->drawRoundedRect(row, 6, 6);
    }

    const QRect content = contentRect(option.rect);
    const bool markdown = index.data(HistoryListModel::MarkdownRole).toBool();
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = selected ? text : palette.color(QPalette::PlaceholderText);
    if (selected)
        secondary.setAlphaF(0.75);

    const int titleHeight = QFontMetrics(option.font).height();
    const QRect icon(content.left(), content.top() + 2, iconWidth, iconWidth);
    // Selection wins over Markdown's teal, so that the icon keeps the contrast of the highlighted
    // text.
    const QColor iconColour = selected ? text : (markdown ? teal() : secondary);
    const QPixmap glyph = SymbolIcon::tinted(index.data(HistoryListModel::SymbolRole).toString(), iconWidth, iconColour,
                                             painter->device()->devicePixelRatioF());
    if (!glyph.isNull())
        painter->drawPixmap(icon, glyph);

    const QRect star = starRect(option.rect, option.font);
    // right() is the icon's last pixel: with the content at 16 the icon covers 16 to 31, and the
    // text starts at 32 + 9 = 41.
    const int textLeft = icon.right() + 1 + columnGap;
    const int textRight = star.left() - 4;
    const QRect titleRect(textLeft, content.top(), textRight - textLeft, titleHeight);
    painter->setPen(text);
    drawElided(painter, titleRect, option.font, index.data(Qt::DisplayRole).toString());
    const QFont caption = captionFont(option.font);
    const QRect subtitleRect(textLeft, titleRect.bottom() + 1 + lineGap, titleRect.width(),
                             QFontMetrics(caption).height());
    painter->setPen(secondary);
    drawElided(painter, subtitleRect, caption, index.data(HistoryListModel::SubtitleRole).toString());

    QPalette starPalette = palette;
    // Gives the star the same faded text colour as the caption, in a copy of the palette, so the
    // row's own stays unchanged.
    if (selected)
        starPalette.setColor(QPalette::PlaceholderText, secondary);
    FavoriteStarButton::paint(painter, star, index.data(HistoryListModel::FavoriteRole).toBool(), starPalette);
    painter->restore();
}

void HistoryItemDelegate::drawElided(QPainter *painter, const QRect &rect, const QFont &font, const QString &text) const
{
    // The elided line depends on font, width and text, so all three make the key. The text comes
    // last, where line breaks of its own cannot blur the parts before it.
    const QString key = font.key() + QLatin1Char('\n') + QString::number(rect.width()) + QLatin1Char('\n') + text;
    auto found = m_lines.constFind(key);
    if (found == m_lines.cend()) {
        // The rows of a few screens; a resized window or another font starts anew.
        if (m_lines.size() >= 512)
            m_lines.clear();
        QStaticText line(QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
        // Left to itself QStaticText guesses the format, and a clip title that contains tags would
        // be drawn as rich text.
        line.setTextFormat(Qt::PlainText);
        line.setPerformanceHint(QStaticText::AggressiveCaching);
        // Lays the line out now with the font set on the painter below; another font there would
        // make it be laid out again at drawing.
        line.prepare(QTransform(), font);
        found = m_lines.insert(key, line);
    }
    painter->setFont(font);
    // Centred by the line's own height, as drawText() centres it: a line with Chinese in
    // it is taller than the font's own lines.
    painter->drawStaticText(QPointF(rect.left(), rect.top() + (rect.height() - found->size().height()) / 2.0),
                            *found);
}

bool HistoryItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Uses the enlarged click area, so the tip appears wherever a click would count. Its text
    // depends on whether the clip is a favourite now.
    if (event->type() == QEvent::ToolTip
        && starTarget(option.rect, option.font).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           FavoriteStarButton::toolTipFor(index.data(HistoryListModel::FavoriteRole).toBool()), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
