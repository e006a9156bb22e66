#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Icons named by the symbol names the interface descriptions use ("doc.on.doc",
// "trash", ...). Each known symbol is a one-colour line drawing shipped with the
// program (resources/symbols/), so it means the same on every desktop whatever icon
// theme is installed, and it takes the colour of its surroundings: the views colour
// their symbols (white on a group's disc, teal for Markdown), menus and buttons draw
// them in the palette's text colour.
class SymbolIcon {
public:
    // The symbol in the application palette's `role` colour of the moment it is drawn
    // (the highlighted-text colour when selected, the disabled colour when disabled),
    // so it follows a change between light and dark. Null for a symbol without a
    // drawing; a menu entry then simply has no icon.
    static QIcon icon(const QString &symbol, QPalette::ColorRole role = QPalette::WindowText);
    // The same for a menu entry: styles call the hovered entry's icon active and draw the
    // entry on the highlight, so an active one takes the highlighted-text colour there.
    static QIcon menuIcon(const QString &symbol);
    // Without a desktop session (a bare window manager) Qt knows no icon theme beyond
    // hicolor, which lacks most application icons (the source applications' icons come
    // from the theme). An installed common theme is looked in then. Call once, right
    // after the application object is made (Qt does not look again for icons it has
    // looked up before).
    static void chooseFallbackTheme();
    // The symbol's shape alone in one colour, `edge` pixels square at the given pixel
    // ratio. Null for a symbol without a drawing.
    static QPixmap tinted(const QString &symbol, int edge, const QColor &colour, qreal devicePixelRatio = 1.0);
    // The same, `edge` device pixels square, as an image.
    static QImage image(const QString &symbol, int edge, const QColor &colour);
    // Whether the program has a drawing for the symbol.
    static bool has(const QString &symbol);
    // Every symbol with a drawing.
    static QStringList symbols();
};
