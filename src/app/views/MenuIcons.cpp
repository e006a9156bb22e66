/*
 * Finds icons in two steps: a fixed table gives each symbol an ordered list of icon names, and the
 * desktop theme then decides which of them is used. icon goes through themeNames, which reads the
 * table, so the names reported for a symbol are the ones tried. The table is the only state kept
 * here and stays constant; the theme is asked anew at each call, so a symbol can give another icon
 * after the theme changes.
 */
#include "MenuIcons.h"

#include <QHash>

namespace {

// Kept inside a function so that the table is built at the first lookup, not at program start; C++
// runs that initialisation once even when threads race for it. The returned reference stays valid
// until static objects are destroyed at exit.
const QHash<QString, QStringList> &table()
{
    // The order within a row is the order of preference; the order of the rows means nothing, and
    // the group headings play no part in the lookup. A key entered twice would keep its last row.
    static const QHash<QString, QStringList> names = {
        // Status menu.
        {QStringLiteral("doc.richtext"), {QStringLiteral("x-office-document"), QStringLiteral("text-richtext")}},
        {QStringLiteral("text.alignleft"), {QStringLiteral("format-justify-left"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("link.badge.plus"), {QStringLiteral("edit-link"), QStringLiteral("insert-link")}},
        {QStringLiteral("textformat.abc"), {QStringLiteral("tools-check-spelling"), QStringLiteral("format-text-bold")}},
        {QStringLiteral("sparkles"), {QStringLiteral("tools-wizard"), QStringLiteral("starred")}},
        {QStringLiteral("globe"), {QStringLiteral("globe"), QStringLiteral("applications-internet")}},
        {QStringLiteral("wand.and.sparkles"), {QStringLiteral("tools-wizard"), QStringLiteral("edit-find-replace")}},
        {QStringLiteral("text.badge.checkmark"), {QStringLiteral("tools-check-spelling"), QStringLiteral("emblem-ok")}},
        {QStringLiteral("square.and.arrow.up"), {QStringLiteral("document-export"), QStringLiteral("document-save-as")}},
        {QStringLiteral("doc.text"), {QStringLiteral("application-pdf"), QStringLiteral("x-office-document")}},
        {QStringLiteral("tablecells"), {QStringLiteral("x-office-spreadsheet"), QStringLiteral("table")}},
        {QStringLiteral("text.viewfinder"), {QStringLiteral("scanner"), QStringLiteral("edit-find")}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         {QStringLiteral("text-html"), QStringLiteral("text-xml")}},
        {QStringLiteral("scribble.variable"), {QStringLiteral("image-svg+xml"), QStringLiteral("draw-freehand")}},
        {QStringLiteral("brain"), {QStringLiteral("view-list-tree"), QStringLiteral("folder-tree")}},
        {QStringLiteral("photo"), {QStringLiteral("image-x-generic")}},
        {QStringLiteral("note.text"), {QStringLiteral("knotes"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("book"), {QStringLiteral("accessories-dictionary"), QStringLiteral("bookmarks")}},
        {QStringLiteral("eye"), {QStringLiteral("document-preview"), QStringLiteral("view-reveal")}},
        {QStringLiteral("pin"), {QStringLiteral("window-pin"), QStringLiteral("pin")}},
        {QStringLiteral("clock"), {QStringLiteral("document-open-recent"), QStringLiteral("appointment-soon")}},
        {QStringLiteral("record.circle"), {QStringLiteral("media-record")}},
        {QStringLiteral("gearshape"), {QStringLiteral("preferences-system"), QStringLiteral("configure")}},
        {QStringLiteral("info.circle"), {QStringLiteral("help-about"), QStringLiteral("dialog-information")}},
        // Recent clips.
        {QStringLiteral("text.document"), {QStringLiteral("text-markdown"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("link"), {QStringLiteral("insert-link"), QStringLiteral("text-html")}},
        {QStringLiteral("play.rectangle"), {QStringLiteral("video-x-generic")}},
        {QStringLiteral("doc.on.doc"), {QStringLiteral("edit-copy")}},
        {QStringLiteral("music.note"), {QStringLiteral("audio-x-generic")}},
        // Prompt-template icons.
        {QStringLiteral("list.bullet"), {QStringLiteral("format-list-unordered")}},
        {QStringLiteral("doc.plaintext"), {QStringLiteral("text-x-generic")}},
        {QStringLiteral("highlighter"), {QStringLiteral("draw-highlight"), QStringLiteral("format-text-color")}},
        {QStringLiteral("checklist"), {QStringLiteral("checkbox"), QStringLiteral("view-task")}},
        {QStringLiteral("face.smiling"), {QStringLiteral("face-smile")}},
        {QStringLiteral("envelope"), {QStringLiteral("mail-message"), QStringLiteral("mail-unread")}},
        {QStringLiteral("chart.bar"), {QStringLiteral("view-statistics"), QStringLiteral("x-office-spreadsheet")}},
        {QStringLiteral("arrow.2.squarepath"), {QStringLiteral("view-refresh")}},
        {QStringLiteral("arrow.triangle.branch"), {QStringLiteral("vcs-branch"), QStringLiteral("merge")}},
    };
    return names;
}

} // namespace

QStringList MenuIcons::themeNames(const QString &symbol)
{
    // Keys match exactly, case included; value() returns an empty list for a missing one and adds
    // nothing to the table.
    return table().value(symbol);
}

QIcon MenuIcons::icon(const QString &symbol)
{
    // For "pin" this asks for window-pin first, then pin; an unknown symbol skips the loop.
    for (const QString &name : themeNames(symbol)) {
        // Asked first, since a name the theme lacks has to lead on to the next candidate, not end
        // the search with an empty icon.
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}
