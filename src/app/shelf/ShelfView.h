#pragma once

#include "clips/ClipItem.h"
#include "settings/ClotheslineTheme.h"
#include "settings/ShelfMode.h"
#include "shelf/ShelfItemMenu.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppPreferences;
class GroupEditTarget;
class GroupEditorView;
class ClipboardStore;
class ClipboardWriter;
class ShelfFilter;
class ClotheslineStrip;
class ShelfGridView;
class ShelfListView;
class GlobalShortcuts;
class QMenu;
class QStackedLayout;
class ShelfItemsModel;
class ShelfMessageView;
class ShelfToolbar;

// The shelf's content: the toolbar above a content area that shows the shelf's clips on
// the clothesline (in a grid or a list by the shelf-mode preference), or a message when
// there is nothing to show. It owns no clip data: everything comes from the store, the
// preferences and the shortcut registrar, and every wish about the panel itself (hide
// it, open a window or the text preview) leaves through the callbacks the controller
// sets.
//
// Main thread only.
class ShelfView final : public QWidget {
    Q_OBJECT
public:
    enum class Page { clothesline, grid, list, empty, noMatch };

    // The filter and the clipboard writer must outlive the view.
    ShelfView(ShelfFilter &filter, ClipboardWriter &clipboard, GlobalShortcuts &shortcuts, AppPreferences &preferences,
              QWidget *parent = nullptr);
    ~ShelfView() override;

    // Opens the history window (with that clip selected); hides the shelf unless pinned.
    std::function<void(const std::optional<QUuid> &clipID)> openHistory;
    std::function<void()> openSettings;
    // Opens the text preview of a text clip beside the shelf.
    std::function<void(const ClipItem &item)> previewItem;
    // Hides the shelf, also a pinned one.
    std::function<void()> dismiss;
    // Hides the shelf unless it is pinned: after a card's action.
    std::function<void()> dismissAfterAction;
    // Whether the settings window can be opened now (its button is disabled otherwise).
    std::function<bool()> settingsAvailable;
    // Fills a clip's context menu (the controller knows the router).
    std::function<void(QMenu *menu, const ClipItem &item, ShelfItemMenu::Place place)> fillItemMenu;

    // Opens the context menu of a clip at a global position; gives the menu, which
    // deletes itself when it closes.
    QMenu *showItemMenu(const ClipItem &item, const QPoint &globalPos, ShelfItemMenu::Place place);

    // While the shelf is on screen the view follows the store; hidden, it rests.
    void setActive(bool active);

    Page page() const { return m_page; }
    ShelfToolbar *toolbar() const { return m_toolbar; }
    ClotheslineStrip *strip() const { return m_strip; }
    ShelfGridView *grid() const { return m_grid; }
    ShelfListView *list() const { return m_list; }
    ShelfItemsModel *model() const { return m_model; }
    ShelfMessageView *emptyMessage() const { return m_empty; }
    ShelfMessageView *noMatchMessage() const { return m_noMatch; }
    // Opens the group editor below the new-group button: a new group becomes the shelf's
    // group filter; editing keeps the filter. One editor at a time.
    void openGroupEditor(const GroupEditTarget &target);
    // The open editor, or null.
    GroupEditorView *groupEditor() const;

    // The text clip whose card is under the pointer (for the Space key).
    std::optional<ClipItem> textClipUnderPointer() const;
    // The card, grid card or row under the pointer becomes the hovered clip, as if the
    // pointer had just moved there (the shelf was shown under a pointer that rests).
    void hoverUnderPointer();

private:
    void followPreferences();
    void updatePage();
    void updateEmptyText();

    ShelfFilter &m_filter;
    ClipboardStore &m_store;
    GlobalShortcuts &m_shortcuts;
    AppPreferences &m_preferences;
    ShelfItemsModel *m_model = nullptr;
    ShelfToolbar *m_toolbar = nullptr;
    QWidget *m_content = nullptr;
    QStackedLayout *m_pages = nullptr;
    ClotheslineStrip *m_strip = nullptr;
    ShelfGridView *m_grid = nullptr;
    ShelfListView *m_list = nullptr;
    ShelfMessageView *m_empty = nullptr;
    ShelfMessageView *m_noMatch = nullptr;
    Page m_page = Page::empty;
    QPointer<QWidget> m_groupPopup;
};
