#include "history/HistoryView.h"

#include "support/BackgroundWork.h"
#include "support/MemoryAdvice.h"
#include "support/TextCut.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "clipmenu/HistoryClipMenu.h"
#include "groups/GroupEditorView.h"
#include "history/ClipDetailView.h"
#include "history/HistoryFilter.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistorySidebar.h"
#include "history/HistorySidebarModel.h"
#include "history/WelcomeView.h"
#include "settings/KeyboardShortcut.h"
#include "settings/Localization.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "views/PreferenceNote.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int sidebarMinimum = 150;
constexpr int sidebarIdeal = 175;
constexpr int sidebarMaximum = 210;
constexpr int listMinimum = 220;
constexpr int listIdeal = 270;
constexpr int listMaximum = 360;

const QColor recordingColour(0x30, 0xb0, 0xc7);
const QColor stoppedColour(0xff, 0x95, 0x00);

// The status line's dot: teal while the clipboard is recorded, orange while not.
class StatusDot final : public QWidget {
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }
    void setColour(const QColor &colour)
    {
        m_colour = colour;
        update();
    }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

QFont captionFont(const QFont &base)
{
    QFont caption = base;
    caption.setPointSizeF(base.pointSizeF() * 0.85);
    return caption;
}

QLabel *secondaryLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(captionFont(label->font()));
    PreferenceNote::useSecondaryColour(label);
    return label;
}

// A notice at the foot of the window: small orange text across the whole width.
void styleAsBanner(QLabel *banner)
{
    banner->setTextFormat(Qt::PlainText);
    banner->setWordWrap(true);
    banner->setContentsMargins(8, 8, 8, 8);
    banner->setAutoFillBackground(true);
    banner->setFont(captionFont(banner->font()));
    SystemColor::tint(banner, QPalette::WindowText,
                      [](const QPalette &palette) { return SystemColor::warningText(palette, QPalette::AlternateBase); });
    SystemColor::tint(banner, QPalette::Window, [](const QPalette &palette) { return palette.color(QPalette::AlternateBase); });
}

} // namespace

HistoryView::HistoryView(ClipboardStore &store, GlobalShortcuts &shortcuts, CommandRouter &router,
                         Workspace &workspace, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_shortcuts(shortcuts)
    , m_router(router)
    , m_filter(HistoryFilter::recent)
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(Localization::text("Vastel · 剪贴板"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("historyToolbar"));
    buildToolbar(toolbar);
    layout->addWidget(toolbar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_sidebar = new HistorySidebar(m_splitter);
    m_sidebar->setMinimumWidth(sidebarMinimum);
    m_sidebar->setMaximumWidth(sidebarMaximum);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(buildListColumn());

    m_detailStack = new QStackedWidget(m_splitter);
    m_welcome = new WelcomeView(m_shortcuts.convert().display(), m_shortcuts.shelf().display(), m_detailStack);
    m_detailStack->addWidget(m_welcome);
    m_detail = new ClipDetailView(store, router, workspace, m_detailStack);
    m_detail->onSaved = [this](const std::optional<QUuid> &saved) {
        m_store.setSelectedID(saved);
        // A filter that does not list the saved clip shows its first clip instead.
        if (saved && m_model->rowOf(*saved) < 0)
            selectFirst();
    };
    m_detailStack->addWidget(m_detail);
    m_hiddenBySearch = new QWidget(m_detailStack);
    m_hiddenBySearch->setObjectName(QStringLiteral("detailHiddenBySearch"));
    m_detailStack->addWidget(m_hiddenBySearch);
    m_splitter->addWidget(m_detailStack);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    m_splitter->setSizes({sidebarIdeal, listIdeal, defaultWidth - sidebarIdeal - listIdeal});
    layout->addWidget(m_splitter, 1);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("persistenceBanner"));
    styleAsBanner(m_banner);
    layout->addWidget(m_banner);

    connect(m_sidebar, &HistorySidebar::filterChosen, this, &HistoryView::setFilter);
    connect(m_sidebar, &HistorySidebar::newGroupRequested, this, [this] { openGroupEditor(GroupEditTarget::create()); });
    connect(m_sidebar, &HistorySidebar::editGroupRequested, this,
            [this](const ClipGroup &group) { openGroupEditor(GroupEditTarget::edit(group)); });
    connect(m_sidebar, &HistorySidebar::deleteGroupRequested, this, [this](const ClipGroup &group) {
        GroupEditorView::askBeforeDeleting(this, group, [this, group](bool confirmed) {
            if (confirmed)
                deleteGroup(group);
        });
    });

    connect(&m_store, &ClipboardStore::itemsChanged, this, &HistoryView::itemsChanged);
    connect(&m_store, &ClipboardStore::groupsChanged, this, &HistoryView::refreshSidebar);
    connect(&m_store, &ClipboardStore::searchChanged, this, [this] {
        if (m_search->text() != m_store.search())
            m_search->setText(m_store.search());
        // The search alone never moves the selection.
        refreshList();
    });
    connect(&m_store, &ClipboardStore::selectedIDChanged, this, &HistoryView::selectionChanged);
    connect(&m_store, &ClipboardStore::persistenceErrorChanged, this, &HistoryView::persistenceErrorChanged);
    connect(&m_store.preferences(), &AppPreferences::recordingChanged, this, &HistoryView::recordingChanged);
    connect(&m_shortcuts, &GlobalShortcuts::shortcutChanged, this, &HistoryView::shortcutChanged);

    m_counts.recount(m_store.items());
    refreshSidebar();
    m_sidebar->setFilter(m_filter);
    refreshList();
    selectionChanged();
    // Its symbol is drawn in the button's text colour, light or dark.
    SystemColor::follow(m_recording, [this] { recordingChanged(); });
    persistenceErrorChanged();
}

HistoryView::~HistoryView() = default;

void HistoryView::buildToolbar(QWidget *bar)
{
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(Localization::text("搜索内容或来源"));
    m_search->setClearButtonEnabled(true);
    // In the placeholder's colour, which follows the appearance: a theme icon stayed dark
    // on a dark field.
    m_search->addAction(SymbolIcon::icon(QStringLiteral("magnifyingglass"), QPalette::PlaceholderText),
                        QLineEdit::LeadingPosition);
    m_search->setText(m_store.search());
    m_search->setMinimumWidth(listIdeal);
    m_search->setMaximumWidth(420);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_store.search())
            m_store.setSearch(text);
    });
    layout->addWidget(m_search, 1);
    layout->addStretch(1);
    m_recording = new QToolButton(bar);
    m_recording->setObjectName(QStringLiteral("recordingButton"));
    m_recording->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_recording->setAutoRaise(true);
    connect(m_recording, &QToolButton::clicked, this, [this] {
        AppPreferences &preferences = m_store.preferences();
        preferences.setRecording(!preferences.recording());
    });
    layout->addWidget(m_recording);
}

QWidget *HistoryView::buildListColumn()
{
    auto *column = new QWidget(m_splitter);
    column->setObjectName(QStringLiteral("listColumn"));
    column->setMinimumWidth(listMinimum);
    column->setMaximumWidth(listMaximum);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_model = new HistoryListModel(m_facts, m_store.heldItems(), this);
    m_list = new HistoryListView(m_model, column);
    layout->addWidget(m_list, 1);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_selectingInList || !current.isValid())
            return;
        const QUuid id = current.data(HistoryListModel::ClipIDRole).toUuid();
        if (m_store.selectedID() != id)
            m_store.setSelectedID(id);
    });
    connect(m_list, &HistoryListView::starClicked, this, [this](const QModelIndex &index) {
        if (const std::optional<ClipItem> clip = m_model->clipAt(index.row()))
            m_store.toggleFavorite(*clip);
    });
    connect(m_list, &HistoryListView::menuRequested, this, &HistoryView::showClipMenu);

    auto *status = new QWidget(column);
    status->setObjectName(QStringLiteral("statusBar"));
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(6);
    m_statusDot = new StatusDot(status);
    row->addWidget(m_statusDot, 0, Qt::AlignVCenter);
    m_statusText = secondaryLabel(status);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    row->addWidget(m_statusText);
    row->addStretch(1);
    m_statusCount = secondaryLabel(status);
    m_statusCount->setObjectName(QStringLiteral("statusCount"));
    row->addWidget(m_statusCount);
    layout->addWidget(status);
    return column;
}

QList<ClipItem> HistoryView::filtered()
{
    const HistorySearch::Found found = m_searchSteps.visible(m_store);
    QList<ClipItem> clips;
    for (int row : HistoryFilter::filteredRows(found.base, found.rows, m_filter, m_facts))
        clips.append(found.base[row]);
    return clips;
}

void HistoryView::setFilter(const QString &filter)
{
    m_filter = filter;
    m_sidebar->setFilter(filter);
    refreshList();
    // A new filter always starts at its first clip, even when the selected one is in it.
    selectFirst();
}

void HistoryView::selectFirst()
{
    m_store.setSelectedID(m_model->idAt(0));
}

namespace {

// More clips than this touched by one change are counted and laid out on the pool: a
// capture or a mark stays on the main thread, a sync pass that brings thousands does not.
constexpr qsizetype largeChange = 500;

bool isLarge(const ClipListChange &change, qsizetype clips)
{
    if (change.everything)
        return clips > largeChange;
    return change.inserted.size() + change.removed.size() + change.changed.size() > largeChange;
}

} // namespace

void HistoryView::itemsChanged()
{
    ++m_itemsGeneration;
    // Forgotten in batches: each capture drops the oldest clip, and collecting every id
    // at each one would cost a pass over the whole history per capture.
    const QList<ClipItem> items = m_store.items();
    if (m_facts.size() > items.size() + items.size() / 8 + 64)
        m_facts.keepOnly(items);
    m_searchSteps.forget();
    const ClipboardStore::ItemsChange &change = m_store.itemsChange();
    const std::optional<QUuid> selected = m_store.selectedID();
    if (isLarge(change, items.size()) || m_countsPending || m_rowsPending) {
        m_selectionTouched = m_selectionTouched || !selected || change.touches(*selected);
        if (m_countsPending)
            m_uncounted.follow(change);
        else
            m_uncounted = change;
        m_countsPending = true;
        m_rowsPending = true;
        rebuildOnPool();
        return;
    }
    m_counts.apply(items, change);
    refreshSidebar();
    // Only the clips the change touched move in the list, and what the user reads stays
    // where it is.
    const HistoryListView::ScrollAnchor anchor = m_list->scrollAnchor();
    refreshList(&change);
    m_list->restoreScroll(anchor);
    if (selected && m_model->rowOf(*selected) < 0)
        selectFirst();
    else if (!selected || change.touches(*selected))
        showSelected(false); // the selected clip's marks may have changed
}

void HistoryView::rebuildOnPool()
{
    if (m_rebuildWaiting)
        return;
    m_rebuildWaiting = true;
    m_store.afterReplacedFreed(this, [this] {
        m_rebuildWaiting = false;
        startRebuild();
    });
}

void HistoryView::startRebuild()
{
    struct Rebuilt {
        std::optional<HistoryCounts> counts;
        std::optional<HistorySearch> search;
        QList<HistoryListModel::Row> rows;
    };
    using Result = std::shared_ptr<Rebuilt>;
    // The store's clips are shared with the work only while it reads them: it lets go
    // before its result comes back, so that the store changes them in place afterwards.
    auto clips = std::make_shared<QList<ClipItem>>(m_store.items());
    const bool rows = m_rowsPending;
    const QString search = m_store.search();
    const QString filter = m_filter;
    // The counts as they stand follow what changed there (a copy: the main thread keeps
    // showing these meanwhile), so that a pass that brings thousands neither counts the
    // history again nor grows the main thread's table clip by clip.
    const ClipListChange uncounted = m_uncounted;
    const HistoryCounts counts = m_counts;
    const quint64 itemsGeneration = m_itemsGeneration;
    const quint64 rowsGeneration = m_rowsGeneration;
    inBackground<Result>(
        this,
        [clips, rows, search, filter, uncounted, counts] {
            const QList<ClipItem> items = std::exchange(*clips, {});
            auto rebuilt = std::make_shared<Rebuilt>();
            rebuilt->counts = counts;
            rebuilt->counts->apply(items, uncounted);
            if (rows) {
                HistorySearch steps;
                ClipFacts facts;
                const HistorySearch::Found found = steps.visible(items, search);
                const QList<int> shown = HistoryFilter::filteredRows(found.base, found.rows, filter, facts);
                rebuilt->rows.reserve(shown.size());
                for (int row : shown)
                    rebuilt->rows.append(HistoryListModel::Row{items[row].id, row});
                rebuilt->search = std::move(steps);
            }
            return rebuilt;
        },
        [this, itemsGeneration, rowsGeneration](const Result &rebuilt) {
            // A later change started work of its own.
            if (!rebuilt || itemsGeneration != m_itemsGeneration)
                return;
            releaseOnPool(std::exchange(m_counts, std::move(*rebuilt->counts)));
            m_uncounted = ClipListChange();
            m_countsPending = false;
            refreshSidebar();
            // Another search or filter meanwhile read the rows anew already.
            if (!m_rowsPending || !rebuilt->search || rowsGeneration != m_rowsGeneration)
                return;
            ++m_rowsGeneration;
            m_rowsPending = false;
            m_searchSteps = std::move(*rebuilt->search);
            const HistoryListView::ScrollAnchor anchor = m_list->scrollAnchor();
            {
                const QScopedValueRollback<bool> guard(m_selectingInList, true);
                m_model->adoptRows(std::move(rebuilt->rows));
            }
            rowsShown(false);
            m_list->restoreScroll(anchor);
            const std::optional<QUuid> selected = m_store.selectedID();
            if (selected && m_model->rowOf(*selected) < 0)
                selectFirst();
            else if (std::exchange(m_selectionTouched, false) || !selected)
                showSelected(false);
        });
}

void HistoryView::refreshSidebar()
{
    m_sidebar->sidebarModel()->update(m_store.groups(), m_counts.counts());
    showCount();
}

void HistoryView::showCount()
{
    // What the list shows while a search narrows it; the sidebar keeps the whole counts.
    if (!m_store.search().trimmed().isEmpty())
        m_statusCount->setText(Localization::format("找到 %@ 条", qint64(m_model->rowCount())));
    else
        m_statusCount->setText(Localization::format("%@ 条", qint64(m_store.items().size())));
}

void HistoryView::refreshList(const ClipListChange *change)
{
    ++m_rowsGeneration;
    m_rowsPending = false;
    const HistorySearch::Found found = m_searchSteps.visible(m_store);
    {
        // Rows removed around the current one move the view's current row; the
        // selection is the store's, and is shown again below.
        const QScopedValueRollback<bool> guard(m_selectingInList, true);
        m_model->setRows(HistoryFilter::filteredRows(found.base, found.rows, m_filter, m_facts), change);
    }
    rowsShown(change == nullptr);
}

void HistoryView::rowsShown(bool reveal)
{
    // A search of megabytes (a whole document pasted) is named by its start.
    constexpr qsizetype namedCharacters = 40;
    const QString search = m_store.search().trimmed();
    const QString named = TextCut::prefix(search, namedCharacters);
    m_list->setEmptyText(search.isEmpty() || m_model->rowCount() > 0 ? QString()
                                          : Localization::format("没有找到“%@”", named.size() < search.size()
                                                                     ? TextCut::ellipsized(named)
                                                                     : named));
    showCount();
    showSelectionInList(reveal);
    showDetailColumn();
}

void HistoryView::showSelectionInList(bool reveal)
{
    const std::optional<QUuid> selected = m_store.selectedID();
    const int row = selected ? m_model->rowOf(*selected) : -1;
    QItemSelectionModel *selection = m_list->selectionModel();
    m_selectingInList = true;
    if (row >= 0) {
        const QModelIndex index = m_model->index(row);
        if (selection->currentIndex() != index || !selection->isSelected(index))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (reveal)
            m_list->scrollTo(index);
    } else {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_selectingInList = false;
}

void HistoryView::selectionChanged()
{
    showSelected(true);
}

void HistoryView::showSelected(bool reveal)
{
    showSelectionInList(reveal);
    if (const std::optional<ClipItem> clip = m_store.selected())
        m_detail->showClip(*clip);
    showDetailColumn();
}

void HistoryView::showDetailColumn()
{
    const std::optional<QUuid> selected = m_store.selectedID();
    if (!selected) {
        m_detailStack->setCurrentWidget(m_welcome);
        return;
    }
    // A clip the search hides stays selected, and its view keeps what it holds (edits
    // in its source included), but the column does not show a clip the list no longer
    // lists beside an empty list or other clips.
    const bool hidden = m_model->rowOf(*selected) < 0 && !m_store.search().trimmed().isEmpty();
    m_detailStack->setCurrentWidget(hidden ? m_hiddenBySearch : static_cast<QWidget *>(m_detail));
}

bool HistoryView::showsDetail() const
{
    return m_detailStack->currentWidget() == m_detail;
}

bool HistoryView::detailHiddenBySearch() const
{
    return m_detailStack->currentWidget() == m_hiddenBySearch;
}

void HistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_store.selectedID())
        selectFirst();
}

void HistoryView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Looked at once the closing is over; a minimised window stays as it is.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            releaseWhileClosed();
    });
}

void HistoryView::releaseWhileClosed()
{
    m_facts = ClipFacts();
    // The X window and its picture, a few megabytes for a window of this size: made
    // again with the window's geometry when it shows.
    destroy();
    MemoryAdvice::releaseFreeMemory();
}

void HistoryView::recordingChanged()
{
    const bool on = m_store.preferences().recording();
    m_recording->setText(Localization::text(on ? "停止监控" : "启动监控"));
    // In the text colour: some themes draw the media symbols pale enough to vanish on a
    // light window.
    const QString symbol = on ? QStringLiteral("pause.circle") : QStringLiteral("play.circle");
    const QPixmap tinted = SymbolIcon::tinted(symbol, m_recording->iconSize().width(),
                                              m_recording->palette().color(QPalette::ButtonText),
                                              m_recording->devicePixelRatioF());
    m_recording->setIcon(tinted.isNull() ? SymbolIcon::icon(symbol) : QIcon(tinted));
    m_recording->setToolTip(Localization::text(on ? "停止剪贴板监控" : "启动剪贴板监控"));
    static_cast<StatusDot *>(m_statusDot)->setColour(on ? recordingColour : stoppedColour);
    m_statusText->setText(Localization::text(on ? "剪贴板监控中" : "剪贴板监控已停止"));
}

void HistoryView::persistenceErrorChanged()
{
    const std::optional<QString> error = m_store.persistenceError();
    m_banner->setText(error.value_or(QString()));
    m_banner->setVisible(error.has_value());
}

void HistoryView::addBanner(QLabel *banner)
{
    styleAsBanner(banner);
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(column->indexOf(m_banner), banner);
}

void HistoryView::shortcutChanged()
{
    m_welcome->setShortcut(m_shortcuts.convert().display());
    m_welcome->setShelfShortcut(m_shortcuts.shelf().display());
}

void HistoryView::openGroupEditor(const GroupEditTarget &target)
{
    // Another target replaces the open sheet.
    if (m_sheet) {
        QPointer<QDialog> old = m_sheet;
        m_groupEditor.reset();
        old->reject();
    }
    m_groupEditor = target;
    GroupEditorView::Action onDelete;
    if (const std::optional<ClipGroup> &group = target.group())
        onDelete = [this, group = *group] { deleteGroup(group); };
    QPointer<HistoryView> self(this);
    const QString id = target.id();
    m_sheet = GroupEditorView::openSheet(
        this, target, [this](const ClipGroup &group) { m_store.saveGroup(group); }, std::move(onDelete),
        [self, id] {
            if (self && self->m_groupEditor && self->m_groupEditor->id() == id)
                self->m_groupEditor.reset();
        });
}

void HistoryView::deleteGroup(const ClipGroup &group)
{
    if (m_filter == HistoryFilter::groupTag(group.id))
        setFilter(HistoryFilter::recent);
    m_store.deleteGroup(group);
}

void HistoryView::showClipMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    const std::optional<ClipItem> clip = m_model->clipAt(index.row());
    if (!clip)
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("clipMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    HistoryClipMenu::populate(menu, *clip, m_store, m_router);
    menu->popup(globalPosition);
}
