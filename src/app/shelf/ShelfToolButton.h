#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

// A borderless button of the shelf's toolbar: a drawn symbol in a small rounded box,
// optionally on a tinted background (the pin while pinned, the current mode). It never
// takes the keyboard focus, so that the shelf's keys stay with the shelf.
class ShelfToolButton final : public QAbstractButton {
    Q_OBJECT
public:
    using GlyphPainter = std::function<void(QPainter &painter, const QRectF &box, const QColor &colour)>;

    ShelfToolButton(const QString &symbol, const QSize &size, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    // Draws something other than a named symbol (the shelf modes' glyphs).
    void setGlyphPainter(GlyphPainter painter);
    void setGlyphSide(qreal side);
    // The symbol's colour; the palette's secondary text colour when invalid.
    void setForeground(const QColor &colour);
    // The box's fill; none when invalid.
    void setBackground(const QColor &colour);
    // Corner radius of the box; half the height makes a capsule.
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    GlyphPainter m_glyph;
    QSize m_size;
    qreal m_glyphSide = 15;
    QColor m_foreground;
    QColor m_background;
    qreal m_radius = 6;
    bool m_hovered = false;
};
