#pragma once

#include "clips/ClipItem.h"

#include <QString>

#include <functional>
#include <optional>

class ClipboardWriter;
class QAbstractButton;
class QAction;
class QMenu;

// The "清理 URL" entry: puts the links of a clip's text, stripped of their tracking
// parameters, on the clipboard (and into the history) through the clipboard writer. It is shown
// only when cleaning gives something other than the text itself, so a text that is
// nothing but clean links offers nothing. The history list's clip menu, the clip detail
// pane (with the edited text) and the shelf's menus place it; the shelf passes a
// `dismiss` that runs after the write. Main thread only.
struct CleanURLMenu {
    ClipItem item;
    ClipboardWriter *clipboard = nullptr;
    std::function<void()> dismiss;

    // Whether the entry is shown for this clip.
    bool isShown() const;
    // The text the entry would write; none when the clip's text holds no link.
    std::optional<QString> cleanedText() const;
    // Writes the cleaned text with the clip's source label, or posts that no link was
    // found; then runs `dismiss`.
    void run() const;

    // Adds the entry to `menu` when it is shown; gives the action, or null.
    QAction *addTo(QMenu *menu) const;
    // Gives a bar button the entry's face and shows it only when the entry is shown. The
    // button's click is the caller's to connect (to run() of the clip it shows).
    void configure(QAbstractButton *button) const;

    static QString title();
    // "清理后：<cleaned text>".
    static QString toolTip(const QString &cleaned);
};
