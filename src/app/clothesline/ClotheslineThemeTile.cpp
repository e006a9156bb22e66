/*
 * Draws a checkable button by hand: a rounded frame, the theme's miniature clipped into it, and a
 * title row that shrinks or elides to fit. The checked state selects the accent colours and adds
 * the mark, which takes room from the title. Size hint and painting share the same constants and
 * title font, so a change to the layout has to be made in both.
 */
#include "clothesline/ClotheslineThemeTile.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "clothesline/ClotheslineThemePreview.h"
#include "settings/EnumTitles.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int titleSpacing = 6;
constexpr int markSide = 13;
constexpr int markSpacing = 4;
} // namespace

ClotheslineThemeTile::ClotheslineThemeTile(ClotheslineTheme theme, QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(theme)
{
    setCheckable(true);
    // The Tab key can bring focus here, a mouse click does not.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(title(theme));
    setAccessibleName(text());
}

QFont ClotheslineThemeTile::titleFont() const
{
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Medium);
    return titleFont;
}

QSize ClotheslineThemeTile::sizeHint() const
{
    // 7 + 62 + 6 + 7 = 82 plus the height of the title font at its full size.
    const int height = padding + previewHeight + titleSpacing + QFontMetrics(titleFont()).height() + padding;
    return {150, height};
}

QSize ClotheslineThemeTile::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

// Points in the cut-off corners, outside the rounded outline, do not press the button.
bool ClotheslineThemeTile::hitButton(const QPoint &position) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    return shape.contains(position);
}

void ClotheslineThemeTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor primary = SystemColor::primary(palette());

    const qreal border = selected ? 2 : 1;
    QPainterPath tile;
    // A stroke straddles its path, so the path moves in by half the pen width: 1 for the selected
    // border of 2. Otherwise the outer half would fall outside the widget.
    tile.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);
    painter.fillPath(tile, selected ? SystemColor::faded(accent, 0.08) : SystemColor::faded(primary, 0.035));
    painter.setPen(QPen(selected ? accent : SystemColor::faded(primary, 0.12), border));
    painter.drawPath(tile);

    // The miniature, cut to the preview's height.
    const QRectF preview(padding, padding, width() - 2 * padding, previewHeight);
    QPainterPath clip;
    clip.addRoundedRect(preview, 7, 7);
    painter.save();
    painter.setClipPath(clip);
    painter.translate(preview.topLeft());
    // The scene is 0.4 times as high as it is wide. A preview wider than 155 therefore loses its
    // lower part to the clip, and a narrower one ends above the clip's bottom edge.
    ClotheslineThemePreview::paintScene(painter, preview.width(), m_theme, palette());
    painter.restore();

    // The name on one line, shrunk down to 80 % before it is cut; the mark after it.
    QFont font = titleFont();
    const int room = int(preview.width()) - (selected ? markSide + markSpacing : 0);
    const int natural = QFontMetrics(font).horizontalAdvance(text());
    // With 100 of room, a title 120 wide gets 10 pixels; one 200 wide would get 6 and is held at
    // int(9.6) = 9, then elided below.
    if (natural > room && room > 0)
        font.setPixelSize(std::max(int(12 * 0.8), int(12.0 * room / natural)));
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, std::max(room, 0));
    const int textWidth = metrics.horizontalAdvance(shown);
    const int rowWidth = textWidth + (selected ? markSpacing + markSide : 0);
    const qreal rowTop = preview.bottom() + titleSpacing;
    // Measured with the unshrunk font, as in `sizeHint`, so a smaller title stays centred in a row
    // of the same height.
    const int rowHeight = QFontMetrics(titleFont()).height();
    qreal x = preview.left() + (preview.width() - rowWidth) / 2;
    painter.setFont(font);
    painter.setPen(selected ? accent : primary);
    painter.drawText(QRectF(x, rowTop, textWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (selected) {
        x += textWidth + markSpacing;
        const QPixmap mark = SymbolIcon::tinted(QStringLiteral("checkmark.circle.fill"), markSide, accent,
                                                devicePixelRatioF());
        // Without a symbol pixmap, a plain accent disc of the same size marks the choice.
        if (!mark.isNull())
            painter.drawPixmap(QPointF(x, rowTop + (rowHeight - markSide) / 2.0), mark);
        else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(QRectF(x, rowTop + (rowHeight - markSide) / 2.0, markSide, markSide));
        }
    }
    if (hasFocus()) {
        // A solid ring inside the outline, in the accent made to stand out on the window:
        // a faint dotted one was all but invisible (1.3 to 1.9 : 1).
        painter.setPen(QPen(SystemColor::focusRing(palette()), 2));
        // The disc drawn in place of a missing symbol leaves an accent brush behind, which would
        // fill the whole ring.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 7, 7);
    }
}
