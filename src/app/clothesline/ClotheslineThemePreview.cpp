/*
 * Paints a miniature shelf from the backdrop, decoration and peg routines, in fixed scene units
 * that one scale factor fits to the wanted width. The drawing is a static routine, so it needs no
 * widget: `paintEvent` merely passes its own width, theme and palette to it. Later layers cover
 * earlier ones, from the wash up to the cards.
 */
#include "clothesline/ClotheslineThemePreview.h"

#include "appearance/SystemColor.h"
#include "clothesline/ClotheslineDecoration.h"
#include "clothesline/ClotheslinePeg.h"
#include "clothesline/ClotheslineThemeBackdrop.h"

#include <QPainter>
#include <QPainterPath>

ClotheslineThemePreview::ClotheslineThemePreview(ClotheslineTheme theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClotheslineThemePreview::setTheme(ClotheslineTheme theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    update();
}

void ClotheslineThemePreview::paintScene(QPainter &painter, qreal width, ClotheslineTheme theme,
                                         const QPalette &palette)
{
    // Written as a negation so that NaN is turned away along with zero and negative widths.
    if (!(width > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Both axes take the same factor: a width of 150 gives 0.5, and the scene comes out 60 high.
    painter.scale(width / sceneWidth, width / sceneWidth);
    const QRectF scene(0, 0, sceneWidth, sceneHeight);
    painter.fillRect(scene, SystemColor::faded(SystemColor::primary(palette), 0.04));
    ClotheslineThemeBackdrop::paint(painter, scene, theme, palette);
    ClotheslineDecoration::paint(painter, sceneWidth, theme, palette);

    // Three cards 28 apart, the row centred in the scene, each hanging 5 into its peg.
    constexpr qreal cardWidth = 60;
    constexpr qreal cardHeight = 65;
    constexpr qreal gap = 28;
    const qreal pegHeight = ClotheslinePeg::height(theme);
    // (300 - (180 + 56)) / 2 = 32, so the cards start at 32, 120 and 208.
    const qreal rowLeft = (sceneWidth - (3 * cardWidth + 2 * gap)) / 2;
    const QColor placeholder = SystemColor::secondary(palette);
    for (int i = 0; i < 3; ++i) {
        const qreal left = rowLeft + i * (cardWidth + gap);
        const QRectF peg(left + (cardWidth - ClotheslinePeg::width) / 2, 9, ClotheslinePeg::width, pegHeight);
        ClotheslinePeg::paint(painter, peg, theme, i, palette);
        // The card is painted after its peg and covers the peg's lowest 5 units.
        const QRectF card(left, peg.bottom() - 5, cardWidth, cardHeight);
        QPainterPath body;
        body.addRoundedRect(card, 7, 7);
        painter.fillPath(body, SystemColor::material(palette));
        QPainterPath first;
        first.addRoundedRect(QRectF(card.left() + 9, card.top() + 9, 25, 3), 1.5, 1.5);
        painter.fillPath(first, SystemColor::faded(placeholder, 0.35));
        QPainterPath second;
        second.addRoundedRect(QRectF(card.left() + 9, card.top() + 19, 40, 3), 1.5, 1.5);
        painter.fillPath(second, SystemColor::faded(placeholder, 0.2));
    }
    painter.restore();
}

void ClotheslineThemePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintScene(painter, width(), m_theme, palette());
}
