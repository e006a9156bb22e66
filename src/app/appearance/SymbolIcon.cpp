/*
 * Turns symbol names into pictures and icons, using SVG line drawings from the program's
 * resources. A table gives each name its drawing; image() looks it up, has draw() render it in
 * black at the wanted size, tints it and caches the result, and tinted() wraps that for a screen's
 * pixel ratio. icon() and menuIcon() only check the name and hand it to a SymbolIconEngine. A name
 * outside the table gives a null result. The texts and pictures are cached in function statics
 * without a lock, so these calls must not overlap on several threads.
 */
#include "appearance/SymbolIcon.h"

#include "appearance/SymbolIconEngine.h"

#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>

namespace {

// How a symbol is drawn from the line drawings in resources/symbols/ (24-unit grid).
struct Drawing {
    enum class Form {
        outline,
        filled, // the outline's shapes filled ("pin.fill")
        cutOut, // the drawing's circle filled and its marks cut out of it ("checkmark.circle.fill")
    };
    // The base name of a file under :/symbols/, without its extension. The table points to string
    // literals, which live as long as the program.
    const char *shape = nullptr;
    Form form = Form::outline;
    // A small second drawing at the lower right, set apart from the shape by a gap
    // ("link.badge.plus").
    const char *badge = nullptr;
};

const QHash<QString, Drawing> &drawings()
{
    using Form = Drawing::Form;
    // An entry with just a shape is an outline without a badge, from the defaults in Drawing. Keys
    // have to be unique, as a later entry would replace an earlier one. The table never changes
    // once built, so iterators into it stay valid.
    static const QHash<QString, Drawing> table = {
        // The group symbols.
        {QStringLiteral("folder"), {"folder"}},
        {QStringLiteral("star"), {"star"}},
        {QStringLiteral("heart"), {"heart"}},
        {QStringLiteral("bookmark"), {"bookmark"}},
        {QStringLiteral("tag"), {"tag"}},
        {QStringLiteral("flag"), {"flag"}},
        {QStringLiteral("briefcase"), {"briefcase"}},
        {QStringLiteral("doc.text"), {"file-text"}},
        {QStringLiteral("photo"), {"image"}},
        {QStringLiteral("link"), {"link"}},
        {QStringLiteral("cart"), {"shopping-cart"}},
        {QStringLiteral("house"), {"house"}},
        {QStringLiteral("graduationcap"), {"graduation-cap"}},
        {QStringLiteral("lightbulb"), {"lightbulb"}},
        {QStringLiteral("hammer"), {"hammer"}},
        {QStringLiteral("paintbrush"), {"paintbrush"}},
        {QStringLiteral("music.note"), {"music-2"}},
        {QStringLiteral("film"), {"film"}},
        {QStringLiteral("gamecontroller"), {"gamepad-2"}},
        {QStringLiteral("airplane"), {"plane"}},
        {QStringLiteral("leaf"), {"leaf"}},
        {QStringLiteral("flame"), {"flame"}},
        {QStringLiteral("bolt"), {"zap"}},
        {QStringLiteral("gift"), {"gift"}},
        // Documents, clip kinds and what is done with them.
        {QStringLiteral("doc"), {"file"}},
        {QStringLiteral("doc.plaintext"), {"file-type"}},
        {QStringLiteral("doc.richtext"), {"newspaper"}},
        {QStringLiteral("text.document"), {"notepad-text"}},
        {QStringLiteral("doc.on.doc"), {"copy"}},
        {QStringLiteral("doc.on.clipboard"), {"clipboard"}},
        {QStringLiteral("doc.text.magnifyingglass"), {"file-search"}},
        {QStringLiteral("text.alignleft"), {"text-align-start"}},
        {QStringLiteral("text.badge.checkmark"), {"text-align-start", Form::outline, "check"}},
        {QStringLiteral("textformat.abc"), {"whole-word"}},
        {QStringLiteral("text.viewfinder"), {"scan-text"}},
        {QStringLiteral("list.bullet"), {"list"}},
        {QStringLiteral("checklist"), {"list-checks"}},
        {QStringLiteral("chart.bar"), {"chart-column"}},
        // The chart's bars are lines: filling them would draw the axes' corner instead.
        {QStringLiteral("chart.bar.fill"), {"chart-column"}},
        {QStringLiteral("tablecells"), {"table"}},
        {QStringLiteral("play.rectangle"), {"rectangle-horizontal-play"}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), {"code-xml"}},
        {QStringLiteral("scribble.variable"), {"spline"}},
        {QStringLiteral("brain"), {"brain"}},
        {QStringLiteral("book"), {"book-open"}},
        {QStringLiteral("note.text"), {"sticky-note"}},
        {QStringLiteral("square.and.pencil"), {"square-pen"}},
        {QStringLiteral("square.and.arrow.up"), {"share"}},
        {QStringLiteral("link.badge.plus"), {"link", Form::outline, "plus"}},
        {QStringLiteral("folder.badge.minus"), {"folder-minus"}},
        {QStringLiteral("trash"), {"trash-2"}},
        {QStringLiteral("pencil"), {"pencil"}},
        {QStringLiteral("eye"), {"eye"}},
        {QStringLiteral("magnifyingglass"), {"search"}},
        // Marking, state and the AI actions.
        {QStringLiteral("star.slash"), {"star-off"}},
        {QStringLiteral("pin"), {"pin"}},
        {QStringLiteral("pin.fill"), {"pin", Form::filled}},
        {QStringLiteral("pin.slash"), {"pin-off"}},
        {QStringLiteral("checkmark"), {"check"}},
        {QStringLiteral("checkmark.circle.fill"), {"circle-check", Form::cutOut}},
        {QStringLiteral("xmark.circle"), {"circle-x"}},
        {QStringLiteral("plus.circle"), {"circle-plus"}},
        {QStringLiteral("info.circle"), {"info"}},
        {QStringLiteral("record.circle"), {"circle-dot"}},
        {QStringLiteral("play.circle"), {"circle-play"}},
        {QStringLiteral("pause.circle"), {"circle-pause"}},
        {QStringLiteral("clock"), {"clock"}},
        {QStringLiteral("gearshape"), {"settings"}},
        {QStringLiteral("arrow.right"), {"arrow-right"}},
        {QStringLiteral("lock.shield"), {"shield-lock"}},
        {QStringLiteral("sparkles"), {"sparkles"}},
        {QStringLiteral("wand.and.sparkles"), {"wand-sparkles"}},
        {QStringLiteral("globe"), {"globe"}},
        {QStringLiteral("highlighter"), {"highlighter"}},
        {QStringLiteral("face.smiling"), {"smile"}},
        {QStringLiteral("envelope"), {"mail"}},
        {QStringLiteral("arrow.2.squarepath"), {"repeat"}},
        // The settings pages and the overview's tiles.
        {QStringLiteral("command"), {"command"}},
        {QStringLiteral("hand.raised"), {"hand"}},
        {QStringLiteral("icloud"), {"cloud"}},
        {QStringLiteral("icloud.fill"), {"cloud", Form::filled}},
        {QStringLiteral("internaldrive"), {"hard-drive"}},
        {QStringLiteral("star.fill"), {"star", Form::filled}},
        {QStringLiteral("clock.fill"), {"clock", Form::cutOut}},
        {QStringLiteral("arrow.triangle.branch"), {"split"}},
        // The settings pages.
        {QStringLiteral("tray.and.arrow.down"), {"hard-drive-download"}},
        {QStringLiteral("plus"), {"plus"}},
        {QStringLiteral("minus"), {"minus"}},
        {QStringLiteral("app.dashed"), {"square-dashed"}},
        // The export page and the template editors.
        {QStringLiteral("square.grid.3x3"), {"grid-3x3"}},
        {QStringLiteral("photo.on.rectangle.angled"), {"photo-stack"}},
        {QStringLiteral("ellipsis.circle"), {"ellipsis-circle"}},
        {QStringLiteral("xmark"), {"xmark"}},
        {QStringLiteral("square.and.arrow.down"), {"tray-arrow-down"}},
        {QStringLiteral("pencil.line"), {"pen-line"}},
        {QStringLiteral("text.justify"), {"text-justify"}},
        {QStringLiteral("chevron.up.chevron.down"), {"chevrons-up-down"}},
    };
    return table;
}

// The drawing's text as shipped, read once.
QString source(const char *shape)
{
    static QHash<QString, QString> sources;
    const QString name = QString::fromLatin1(shape);
    const auto found = sources.constFind(name);
    if (found != sources.constEnd())
        return *found;
    QFile file(QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"));
    // A file that can't be opened leaves an empty text, which is remembered as well, so it isn't
    // tried again. draw() answers an empty shape with a null image.
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    // Drawn in black and coloured afterwards, whatever the renderer makes of currentColor.
    text.replace(QStringLiteral("currentColor"), QStringLiteral("#000"));
    sources.insert(name, text);
    return text;
}

// The drawings' lines are 2 units of 24 wide; at small sizes that gets thinner than a
// pixel and the shape fades, so small symbols are drawn bolder.
qreal lineWeight(int edge)
{
    // The weight is in grid units and aims at lines of 1.3 pixels: edge 12 gives 2.6 units, which
    // is 1.3 pixels. Edge 16 would give 1.95 and is held at 2; edge 8 would give 3.9 and is held
    // at 2.75.
    return std::clamp(1.3 * 24.0 / std::max(1, edge), 2.0, 2.75);
}

QString withWeight(QString text, qreal weight)
{
    // Each numeric stroke-width in the text is replaced, in the caller's copy and not in the
    // cached source. arg() writes the number with a decimal point whatever the locale, as SVG
    // needs.
    static const QRegularExpression width(QStringLiteral("stroke-width=\"[0-9.]+\""));
    return text.replace(width, QStringLiteral("stroke-width=\"%1\"").arg(weight));
}

void render(QImage &canvas, const QString &text, const QRectF &box, QPainter::CompositionMode mode)
{
    // Text that doesn't parse, an empty one included, leaves the canvas as it was.
    QSvgRenderer renderer(text.toUtf8());
    if (!renderer.isValid())
        return;
    if (mode == QPainter::CompositionMode_SourceOver) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, box);
        return;
    }
    // Drawn apart first: the renderer paints shape by shape, and a cut-out must take
    // the drawing's union.
    QImage layer(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, box);
    }
    QPainter painter(&canvas);
    // With DestinationOut the layer's colour doesn't matter: its opacity decides how much of the
    // canvas is erased.
    painter.setCompositionMode(mode);
    painter.drawImage(0, 0, layer);
}

QImage draw(const Drawing &drawing, int edge)
{
    QImage canvas(edge, edge, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QString text = source(drawing.shape);
    if (text.isEmpty())
        return {};
    const qreal unit = edge / 24.0;
    const qreal weight = lineWeight(edge);
    const QRectF whole(0, 0, edge, edge);
    switch (drawing.form) {
    case Drawing::Form::outline:
        render(canvas, withWeight(text, weight), whole, QPainter::CompositionMode_SourceOver);
        break;
    case Drawing::Form::filled: {
        QString filled = withWeight(text, weight);
        // The lines keep their stroke, so a filled symbol has the same outer edge as its outline.
        filled.replace(QStringLiteral("fill=\"none\""), QStringLiteral("fill=\"#000\""));
        render(canvas, filled, whole, QPainter::CompositionMode_SourceOver);
        break;
    }
    case Drawing::Form::cutOut: {
        // The disc the outline circle encloses, with its line.
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            // The outline's circle has radius 10 around (12, 12), and half the line lies outside
            // it. At edge 24 the weight is 2, so the disc's radius is 11 and 1 pixel stays free on
            // each side.
            const qreal radius = (10 + weight / 2) * unit;
            painter.drawEllipse(QPointF(12 * unit, 12 * unit), radius, radius);
        }
        // The circle must be written in the drawing exactly like this, attributes in this order.
        // Otherwise it would stay among the marks and cut a ring out of the disc.
        static const QRegularExpression circle(QStringLiteral("<circle cx=\"12\" cy=\"12\" r=\"10\"\\s*/>"));
        QString marks = withWeight(text, weight * 1.15);
        marks.remove(circle);
        render(canvas, marks, whole, QPainter::CompositionMode_DestinationOut);
        break;
    }
    }
    if (drawing.badge) {
        const QString badge = source(drawing.badge);
        const QPointF centre(18.5 * unit, 18.5 * unit);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            // The cleared disc reaches from 12 to 25 units, the last unit falling off the canvas,
            // and the badge's box from 13 to 24. What lies between the badge's lines and the
            // disc's edge is the gap.
            painter.drawEllipse(centre, 6.5 * unit, 6.5 * unit);
        }
        // The badge's lines as thick as the shape's though it is drawn smaller.
        const qreal side = 11 * unit;
        // The badge's 24 units are squeezed into 11, so its weight is scaled up by 24 / 11: a
        // weight of 2 becomes about 4.36 and comes out as 2 again.
        render(canvas, withWeight(badge, weight * 24 / 11.0),
               QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), QPainter::CompositionMode_SourceOver);
    }
    return canvas;
}

} // namespace

// Asks the table only and opens no file, so image() can still be null for a name found here if its
// drawing can't be read.
bool SymbolIcon::has(const QString &symbol)
{
    return drawings().contains(symbol);
}

QStringList SymbolIcon::symbols()
{
    QStringList names = drawings().keys();
    // A QHash has no fixed order, so the names are sorted to give the same list each time.
    names.sort();
    return names;
}

void SymbolIcon::chooseFallbackTheme()
{
    const QString current = QIcon::fallbackThemeName();
    // A fallback theme already chosen is kept; hicolor counts as no choice.
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    // The order of the themes decides before that of the folders: Adwaita in the last search path
    // wins over breeze in the first. A theme counts as installed when its index.theme exists; if
    // none is found, the setting stays as it was.
    for (const QString &theme : {QStringLiteral("Adwaita"), QStringLiteral("breeze"), QStringLiteral("Papirus")}) {
        for (const QString &folder : QIcon::themeSearchPaths()) {
            if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
                QIcon::setFallbackThemeName(theme);
                return;
            }
        }
    }
}

QIcon SymbolIcon::icon(const QString &symbol, QPalette::ColorRole role)
{
    if (!has(symbol))
        return {};
    // QIcon takes ownership of the engine, so nothing here deletes it. The name was checked first,
    // so an unknown one gives a null icon the caller can test for.
    return QIcon(new SymbolIconEngine(symbol, role, SymbolIconEngine::Place::widget));
}

QIcon SymbolIcon::menuIcon(const QString &symbol)
{
    if (!has(symbol))
        return {};
    return QIcon(new SymbolIconEngine(symbol, QPalette::WindowText, SymbolIconEngine::Place::menu));
}

QImage SymbolIcon::image(const QString &symbol, int edge, const QColor &colour)
{
    const auto found = drawings().constFind(symbol);
    if (found == drawings().constEnd() || edge <= 0)
        return {};
    // Lists draw the same few symbols row after row.
    static QCache<QString, QImage> drawn(4 * 1024 * 1024);
    // Everything that changes the pixels has to be in the key. Symbol pin at edge 16 in opaque
    // black gives pin|16|ff000000, the alpha included.
    const QString key = symbol + QLatin1Char('|') + QString::number(edge) + QLatin1Char('|')
        + QString::number(colour.rgba(), 16);
    // Returned as a copy that shares its pixels, so it stays valid when the cache later drops its
    // own.
    if (const QImage *cached = drawn.object(key))
        return *cached;
    QImage canvas = draw(*found, edge);
    if (canvas.isNull())
        return {};
    // SourceIn keeps the drawing's coverage and swaps its black for the colour, a translucent
    // colour thinning it further. The painter is ended before the canvas is copied into the cache.
    QPainter tint(&canvas);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(canvas.rect(), colour);
    tint.end();
    // The cost is the picture's size in bytes, so 4096 pictures of edge 16, at 1024 bytes each,
    // fill the cache. It is worked out in 64 bits to avoid overflow and capped at the whole
    // budget, because QCache refuses an object that costs more; a picture above edge 1024 is thus
    // still kept, alone.
    drawn.insert(key, new QImage(canvas), int(std::min<qint64>(qint64(edge) * edge * 4, 4 * 1024 * 1024)));
    return canvas;
}

QPixmap SymbolIcon::tinted(const QString &symbol, int edge, const QColor &colour, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The edge is in logical pixels: 16 at a ratio of 1.5 is drawn as 24 real pixels. Setting the
    // ratio on the pixmap makes it show at 16 again, sharp rather than scaled up.
    const QImage shape = image(symbol, qRound(edge * ratio), colour);
    if (shape.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(shape);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
