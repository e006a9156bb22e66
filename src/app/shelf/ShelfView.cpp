/*
 * Puts the toolbar above a stack of pages and decides which page shows. One ShelfItemsModel feeds
 * the clothesline strip, the grid and the list; when its rows change, updatePage picks the page
 * for the current mode, or a message if there are no rows. Changes of mode or theme go through
 * followPreferences, which sets the layout and the model's limit before the page is picked again.
 * Wishes from the pages and the toolbar are passed on to the callbacks set by the owner, and group
 * editing runs in a popup that writes to the store.
 */
#include "shelf/ShelfView.h"

#include "clothesline/ClotheslineScenery.h"
#include "groups/GroupEditTarget.h"
#include "groups/GroupEditorView.h"
#include "settings/Localization.h"
#include "shelf/ShelfFilterButton.h"
#include "shelf/ShelfFrame.h"
#include "shelf/ShelfGroupTabs.h"
#include "shelf/ShelfMessageView.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelfcards/ClotheslineStrip.h"
#include "shelfcards/ShelfGridView.h"
#include "shelfcards/ShelfItemsModel.h"
#include "shelfcards/ShelfListView.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "shelfcards/ShelfFilter.h"
#include "store/ClipboardStore.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// The clothesline shows the newest 30; the grid and list every clip.
constexpr int clotheslineLimit = 30;

// The area under the toolbar: in clothesline mode the rope hangs across its top,
// behind the cards.
class ContentArea final : public QWidget {
public:
    ContentArea(AppPreferences &preferences, QWidget *parent)
        : QWidget(parent)
        , m_preferences(preferences)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Tests the mode and not the page, so in clothesline mode the rope also hangs behind the
        // two messages.
        if (m_preferences.shelfMode() != ShelfMode::clothesline)
            return;
        QPainter painter(this);
        m_scenery.paint(painter, size(), m_preferences.clotheslineTheme(), palette());
    }

private:
    AppPreferences &m_preferences;
    ClotheslineScenery m_scenery;
};
} // namespace

ShelfView::ShelfView(ShelfFilter &filter, ClipboardWriter &clipboard, GlobalShortcuts &shortcuts, AppPreferences &preferences,
                     QWidget *parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_store(filter.store())
    , m_shortcuts(shortcuts)
    , m_preferences(preferences)
{
    m_model = new ShelfItemsModel(filter, this);

    auto *root = new QVBoxLayout(this);
    root->setSpacing(0);

    auto *toolbarRow = new QHBoxLayout;
    // Makes the row as high as ShelfFrame::toolbarHeight: 3 above, 44 for the toolbar, the rest
    // below. The 44 has to change together with the toolbar's fixed height.
    toolbarRow->setContentsMargins(0, 3, 0, ShelfFrame::toolbarHeight - 3 - 44);
    m_toolbar = new ShelfToolbar(filter, clipboard, preferences, this);
    m_toolbar->insertFilterButton(new ShelfFilterButton(filter, m_toolbar));
    toolbarRow->addWidget(m_toolbar);
    root->addLayout(toolbarRow);

    m_content = new ContentArea(preferences, this);
    m_pages = new QStackedLayout(m_content);
    m_strip = new ClotheslineStrip(m_store, clipboard, *m_model, m_content);
    m_pages->addWidget(m_strip);
    m_empty = new ShelfMessageView(QStringLiteral("doc.on.clipboard"), Localization::text("先复制，让内容挂起来"), m_content);
    m_pages->addWidget(m_empty);
    m_noMatch = new ShelfMessageView(QStringLiteral("line.3.horizontal.decrease.circle"),
                                     Localization::text("没有符合筛选的内容"), m_content);
    connect(m_noMatch->setButton(Localization::text("清除筛选")), &QPushButton::clicked, this,
            [this] { m_filter.clearShelfFilters(); });
    m_pages->addWidget(m_noMatch);
    root->addWidget(m_content, 1);

    // The view's own callbacks are still empty while the constructor runs, so they are looked up
    // at each call instead of being copied here. The test matters because calling an empty
    // std::function throws.
    m_strip->previewItem = [this](const ClipItem &item) {
        if (previewItem)
            previewItem(item);
    };
    m_strip->dismissAfterAction = [this] {
        if (dismissAfterAction)
            dismissAfterAction();
    };
    m_strip->menuRequested = [this](const ClipItem &item, const QPoint &globalPos) {
        showItemMenu(item, globalPos, ShelfItemMenu::Place::card);
    };
    // The grid and the list show every clip of the same model; their preview is the
    // history window on the clip.
    m_grid = new ShelfGridView(m_store, clipboard, *m_model, m_content);
    m_list = new ShelfListView(m_store, clipboard, *m_model, m_content);
    // The casts give both pointers the common base type, which the braced list needs to be
    // deduced.
    for (ShelfCellView *cells : {static_cast<ShelfCellView *>(m_grid), static_cast<ShelfCellView *>(m_list)}) {
        m_pages->addWidget(cells);
        cells->openHistory = [this](const QUuid &id) {
            if (openHistory)
                openHistory(id);
        };
        cells->dismissAfterAction = [this] {
            if (dismissAfterAction)
                dismissAfterAction();
        };
        cells->menuRequested = [this](const ClipItem &item, const QPoint &globalPos) {
            showItemMenu(item, globalPos, ShelfItemMenu::Place::cell);
        };
    }
    connect(m_toolbar, &ShelfToolbar::openHistoryRequested, this, [this] {
        // No clip is named here, so the window opens without one to select.
        if (openHistory)
            openHistory(std::nullopt);
    });
    connect(m_toolbar, &ShelfToolbar::openSettingsRequested, this, [this] {
        if (openSettings)
            openSettings();
    });
    connect(m_toolbar, &ShelfToolbar::dismissRequested, this, [this] {
        if (dismiss)
            dismiss();
    });

    connect(m_toolbar->groupTabs(), &ShelfGroupTabs::newGroupRequested, this,
            [this] { openGroupEditor(GroupEditTarget::create()); });
    connect(m_toolbar->groupTabs(), &ShelfGroupTabs::editGroupRequested, this,
            [this](const ClipGroup &group) { openGroupEditor(GroupEditTarget::edit(group)); });
    // The page depends on whether the model has rows, and each of these signals can mean a move to
    // or from zero.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ShelfView::updatePage);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ShelfView::updatePage);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ShelfView::updatePage);
    connect(&m_preferences, &AppPreferences::shelfModeChanged, this, &ShelfView::followPreferences);
    connect(&m_preferences, &AppPreferences::clotheslineThemeChanged, this, &ShelfView::followPreferences);
    connect(&m_shortcuts, &GlobalShortcuts::shortcutChanged, this, &ShelfView::updateEmptyText);
    // Needs the model, the strip, both messages and all the pages, so it comes after they are
    // made. It also picks the first page, as the signals above only report later changes.
    followPreferences();
    updateEmptyText();
}

ShelfView::~ShelfView() = default;

void ShelfView::setActive(bool active)
{
    // The model is switched first, because updatePage reads its row count. Whether settings can be
    // opened is asked only here, when the shelf becomes active; without a callback the button
    // stays enabled.
    m_model->setActive(active);
    if (active) {
        m_toolbar->settingsButton()->setEnabled(!settingsAvailable || settingsAvailable());
        updatePage();
    }
}

void ShelfView::openGroupEditor(const GroupEditTarget &target)
{
    // Keeps to one editor at a time. The popup deletes itself on close, and the QPointer then
    // turns null by itself.
    if (m_groupPopup)
        m_groupPopup->close();
    // A popover hanging from the new-group button, also when a tab's menu asked.
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool creating = target.kind() == GroupEditTarget::Kind::create;
    // A copy, captured by value below: the target can be a temporary, as in the constructor's
    // connections, while the editor's actions run later. It is empty for a new group, which leaves
    // onDelete empty too.
    const std::optional<ClipGroup> original = target.group();
    // The editor's closing action may run when the popup is already gone; the guard is null then
    // and nothing happens.
    const QPointer<QWidget> guard(popup);
    GroupEditorView::Action onDelete;
    if (original)
        onDelete = [this, original] { m_store.deleteGroup(*original); };
    auto *editor = new GroupEditorView(
        original,
        [this, creating](const ClipGroup &group) {
            // Saved before it is made the filter, so the store has been given the group by the
            // time the filter names its id.
            m_store.saveGroup(group);
            if (creating)
                m_filter.setShelfGroupFilter(group.id);
        },
        onDelete,
        [guard] {
            if (guard)
                guard->close();
        },
        popup);
    layout->addWidget(editor);
    // The popup needs its final size before it is placed, as its width is used to centre it. With
    // the button's middle at x 500 and a popup 300 wide, the left edge lands at 350, and the top 4
    // below the button.
    popup->adjustSize();
    QWidget *anchor = m_toolbar->groupTabs()->newGroupButton();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    popup->move(below.x() - popup->width() / 2, below.y() + 4);
    m_groupPopup = popup;
    popup->show();
    editor->nameField()->setFocus(Qt::PopupFocusReason);
}

QMenu *ShelfView::showItemMenu(const ClipItem &item, const QPoint &globalPos, ShelfItemMenu::Place place)
{
    // With nothing to fill the menu, none is made and the caller gets null.
    if (!fillItemMenu)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("shelfItemMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillItemMenu(menu, item, place);
    // Returns at once while the menu stays open, so the menu lives on the heap and deletes itself
    // on closing. Callers must not keep the pointer beyond that.
    menu->popup(globalPos);
    return menu;
}

GroupEditorView *ShelfView::groupEditor() const
{
    return m_groupPopup ? m_groupPopup->findChild<GroupEditorView *>() : nullptr;
}

// Asks the strip only while it is the page on show; the grid, the list and the messages give no
// clip.
std::optional<ClipItem> ShelfView::textClipUnderPointer() const
{
    if (m_pages->currentWidget() != m_strip)
        return std::nullopt;
    return m_strip->textClipUnderPointer();
}

// Goes by m_page, which updatePage sets together with the visible widget. The message pages have
// no clips to hover.
void ShelfView::hoverUnderPointer()
{
    switch (m_page) {
    case Page::clothesline:
        m_strip->hoverUnderPointer();
        break;
    case Page::grid:
        m_grid->hoverUnderPointer();
        break;
    case Page::list:
        m_list->hoverUnderPointer();
        break;
    case Page::empty:
    case Page::noMatch:
        break;
    }
}

void ShelfView::followPreferences()
{
    const ShelfMode mode = m_preferences.shelfMode();
    const ClotheslineTheme theme = m_preferences.clotheslineTheme();
    const bool clothesline = mode == ShelfMode::clothesline;
    layout()->setContentsMargins(12, 0, 12, clothesline ? 0 : 12);
    // On the clothesline the area is capped at the theme's height; QWIDGETSIZE_MAX lifts the cap
    // again for the grid and the list.
    m_content->setMaximumHeight(clothesline ? ShelfFrame::clotheslineHeight(theme) : QWIDGETSIZE_MAX);
    m_strip->setTheme(theme);
    m_model->setLimit(clothesline ? std::optional<int>(clotheslineLimit) : std::nullopt);
    const int offset = clothesline ? 29 : 0;
    m_empty->setTopOffset(offset);
    m_noMatch->setTopOffset(offset);
    // Called directly because a change of mode may leave the model's rows as they are, and then no
    // model signal would switch the page.
    updatePage();
    m_content->update();
}

void ShelfView::updatePage()
{
    const ShelfMode mode = m_preferences.shelfMode();
    // No rows means a message whatever the mode: with a filter or a query active it is noMatch,
    // which offers to clear the filters, otherwise empty.
    if (m_model->rowCount() == 0)
        m_page = (m_filter.shelfFilterActive() || m_filter.shelfQueryActive()) ? Page::noMatch : Page::empty;
    else
        m_page = mode == ShelfMode::grid ? Page::grid : mode == ShelfMode::list ? Page::list : Page::clothesline;
    switch (m_page) {
    case Page::clothesline:
        m_pages->setCurrentWidget(m_strip);
        break;
    case Page::grid:
        m_pages->setCurrentWidget(m_grid);
        break;
    case Page::list:
        m_pages->setCurrentWidget(m_list);
        break;
    case Page::empty:
        m_pages->setCurrentWidget(m_empty);
        break;
    case Page::noMatch:
        m_pages->setCurrentWidget(m_noMatch);
        break;
    }
    // The current widget can stay the same while the mode changes, for example on the empty
    // message, and the rope behind it must still appear or go.
    m_content->update();
}

// Runs again whenever a shortcut changes, so the hint shows the convert shortcut now in force.
void ShelfView::updateEmptyText()
{
    m_empty->setDetail(Localization::format("复制 Markdown → %@ → 在 Word 中 Ctrl+V", m_shortcuts.convert().display()));
}
