/*
 * Maps symbol names to functions that build each shape on a 24 by 24 grid, with y pointing down.
 * glyph() runs the matching function on an empty Glyph, and draw() scales the result into a box
 * and paints first the fill, then the stroke. Both take the same colour, so a mark inside a filled
 * disc has to be a hole cut out of the path, not a line drawn over it. The helpers before the
 * table supply shapes that several symbols share.
 */
#include "shelfcards/ShelfGlyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QtMath>

#include <functional>

namespace {
using Builder = std::function<void(ShelfGlyphs::Glyph &)>;

// Begins a new subpath, so lines added to one path one after another stay separate strokes.
void line(QPainterPath &path, qreal x1, qreal y1, qreal x2, qreal y2)
{
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}

QPainterPath circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath rounded(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// The outline of `path` as an area, for cutting marks out of filled shapes.
QPainterPath outlineArea(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    // This is the full breadth of the mark: a width of 2 covers 1 unit on either side of the line.
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// A sheet with its top right corner cut off by 5 units, plus the fold as a second, open subpath.
// For (5.5, 3, 18.5, 21) the cut runs from (13.5, 3) to (18.5, 8), and the fold meets at (13.5,
// 8).
QPainterPath document(qreal left, qreal top, qreal right, qreal bottom)
{
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right - 5, top);
    path.lineTo(right, top + 5);
    path.lineTo(right, bottom);
    path.lineTo(left, bottom);
    path.closeSubpath();
    path.moveTo(right - 5, top);
    path.lineTo(right - 5, top + 5);
    path.lineTo(right, top + 5);
    return path;
}

// The head's bar and the body, without the needle, which both pin symbols add themselves. The body
// is open at the top, where the bar from 8 to 16 spans its gap from 9.5 to 14.5. Being open lines,
// this is meant for stroking; the filled pin builds its own closed body.
QPainterPath pinBody()
{
    QPainterPath path;
    path.moveTo(8, 4);
    path.lineTo(16, 4);
    path.moveTo(9.5, 4);
    path.lineTo(9.5, 9.5);
    path.lineTo(6.5, 14);
    path.lineTo(17.5, 14);
    path.lineTo(14.5, 9.5);
    path.lineTo(14.5, 4);
    return path;
}

// Each line is 2 units shorter at both ends than the one above, so they stay centred on x = 12
// with lengths of 10, 6 and 2.
QPainterPath filterLines()
{
    QPainterPath path;
    line(path, 7, 9, 17, 9);
    line(path, 9, 12.2, 15, 12.2);
    line(path, 11, 15.4, 13, 15.4);
    return path;
}

// A larger inset gives a smaller cross: 6.5 runs from 6.5 to 17.5, and 8.5 from 8.5 to 15.5.
QPainterPath xmarkLines(qreal inset)
{
    QPainterPath path;
    line(path, inset, inset, 24 - inset, 24 - inset);
    line(path, 24 - inset, inset, inset, 24 - inset);
    return path;
}

// The table is made on the first call and kept, but it holds functions, not paths: each glyph()
// call builds its shape anew. A new symbol needs only an entry here.
const QHash<QString, Builder> &builders()
{
    static const QHash<QString, Builder> table = {
        {QStringLiteral("paperclip"), [](ShelfGlyphs::Glyph &g) {
             // One continuous wire, drawn upright from the outer end inwards and tilted at the
             // end.
             QPainterPath clip;
             clip.moveTo(15.5, 8);
             clip.lineTo(15.5, 16);
             // Qt measures arc angles anticlockwise from three o'clock, so sweeping -180 from 0
             // passes through the bottom, here from (15.5, 16) to (8.5, 16). arcTo() joins the
             // current point to the arc's start with a straight line, so each box must line up
             // with the stroke before it or the wire gets a kink.
             clip.arcTo(QRectF(8.5, 12.5, 7, 7), 0, -180);
             clip.lineTo(8.5, 6.5);
             clip.arcTo(QRectF(8.5, 3.5, 5, 5), 180, -180);
             clip.lineTo(13.5, 15.5);
             clip.arcTo(QRectF(10.5, 14, 3, 3), 0, -180);
             clip.lineTo(10.5, 8.5);
             QTransform turn;
             // The calls act on points in reverse order: the grid's centre moves to the origin,
             // the shape turns, then it moves back. Without the shifts it would swing around the
             // top left corner and partly leave the grid.
             turn.translate(12, 12);
             turn.rotate(38);
             turn.translate(-12, -12);
             g.stroke = turn.map(clip);
         }},
        {QStringLiteral("pause.circle"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = circle(12, 12, 9);
             line(g.stroke, 10, 8.5, 10, 15.5);
             line(g.stroke, 14, 8.5, 14, 15.5);
         }},
        {QStringLiteral("magnifyingglass"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = circle(10.5, 10.5, 6.2);
             line(g.stroke, 15.2, 15.2, 20, 20);
         }},
        {QStringLiteral("xmark"), [](ShelfGlyphs::Glyph &g) { g.stroke = xmarkLines(6.5); }},
        {QStringLiteral("xmark.circle.fill"), [](ShelfGlyphs::Glyph &g) {
             // The cross is a hole, so whatever was painted beneath the disc shows through it.
             g.fill = circle(12, 12, 9.5).subtracted(outlineArea(xmarkLines(8.5), 2));
         }},
        {QStringLiteral("plus"), [](ShelfGlyphs::Glyph &g) {
             line(g.stroke, 12, 5, 12, 19);
             line(g.stroke, 5, 12, 19, 12);
         }},
        {QStringLiteral("line.3.horizontal.decrease.circle"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = circle(12, 12, 9);
             g.stroke.addPath(filterLines());
         }},
        {QStringLiteral("line.3.horizontal.decrease.circle.fill"), [](ShelfGlyphs::Glyph &g) {
             // At the default weight the outlined variant reaches 9 + 1.7 / 2 = 9.85 units from
             // the centre, so a radius of 9.8 keeps the two nearly the same size when they swap.
             g.fill = circle(12, 12, 9.8).subtracted(outlineArea(filterLines(), 1.8));
         }},
        {QStringLiteral("pin"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = pinBody();
             line(g.stroke, 12, 14, 12, 20.5);
         }},
        {QStringLiteral("pin.fill"), [](ShelfGlyphs::Glyph &g) {
             QPainterPath body;
             body.moveTo(9.5, 4);
             body.lineTo(14.5, 4);
             body.lineTo(14.5, 9.5);
             body.lineTo(17.5, 14);
             body.lineTo(6.5, 14);
             body.lineTo(9.5, 9.5);
             body.closeSubpath();
             g.fill = body;
             // Stroking the same outline over the fill gives this pin the same outer size as the
             // hollow one.
             g.stroke = pinBody();
             line(g.stroke, 12, 14, 12, 20.5);
         }},
        {QStringLiteral("arrow.up.forward.app"), [](ShelfGlyphs::Glyph &g) {
             // The frame stays open between (11, 5.5) and (18.5, 13), leaving its top right corner
             // free for the arrow to pass through.
             g.stroke.moveTo(11, 5.5);
             g.stroke.lineTo(7, 5.5);
             g.stroke.quadTo(4, 5.5, 4, 8.5);
             g.stroke.lineTo(4, 17);
             g.stroke.quadTo(4, 20, 7, 20);
             g.stroke.lineTo(15.5, 20);
             g.stroke.quadTo(18.5, 20, 18.5, 17);
             g.stroke.lineTo(18.5, 13);
             line(g.stroke, 10.5, 13.5, 20, 4);
             g.stroke.moveTo(14, 4);
             g.stroke.lineTo(20, 4);
             g.stroke.lineTo(20, 10);
         }},
        {QStringLiteral("gearshape"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = circle(12, 12, 6.3);
             g.stroke.addPath(circle(12, 12, 2.6));
             // Eight teeth, 45 degrees apart, run outwards from the ring. The first goes from
             // (18.3, 12) to (21, 12).
             for (int k = 0; k < 8; ++k) {
                 const qreal angle = qDegreesToRadians(45.0 * k);
                 line(g.stroke, 12 + 6.3 * qCos(angle), 12 + 6.3 * qSin(angle), 12 + 9 * qCos(angle),
                      12 + 9 * qSin(angle));
             }
         }},
        {QStringLiteral("doc.on.clipboard"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = rounded(5, 5, 14, 16, 2.2);
             g.stroke.addPath(rounded(9, 3, 6, 4, 1.2));
             line(g.stroke, 8.5, 11.5, 15.5, 11.5);
             line(g.stroke, 8.5, 15, 13.5, 15);
         }},
        {QStringLiteral("text.alignleft"), [](ShelfGlyphs::Glyph &g) {
             line(g.stroke, 4.5, 6, 19.5, 6);
             line(g.stroke, 4.5, 10, 15, 10);
             line(g.stroke, 4.5, 14, 19.5, 14);
             line(g.stroke, 4.5, 18, 12, 18);
         }},
        {QStringLiteral("text.document"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = document(5.5, 3, 18.5, 21);
             line(g.stroke, 8.5, 11.5, 15.5, 11.5);
             line(g.stroke, 8.5, 14.5, 15.5, 14.5);
             line(g.stroke, 8.5, 17.5, 12.5, 17.5);
         }},
        {QStringLiteral("doc.richtext"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = document(5.5, 3, 18.5, 21);
             line(g.stroke, 8.5, 10, 12, 10);
             line(g.stroke, 8.5, 17.5, 15.5, 17.5);
             g.fill = rounded(8.5, 12.2, 7, 3, 0.8);
         }},
        {QStringLiteral("doc.plaintext"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = document(5.5, 3, 18.5, 21);
             line(g.stroke, 8.5, 10, 15.5, 10);
             line(g.stroke, 8.5, 13.5, 15.5, 13.5);
             line(g.stroke, 8.5, 17, 15.5, 17);
         }},
        {QStringLiteral("link"), [](ShelfGlyphs::Glyph &g) {
             // Two capsules, their corner radius half their height, overlap by 3 units from 10.5
             // to 13.5. Together they span 2.5 to 21.5, centred on 12, so the turn below keeps
             // them centred.
             QPainterPath links = rounded(2.5, 9, 11, 6, 3);
             links.addPath(rounded(10.5, 9, 11, 6, 3));
             QTransform turn;
             turn.translate(12, 12);
             turn.rotate(-45);
             turn.translate(-12, -12);
             g.stroke = turn.map(links);
         }},
        {QStringLiteral("photo"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = rounded(3, 5, 18, 14, 2.5);
             g.stroke.moveTo(3.5, 17);
             g.stroke.lineTo(9, 11.5);
             g.stroke.lineTo(13, 15.5);
             g.stroke.lineTo(15.5, 13);
             g.stroke.lineTo(20.5, 17.5);
             g.fill = circle(15.5, 9.3, 1.6);
         }},
        {QStringLiteral("play.rectangle"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = rounded(3, 5, 18, 14, 3);
             g.fill.moveTo(10, 8.8);
             g.fill.lineTo(15.5, 12);
             g.fill.lineTo(10, 15.2);
             g.fill.closeSubpath();
         }},
        {QStringLiteral("doc.on.doc"), [](ShelfGlyphs::Glyph &g) {
             const QPainterPath front = rounded(4, 7.5, 11.5, 14, 2.2);
             // The back sheet must break off where the front one covers it, which a plain stroke
             // cannot do. Its outline is therefore made an area, at the default weight of 1.7, and
             // goes into the fill; another weight passed to draw() changes the front sheet only.
             const QPainterPath back = outlineArea(rounded(9, 2.5, 11.5, 14, 2.2), 1.7);
             g.stroke = front;
             // The rectangle cut out is the front sheet grown by 1 unit on each side, which leaves
             // a small gap between the sheets.
             g.fill = back.subtracted(rounded(3, 6.5, 13.5, 16, 2.6));
         }},
        {QStringLiteral("music.note"), [](ShelfGlyphs::Glyph &g) {
             QPainterPath heads;
             heads.addEllipse(QPointF(7, 18), 2.8, 2.2);
             heads.addEllipse(QPointF(16.5, 16), 2.8, 2.2);
             g.fill = heads;
             // The stems stand 0.2 units inside the right edge of the heads (7 + 2.8 = 9.8), so
             // that they join without a gap.
             line(g.stroke, 9.6, 17.5, 9.6, 6.2);
             line(g.stroke, 19.1, 15.5, 19.1, 4.2);
             line(g.stroke, 9.6, 6.2, 19.1, 4.2);
         }},
        {QStringLiteral("folder"), [](ShelfGlyphs::Glyph &g) {
             g.stroke.moveTo(3, 7);
             g.stroke.quadTo(3, 5, 5, 5);
             g.stroke.lineTo(9, 5);
             g.stroke.lineTo(11, 7.5);
             g.stroke.lineTo(19, 7.5);
             g.stroke.quadTo(21, 7.5, 21, 9.5);
             g.stroke.lineTo(21, 17);
             g.stroke.quadTo(21, 19, 19, 19);
             g.stroke.lineTo(5, 19);
             g.stroke.quadTo(3, 19, 3, 17);
             g.stroke.closeSubpath();
         }},
        {QStringLiteral("tablecells"), [](ShelfGlyphs::Glyph &g) {
             g.stroke = rounded(3, 5, 18, 14, 2.2);
             line(g.stroke, 3, 9.8, 21, 9.8);
             line(g.stroke, 3, 14.4, 21, 14.4);
             line(g.stroke, 9, 5, 9, 19);
             line(g.stroke, 15, 5, 15, 19);
         }},
        {QStringLiteral("checkmark.circle.fill"), [](ShelfGlyphs::Glyph &g) {
             QPainterPath tick;
             tick.moveTo(7.5, 12.5);
             tick.lineTo(10.8, 15.6);
             tick.lineTo(16.5, 8.8);
             g.fill = circle(12, 12, 9.5).subtracted(outlineArea(tick, 2));
         }},
    };
    return table;
}
} // namespace

ShelfGlyphs::Glyph ShelfGlyphs::glyph(const QString &symbol)
{
    Glyph result;
    const auto it = builders().constFind(symbol);
    // An unknown name leaves both paths empty, which draw() takes as nothing to paint.
    if (it != builders().constEnd())
        it.value()(result);
    return result;
}

bool ShelfGlyphs::has(const QString &symbol)
{
    return builders().contains(symbol);
}

void ShelfGlyphs::draw(QPainter &painter, const QString &symbol, const QRectF &box, const QColor &colour, qreal weight)
{
    const Glyph shape = glyph(symbol);
    if (shape.stroke.isEmpty() && shape.fill.isEmpty())
        return;
    const qreal side = qMin(box.width(), box.height());
    const qreal scale = side / 24.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the corner of the centred square: a box 20 wide and 12 high gives a side
    // of 12 and 4 free at the left and right. This comes before scale(), so the offset is in the
    // caller's units.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    // The pen is scaled along with the shape: in a box of 12 the scale is 0.5, and a weight of 1.8
    // comes out 0.9 thick.
    painter.scale(scale, scale);
    if (!shape.fill.isEmpty())
        painter.fillPath(shape.fill, colour);
    if (!shape.stroke.isEmpty()) {
        // drawPath() also fills with the current brush, so one left by the caller would flood the
        // outline.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape.stroke);
    }
    painter.restore();
}
