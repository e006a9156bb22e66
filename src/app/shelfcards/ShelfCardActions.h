#pragma once

#include "clips/ClipItem.h"

#include <QUuid>

#include <functional>
#include <optional>

class ClipboardStore;
class ClipboardWriter;
class ShelfFilter;
class QEvent;
class QPoint;
class QWidget;

// What the shelf's card views (the clothesline, the grid and the list) do when a card is
// hovered or clicked, so that they agree: the shelf's hovered clip follows the pointer,
// and a click on a card's body acts as the card-click preference says at that moment.
// Each view names its parts of a card as these actions, and says how it previews a clip
// and how the shelf goes after a copy.
//
// Main thread only.
class ShelfCardActions {
public:
    enum class Action { none, body, favorite, copyTable, copyWord, pin };

    ShelfCardActions(ClipboardStore &store, ClipboardWriter &clipboard, ShelfFilter &filter,
                     std::function<void(const ClipItem &)> preview, std::function<void()> dismiss);

    // Carries out a click on a card of `item` as the user's would.
    void activate(const ClipItem &item, Action action) const;

    // The pointer entered a card of that clip (or none): the shelf's hovered clip follows.
    // False when nothing changed.
    bool setHovered(const std::optional<QUuid> &id);
    const std::optional<QUuid> &hovered() const { return m_hovered; }

    // Shows the tooltip `tipAt` gives for a tooltip event of a view's viewport (hides it
    // when there is none); false for any other event.
    static bool showToolTip(QEvent *event, QWidget *viewport, const std::function<QString(const QPoint &)> &tipAt);

private:
    ClipboardStore &m_store;
    ClipboardWriter &m_clipboard;
    ShelfFilter &m_filter;
    std::function<void(const ClipItem &)> m_preview;
    std::function<void()> m_dismiss;
    std::optional<QUuid> m_hovered;
};
