/*
 * Draws the sagging rope and the ornaments that hang from it. paint() picks the theme: daylight
 * themes go to another class, the rest stroke the rope first and then lay their pieces over it.
 * sag() is the one source of the rope's depth, so rope(), ropePoint(), hangingPoint() and the rows
 * of lights follow the same curve at any width. The theme functions choose positions and the small
 * helpers above them draw one piece around a point. They share one Canvas, and each helper sets
 * the pen, brush or font it needs, because the one before leaves its own behind.
 */
#include "clothesline/ClotheslineDecoration.h"

#include "appearance/SystemColor.h"
#include "clothesline/ClotheslineGlow.h"
#include "clothesline/ClotheslinePalette.h"
#include "clothesline/DaylightClotheslineArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The join is mitred and its limit raised above Qt's default, so sharp corners such as the points
// of a star run out to a tip rather than being cut off.
QPen linePen(const QBrush &brush, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPen pen(brush, width, Qt::SolidLine, cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QRectF circle(const QPointF &centre, qreal diameter)
{
    return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
}

// Everything one theme's ornaments need to know about the strip.
struct Canvas {
    // Borrowed from the caller of paint(), so a Canvas must not outlive that call.
    QPainter &painter;
    qreal width;
    bool dark;

    QColor system(SystemColor::Name name) const { return SystemColor::color(name, dark); }
    QPointF hanging(qreal t) const { return ClotheslineDecoration::hangingPoint(t, width); }
    void cord(const QPointF &from, qreal length, const QColor &colour) const
    {
        painter.setPen(linePen(colour, 1));
        painter.drawLine(from, from + QPointF(0, length));
    }
    // The 80 by 80 box is there to centre the glyph on `centre`; it has to stay larger than any
    // glyph drawn, the largest now being 23 pixels.
    void text(const QString &text, const QPointF &centre, int pixels, const QColor &colour, bool bold = false) const
    {
        QFont font = painter.font();
        font.setPixelSize(pixels);
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(centre.x() - 40, centre.y() - 40, 80, 80), Qt::AlignCenter, text);
    }
};

// Five needles above and five below the point. Each starts 4 further right than the last and ends
// 6 to the left of its start and 8 up or down, so the bough leans one way along the rope.
void pine(const Canvas &canvas, const QPointF &p)
{
    for (int s : {-1, 1}) {
        for (int k = 0; k < 5; ++k) {
            canvas.painter.setPen(linePen(k % 2 == 0 ? rgb(0.1, 0.36, 0.2) : rgb(0.2, 0.5, 0.28), 2));
            canvas.painter.drawLine(QPointF(p.x() - 9 + 4 * k, p.y()), QPointF(p.x() - 15 + 4 * k, p.y() + 8 * s));
        }
    }
}

// Drawn with its stalk at the origin and then moved and turned, so the leaf swings about the point
// where it meets the rope. `angle` is in radians, and as y runs downwards a negative one turns it
// anticlockwise.
void leaf(const Canvas &canvas, const QPointF &p, qreal angle)
{
    QPainter &painter = canvas.painter;
    painter.save();
    painter.translate(p);
    // QPainter turns in degrees: 0.7 radians becomes about 40.
    painter.rotate(angle * 180 / std::numbers::pi);
    QPainterPath outline(QPointF(0, 0));
    outline.quadTo(QPointF(-1, -16), QPointF(15, -12));
    outline.quadTo(QPointF(17, 2), QPointF(0, 0));
    QLinearGradient fill(QPointF(0, 0), QPointF(15, -12));
    fill.setColorAt(0, rgb(0.2, 0.42, 0.12));
    fill.setColorAt(1, rgb(0.48, 0.65, 0.23));
    painter.fillPath(outline, fill);
    painter.setPen(linePen(SystemColor::faded(canvas.system(SystemColor::yellow), 0.25), 0.6));
    painter.drawLine(QPointF(0, 0), QPointF(13, -10));
    painter.restore();
}

// Five petals 6 wide sit 4 from the centre, 72 degrees apart; the yellow middle is drawn last to
// cover the place where they meet.
void flower(const Canvas &canvas, const QPointF &p)
{
    QPainter &painter = canvas.painter;
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(1, 0.97, 0.84));
    for (int k = 0; k < 5; ++k) {
        const qreal angle = 72.0 * k * std::numbers::pi / 180;
        painter.drawEllipse(circle(p + 4 * QPointF(std::cos(angle), std::sin(angle)), 6));
    }
    painter.setBrush(canvas.system(SystemColor::yellow));
    painter.drawEllipse(circle(p, 4));
}

// The glow goes down first so the bulb stays crisp on top. Its shape is painted black, but the
// colour does not matter: the glow takes its coverage alone and tints that.
void bulb(const Canvas &canvas, const QPointF &p, const QColor &colour)
{
    QPainter &painter = canvas.painter;
    ClotheslineGlow::draw(painter, circle(p, 10), colour, [&](QPainter &layer) {
        layer.setPen(Qt::NoPen);
        layer.setBrush(Qt::black);
        layer.drawEllipse(circle(p, 10));
    });
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(p.x() - 2, p.y() - 3, 4, 6));
    painter.setBrush(white(0.9));
    painter.drawEllipse(QRectF(p.x() - 1, p.y() - 2, 2, 3));
}

// The body reaches from 9 above the point to 11 below it, and the cap from 12 to 8 above,
// overlapping the body by 1 so that no gap shows between them.
void ornament(const Canvas &canvas, const QPointF &p)
{
    QPainter &painter = canvas.painter;
    const QRectF body(p.x() - 9, p.y() - 9, 18, 20);
    QLinearGradient fill(body.topLeft(), body.bottomRight());
    fill.setColorAt(0, canvas.system(SystemColor::red));
    fill.setColorAt(1, rgb(0.55, 0.02, 0.06));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(body);
    painter.setBrush(canvas.system(SystemColor::yellow));
    painter.drawRoundedRect(QRectF(p.x() - 3, p.y() - 12, 6, 4), 1, 1);
    painter.setBrush(white(0.65));
    painter.drawEllipse(QRectF(p.x() - 5, p.y() - 6, 4, 6));
}

// One path for each side, mirrored by the sign of s: a curved loop and a pointed tail that both
// start at the knot. The knot is painted last to hide where the four meet.
void bow(const Canvas &canvas, const QPointF &p)
{
    QPainter &painter = canvas.painter;
    const qreal x = p.x();
    const qreal y = p.y();
    painter.setPen(Qt::NoPen);
    for (int s : {-1, 1}) {
        QPainterPath shape(p);
        shape.quadTo(QPointF(x + 17 * s, y - 16), QPointF(x + 16 * s, y - 7));
        shape.quadTo(QPointF(x + 18 * s, y + 8), p);
        shape.closeSubpath();
        shape.moveTo(p);
        shape.lineTo(x + 9 * s, y + 22);
        shape.lineTo(x + 3 * s, y + 18);
        shape.closeSubpath();
        shape.setFillRule(Qt::WindingFill);
        painter.fillPath(shape, canvas.system(SystemColor::red));
    }
    painter.setBrush(rgb(0.7, 0.02, 0.04));
    painter.drawEllipse(circle(p, 8));
}

// The body spans 10 above to 13 below the point; the foot takes the next 3 and the tassel 12 more,
// so the lantern ends 28 below the point.
void lantern(const Canvas &canvas, const QPointF &p)
{
    QPainter &painter = canvas.painter;
    const QRectF body(p.x() - 13, p.y() - 10, 26, 23);
    QLinearGradient fill(body.topLeft(), body.bottomRight());
    fill.setColorAt(0, canvas.system(SystemColor::orange));
    fill.setColorAt(0.5, canvas.system(SystemColor::red));
    fill.setColorAt(1, rgb(0.7, 0.02, 0.04));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(body);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(linePen(SystemColor::faded(canvas.system(SystemColor::yellow), 0.7), 0.7));
    // The ribs are narrower ellipses of the same height, 16 and 6 wide inside the body's 26, which
    // makes it look round.
    painter.drawEllipse(body.adjusted(5, 0, -5, 0));
    painter.drawEllipse(body.adjusted(10, 0, -10, 0));
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(p.x() - 5, body.top(), 10, 3), canvas.system(SystemColor::yellow));
    painter.fillRect(QRectF(p.x() - 5, body.bottom(), 10, 3), canvas.system(SystemColor::yellow));
    painter.fillRect(QRectF(p.x() - 2, body.bottom() + 3, 4, 12), canvas.system(SystemColor::red));
}

void charm(const Canvas &canvas, const QPointF &p)
{
    QPainter &painter = canvas.painter;
    QPainterPath diamond(QPointF(p.x(), p.y() - 13));
    diamond.lineTo(p.x() + 13, p.y());
    diamond.lineTo(p.x(), p.y() + 13);
    diamond.lineTo(p.x() - 13, p.y());
    diamond.closeSubpath();
    painter.fillPath(diamond, canvas.system(SystemColor::red));
    painter.strokePath(diamond, linePen(canvas.system(SystemColor::yellow), 1));
    canvas.text(QStringLiteral("福"), p, 15, canvas.system(SystemColor::yellow), true);
}

QPainterPath starPath(const QPointF &centre, qreal radius)
{
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        const qreal angle = (-90.0 + 36.0 * k) * std::numbers::pi / 180;
        const qreal distance = k % 2 == 0 ? radius : 0.45 * radius;
        const QPointF vertex = centre + distance * QPointF(std::cos(angle), std::sin(angle));
        if (k == 0)
            path.moveTo(vertex);
        else
            path.lineTo(vertex);
    }
    path.closeSubpath();
    return path;
}

void glowStar(const Canvas &canvas, const QPointF &p)
{
    QPainter &painter = canvas.painter;
    const QPainterPath star = starPath(p, 10);
    const QColor yellow = canvas.system(SystemColor::yellow);
    ClotheslineGlow::draw(painter, star.boundingRect(), yellow,
                          [&](QPainter &layer) { layer.fillPath(star, Qt::black); });
    painter.fillPath(star, rgb(1, 0.88, 0.5));
    painter.strokePath(star, linePen(white(0.85), 1));
}

// A row of fairy lights 7 below the rope; `colours` are taken in turn from the left.
void fairyLights(const Canvas &canvas, const QList<QColor> &colours)
{
    // Taken once for the row; the height below is hangingPoint() with 10 in place of 5. `colours`
    // must not be empty, since its size is the divisor that picks each bulb's colour.
    const qreal sag = ClotheslineDecoration::sag(canvas.width);
    const int n = ClotheslineDecoration::pieceCount(canvas.width, 5, 38);
    for (int i = 0; i < n; ++i) {
        // The half step centres each light in its share of the width: at width 380 there are 10,
        // the first at t = 0.05, which is x = 19.
        const qreal t = (i + 0.5) / n;
        bulb(canvas, QPointF(canvas.width * t, 4 * sag * t * (1 - t) + 10), colours.at(i % colours.size()));
    }
}

const QColor warmLight = QColor::fromRgbF(1.0f, 0.78f, 0.35f);

// Boughs come first so that the lights, baubles and bow lie over them.
void christmas(const Canvas &canvas, const QPalette &palette)
{
    const qreal w = canvas.width;
    const int boughs = ClotheslineDecoration::pieceCount(w, 8, 22);
    for (int i = 0; i < boughs; ++i)
        pine(canvas, canvas.hanging((i + 0.5) / boughs));
    fairyLights(canvas, ClotheslinePalette::colors(ClotheslineTheme::christmas, palette));
    const QColor cordColour = SystemColor::faded(canvas.system(SystemColor::yellow), 0.7);
    // Fractions of the width, mirrored about the middle. From the left they carry a bauble, the
    // tree, a bauble and the snowflake.
    const qreal drops[] = {0.025, 0.25, 0.75, 0.975};
    for (int d = 0; d < 4; ++d) {
        const QPointF top = canvas.hanging(drops[d]);
        canvas.cord(top, 6, cordColour);
        // The cord is 6 long but the piece is centred 12 down, so that a bauble's cap, reaching 12
        // up, starts at the top of the cord and covers it.
        const QPointF at = top + QPointF(0, 12);
        if (d == 0 || d == 2)
            ornament(canvas, at);
        else
            canvas.text(d == 1 ? QStringLiteral("🎄") : QStringLiteral("❄︎"), at, 23, Qt::white);
    }
    // The same point as hanging(0.5), where the rope is lowest.
    bow(canvas, QPointF(w / 2, ClotheslineDecoration::sag(w) + 5));
}

// A single colour in the list gives all the lights the same warm tone. The lanterns hang near the
// two ends and the charm in the middle, drawn after the lights so they cover any bulb behind them.
void springFestival(const Canvas &canvas)
{
    const qreal w = canvas.width;
    const qreal sag = ClotheslineDecoration::sag(w);
    fairyLights(canvas, {warmLight});
    const QColor red = canvas.system(SystemColor::red);
    for (qreal t : {0.018, 0.982}) {
        const QPointF top = canvas.hanging(t);
        canvas.cord(top, 6, red);
        lantern(canvas, top + QPointF(0, 12));
    }
    canvas.cord(QPointF(w / 2, sag + 5), 6, red);
    charm(canvas, QPointF(w / 2, sag + 17));
}

void stars(const Canvas &canvas)
{
    fairyLights(canvas, {warmLight});
    // One star for each 110 of width but at least three: a width of 880 gives 8, the first at x =
    // 55.
    const int n = ClotheslineDecoration::pieceCount(canvas.width, 3, 110);
    const QColor cordColour = SystemColor::faded(canvas.system(SystemColor::yellow), 0.7);
    for (int i = 0; i < n; ++i) {
        const QPointF top = canvas.hanging((i + 0.5) / n);
        canvas.cord(top, 6, cordColour);
        glowStar(canvas, top + QPointF(0, 12));
    }
}

void botanical(const Canvas &canvas)
{
    // Leaves stand 22 apart and tilt left and right in turn; the first and then each fourth one
    // also gets a flower, set slightly to its right. Here the lights come last, over the leaves.
    const int n = ClotheslineDecoration::pieceCount(canvas.width, 8, 22);
    for (int i = 0; i < n; ++i) {
        const QPointF at = canvas.hanging((i + 0.5) / n);
        leaf(canvas, at, i % 2 == 0 ? -0.7 : 0.7);
        if (i % 4 == 0)
            flower(canvas, at + QPointF(7, 2));
    }
    fairyLights(canvas, {warmLight});
}

void neonRope(const Canvas &canvas, const QPainterPath &rope, const QPalette &palette)
{
    QList<QColor> colours = ClotheslinePalette::colors(ClotheslineTheme::neon, palette);
    // A closing colour after the palette's own. The stops are spread evenly, so with seven colours
    // they lie a sixth of the width apart.
    colours.append(canvas.system(SystemColor::cyan));
    QLinearGradient gradient(QPointF(0, 0), QPointF(canvas.width, 0));
    for (qsizetype i = 0; i < colours.size(); ++i)
        gradient.setColorAt(qreal(i) / qreal(colours.size() - 1), colours.at(i));
    // The glow's stroke is 5 wide and so reaches 2.5 beyond the rope's line; the margin of 3 keeps
    // it inside the bounds. The same gradient tints glow and rope, so their colours line up.
    ClotheslineGlow::draw(canvas.painter, rope.boundingRect().adjusted(-3, -3, 3, 3), gradient,
                          [&](QPainter &layer) { layer.strokePath(rope, linePen(Qt::black, 5, Qt::FlatCap)); });
    canvas.painter.strokePath(rope, linePen(gradient, 2, Qt::FlatCap));
}
} // namespace

// The cap of 28 takes over at a width of about 1556; a width of 1000 sags 18.
qreal ClotheslineDecoration::sag(qreal width)
{
    return std::min(0.018 * width, 28.0);
}

QPainterPath ClotheslineDecoration::rope(qreal width)
{
    // A quadratic curve passes halfway between its ends' height and its control point, so the
    // control point is put 2 * sag down to make the middle drop by sag.
    QPainterPath path(QPointF(0, 3));
    path.quadTo(QPointF(width / 2, 3 + 2 * sag(width)), QPointF(width, 3));
    return path;
}

QPointF ClotheslineDecoration::ropePoint(qreal t, qreal width)
{
    // This is the curve of rope() written out: its control point is at half the width, so x grows
    // evenly with t and t is both the curve's parameter and the fraction of the width.
    return QPointF(width * t, 3 + 4 * sag(width) * t * (1 - t));
}

QPointF ClotheslineDecoration::hangingPoint(qreal t, qreal width)
{
    return QPointF(width * t, 4 * sag(width) * t * (1 - t) + 5);
}

int ClotheslineDecoration::pieceCount(qreal width, int minimum, int spacing)
{
    // Whole pieces that fit: 400 at a spacing of 38 gives 10, while 100 gives 2 and is raised to a
    // minimum of 5. A negative width counts as 0. The limit is applied before the conversion, so a
    // huge quotient cannot overflow int.
    const qreal pieces = std::trunc(std::max(width, 0.0) / spacing);
    // A absurdly wide canvas must not ask for millions of ornaments.
    return std::max(minimum, int(std::min(pieces, 4096.0)));
}

void ClotheslineDecoration::paint(QPainter &painter, qreal width, ClotheslineTheme theme, const QPalette &palette)
{
    // Written as a negation so that a NaN width is turned away as well as zero and negative ones.
    if (!(width > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath line = rope(width);
    if (isDaylight(theme)) {
        // This path returns early and so needs its own restore() to match the save() above.
        DaylightClotheslineArtwork::draw(painter, theme, line, width);
        painter.restore();
        return;
    }
    const Canvas canvas{painter, width, SystemColor::isDark(palette)};
    switch (theme) {
    case ClotheslineTheme::minimal:
        painter.strokePath(line, linePen(SystemColor::faded(SystemColor::primary(palette), 0.25), 1.5));
        break;
    case ClotheslineTheme::christmas:
        painter.strokePath(line, linePen(rgb(0.58, 0.43, 0.25), 3));
        christmas(canvas, palette);
        break;
    case ClotheslineTheme::springFestival:
        painter.strokePath(line, linePen(canvas.system(SystemColor::red), 2));
        springFestival(canvas);
        break;
    case ClotheslineTheme::stars:
        painter.strokePath(line, linePen(rgb(0.58, 0.43, 0.25), 2));
        stars(canvas);
        break;
    case ClotheslineTheme::neon:
        neonRope(canvas, line, palette);
        break;
    case ClotheslineTheme::botanical:
        painter.strokePath(line, linePen(canvas.system(SystemColor::brown), 2));
        botanical(canvas);
        break;
    // Nothing is drawn for these here, not even the rope; themes that isDaylight() accepts have
    // already returned above.
    case ClotheslineTheme::sunnySky:
    case ClotheslineTheme::morningGarden:
        break;
    }
    painter.restore();
}
