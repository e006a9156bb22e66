/*
 * Turns symbol names into icons of the desktop's icon theme, either as the theme draws them or as
 * a shape filled with one colour. Both ways translate the symbol with themeName() and then try
 * several theme names in turn, because themes differ in what they ship. A symbol that nothing
 * matches yields a null icon or pixmap, which callers have to expect. chooseFallbackTheme() sets
 * the application-wide theme that QIcon searches when the current one lacks a name, so it affects
 * the lookups made after it.
 */
#include "views/SymbolIcon.h"

#include <QHash>
#include <QFileInfo>
#include <QPainter>

// Translates exactly once; the result must not be passed in again. "pin.fill" gives "pin", but
// "pin" is itself a symbol and would become "window-pin" on a second pass. icon() and tinted()
// therefore take the symbol, not a theme name.
QString SymbolIcon::themeName(const QString &symbol)
{
    // Built on the first call and kept for later ones. Several symbols may share an icon, as
    // "trash" and "trash.fill" do, so the table cannot be read backwards. If a key were listed
    // twice, the later entry would win without any error.
    static const QHash<QString, QString> names = {
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("trash.fill"), QStringLiteral("edit-delete")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("pencil.line"), QStringLiteral("document-edit")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-export")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-document")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.plaintext"), QStringLiteral("text-plain")},
        {QStringLiteral("text.document"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left")},
        {QStringLiteral("text.justify"), QStringLiteral("format-justify-fill")},
        {QStringLiteral("list.bullet"), QStringLiteral("format-list-unordered")},
        {QStringLiteral("chart.bar"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("square.grid.3x3"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("star.fill"), QStringLiteral("starred")},
        {QStringLiteral("star.slash"), QStringLiteral("non-starred")},
        {QStringLiteral("pin.fill"), QStringLiteral("pin")},
        {QStringLiteral("pin.slash"), QStringLiteral("window-unpin")},
        {QStringLiteral("link.badge.plus"), QStringLiteral("insert-link")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about")},
        {QStringLiteral("plus.circle"), QStringLiteral("list-add")},
        {QStringLiteral("xmark.circle"), QStringLiteral("window-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("view-more")},
        {QStringLiteral("folder.badge.minus"), QStringLiteral("folder")},
        {QStringLiteral("play.circle"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause.circle"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("record.circle"), QStringLiteral("media-record")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("play.rectangle"), QStringLiteral("video-x-generic")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("image-x-generic")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("document-open")},
        {QStringLiteral("lock.shield"), QStringLiteral("security-high")},
        {QStringLiteral("wand.and.sparkles"), QStringLiteral("tools-wizard")},
        {QStringLiteral("note.text"), QStringLiteral("knotes")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("dialog-warning")},
        // The status menu, its recent clips and the prompt-template icons.
        {QStringLiteral("textformat.abc"), QStringLiteral("tools-check-spelling")},
        {QStringLiteral("sparkles"), QStringLiteral("tools-wizard")},
        {QStringLiteral("globe"), QStringLiteral("applications-internet")},
        {QStringLiteral("text.badge.checkmark"), QStringLiteral("tools-check-spelling")},
        {QStringLiteral("tablecells"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("scanner")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("text-html")},
        {QStringLiteral("scribble.variable"), QStringLiteral("image-svg+xml")},
        {QStringLiteral("brain"), QStringLiteral("view-list-tree")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("book"), QStringLiteral("accessories-dictionary")},
        {QStringLiteral("eye"), QStringLiteral("document-preview")},
        {QStringLiteral("pin"), QStringLiteral("window-pin")},
        {QStringLiteral("clock"), QStringLiteral("document-open-recent")},
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("highlighter"), QStringLiteral("draw-highlight")},
        {QStringLiteral("checklist"), QStringLiteral("view-task")},
        {QStringLiteral("face.smiling"), QStringLiteral("face-smile")},
        {QStringLiteral("envelope"), QStringLiteral("mail-message")},
        {QStringLiteral("arrow.2.squarepath"), QStringLiteral("view-refresh")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("vcs-branch")},
        // Group icons, the history window's sidebar and detail pane.
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("star"), QStringLiteral("starred")},
        {QStringLiteral("heart"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("bookmark"), QStringLiteral("user-bookmarks")},
        {QStringLiteral("tag"), QStringLiteral("tag")},
        {QStringLiteral("flag"), QStringLiteral("flag")},
        {QStringLiteral("briefcase"), QStringLiteral("folder-documents")},
        {QStringLiteral("cart"), QStringLiteral("cart")},
        {QStringLiteral("house"), QStringLiteral("user-home")},
        {QStringLiteral("graduationcap"), QStringLiteral("applications-education")},
        {QStringLiteral("lightbulb"), QStringLiteral("dialog-information")},
        {QStringLiteral("hammer"), QStringLiteral("applications-engineering")},
        {QStringLiteral("paintbrush"), QStringLiteral("applications-graphics")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic")},
        {QStringLiteral("gamecontroller"), QStringLiteral("input-gaming")},
        {QStringLiteral("airplane"), QStringLiteral("airplane-mode")},
        {QStringLiteral("leaf"), QStringLiteral("emblem-default")},
        {QStringLiteral("flame"), QStringLiteral("weather-clear")},
        {QStringLiteral("bolt"), QStringLiteral("battery-full-charged")},
        {QStringLiteral("gift"), QStringLiteral("emblem-presents")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
        {QStringLiteral("arrow.right"), QStringLiteral("go-next")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
    };
    // A symbol not in the table is returned unchanged, so a plain theme name such as "edit-undo"
    // can be passed as well.
    return names.value(symbol, symbol);
}

// Picks the first installed theme of a short list, unless a usable fallback is already set. When
// none is installed, the setting stays as it was.
void SymbolIcon::chooseFallbackTheme()
{
    const QString current = QIcon::fallbackThemeName();
    // "hicolor" counts as no choice: it is the base theme that icon themes inherit from and holds
    // mostly the icons applications install, not a full set of action icons.
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    // The theme loop is the outer one, so the order of the names outweighs the order of the
    // folders: Adwaita in the last search path is taken before breeze in the first.
    for (const QString &theme : {QStringLiteral("Adwaita"), QStringLiteral("breeze"), QStringLiteral("Papirus")}) {
        for (const QString &folder : QIcon::themeSearchPaths()) {
            // The index.theme file is what makes a folder an icon theme; a folder of that name
            // without it, perhaps holding a few stray icons, is passed over.
            if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
                QIcon::setFallbackThemeName(theme);
                // Leaves both loops, so that a later match cannot replace the preferred theme.
                return;
            }
        }
    }
}

// Returns the theme's own drawing, in colour where the theme has one, and falls back step by step
// to other names. The result can be null.
QIcon SymbolIcon::icon(const QString &symbol)
{
    const QString name = themeName(symbol);
    QIcon icon = QIcon::fromTheme(name);
    // Newer GNOME themes ship many icons only in their one-colour form.
    if (icon.isNull())
        icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
    // Names that differ between the common themes.
    static const QHash<QString, QString> alternatives = {
        {QStringLiteral("window-pin"), QStringLiteral("view-pin")},
        {QStringLiteral("pin"), QStringLiteral("view-pin")},
    };
    // The alternatives are keyed by theme name, not by symbol. For the symbol "pin" the names
    // tried are "window-pin", "window-pin-symbolic", "view-pin" and "view-pin-symbolic", in that
    // order; the last is the fallback argument, used when the theme lacks "view-pin".
    if (icon.isNull() && alternatives.contains(name))
        icon = QIcon::fromTheme(alternatives.value(name), QIcon::fromTheme(alternatives.value(name) + QStringLiteral("-symbolic")));
    return icon;
}

// Draws the symbol as a flat shape in `colour`, in a square of `edge` device-independent pixels.
// Returns a null pixmap when no icon is found, when `edge` is zero or negative, or when the icon
// yields no image.
QPixmap SymbolIcon::tinted(const QString &symbol, int edge, const QColor &colour, qreal devicePixelRatio)
{
    // Only the shape is kept, so the one-colour form draws best where a theme has it.
    QIcon themed = QIcon::fromTheme(themeName(symbol) + QStringLiteral("-symbolic"));
    // icon() tries the plain name first and then the alternatives. A full-colour icon found that
    // way loses its inner colours below and keeps only its silhouette.
    if (themed.isNull())
        themed = icon(symbol);
    if (themed.isNull() || edge <= 0)
        return {};
    // An edge of 16 at a ratio of 2 asks for 32 by 32 device pixels, which keeps the symbol sharp
    // on a dense screen. QIcon may return a smaller pixmap if the theme has no image that large.
    QPixmap pixmap = themed.pixmap(QSize(edge, edge), devicePixelRatio);
    // A painter cannot be opened on a null pixmap.
    if (pixmap.isNull())
        return {};
    QPainter tint(&pixmap);
    // SourceIn keeps the pixmap's transparency and takes the colour from the fill, multiplying the
    // two alphas. A half-covered edge pixel stays half transparent, so edges remain smooth; under
    // a colour of alpha 0.5 it ends at 0.25. With the default mode the fill would cover the whole
    // square.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rectangle is in device pixels while the painter works in device-independent ones. At a
    // ratio of 2 a 32-pixel pixmap spans 16 units, so the 32-unit fill reaches past its edges and
    // is clipped, leaving no part uncoloured.
    tint.fillRect(pixmap.rect(), colour);
    return pixmap;
}
