/*
 * Carries out clicks, hover changes and tooltips for the shelf's card views. A view turns the part
 * that was hit into an Action, and activate passes it to the store, the clipboard writer or the
 * view's own callbacks. The hovered clip is held twice: m_hovered is what this object last
 * reported, while the filter's value can be changed from elsewhere, so setHovered compares the two
 * before it writes.
 */
#include "shelfcards/ShelfCardActions.h"

#include "store/AppPreferences.h"
#include "shelfcards/ShelfFilter.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

// Both callbacks are called unchecked, and an empty std::function throws when called, so each
// needs a target.
ShelfCardActions::ShelfCardActions(ClipboardStore &store, ClipboardWriter &clipboard, ShelfFilter &filter,
                                   std::function<void(const ClipItem &)> preview, std::function<void()> dismiss)
    : m_store(store)
    , m_clipboard(clipboard)
    , m_filter(filter)
    , m_preview(std::move(preview))
    , m_dismiss(std::move(dismiss))
{
}

void ShelfCardActions::activate(const ClipItem &item, Action action) const
{
    switch (action) {
    case Action::favorite:
        m_store.toggleFavorite(item);
        break;
    case Action::copyTable:
        m_clipboard.writeTableOf(item);
        m_dismiss();
        break;
    case Action::copyWord:
        m_clipboard.convert(item);
        m_dismiss();
        break;
    case Action::pin:
        m_store.togglePin(item);
        break;
    case Action::body:
        // The preference is read at the moment of the click.
        switch (m_store.preferences().cardClickAction()) {
        case CardClickAction::none:
            break;
        case CardClickAction::preview:
            m_preview(item);
            break;
        case CardClickAction::copy:
            m_clipboard.copy(item);
            m_dismiss();
            break;
        // The shelf is not dismissed here, unlike after the plain copy.
        case CardClickAction::copyAndPreview:
            m_clipboard.copy(item);
            m_preview(item);
            break;
        }
        break;
    case Action::none:
        break;
    }
}

bool ShelfCardActions::setHovered(const std::optional<QUuid> &id)
{
    // The same card again still counts when the shelf forgot it (the shelf was hidden).
    if (m_hovered == id && (!id || m_filter.shelfHoveredID() == id))
        return false;
    // Leaving clears the shelf's hovered clip only while it still names this card: the
    // pointer may already have entered another one.
    if (m_hovered && m_filter.shelfHoveredID() == m_hovered)
        m_filter.setShelfHoveredID(std::nullopt);
    // Moving from A to B clears A in the filter, then sets B. If the filter already names C when
    // the pointer leaves A, C stays.
    m_hovered = id;
    if (id)
        m_filter.setShelfHoveredID(id);
    return true;
}

bool ShelfCardActions::showToolTip(QEvent *event, QWidget *viewport, const std::function<QString(const QPoint &)> &tipAt)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = tipAt(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport);
    // An empty tip also counts as handled, so the caller passes no tooltip event on.
    return true;
}
