#pragma once

#include <QAbstractButton>

#include <functional>

// One large choice of a row of choices (the appearance, the shelf mode): a glyph over
// a title in a rounded tile, tinted and outlined in the accent colour while checked.
// The owner checks it and listens to clicked(); the glyph is drawn by a callback in the
// tile's foreground colour. A Tab stop: Space chooses it, and while it has the keyboard a
// ring in the accent colour lies inside its outline.
class ChoiceTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int tileHeight = 76;
    using GlyphPainter = std::function<void(QPainter &painter, const QRectF &box, const QColor &colour)>;

    // `glyphSide` is the side of the square the glyph is drawn into.
    ChoiceTile(const QString &title, int glyphSide, GlyphPainter glyph, QWidget *parent = nullptr);

    // 96 wide, or as wide as the title needs with a margin on each side.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    int m_glyphSide;
    GlyphPainter m_glyph;
};
