#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Icons named by the symbol names the interface descriptions use ("doc.on.doc",
// "trash", ...), taken from the desktop's icon theme under the matching
// freedesktop name. A symbol without a known match is looked up under its own name.
class SymbolIcon {
public:
    static QIcon icon(const QString &symbol);
    // Without a desktop session (a bare window manager) Qt knows no icon theme beyond
    // hicolor, which has almost none of these icons; an installed common theme is
    // looked in then. Call once, right after the application object is made (Qt does
    // not look again for icons it has looked up before).
    static void chooseFallbackTheme();
    // The symbol's shape alone in one colour, `edge` pixels square at the given pixel
    // ratio: theme icons come in their own colours, and the views colour their symbols
    // (white on a group's disc, teal for Markdown). Null when the theme lacks the icon.
    static QPixmap tinted(const QString &symbol, int edge, const QColor &colour, qreal devicePixelRatio = 1.0);
    // The freedesktop icon name for a symbol, or the symbol itself.
    static QString themeName(const QString &symbol);
};
