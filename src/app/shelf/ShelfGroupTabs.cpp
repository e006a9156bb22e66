/*
 * Keeps a scrolling row of tabs in step with the store's groups and the group filter. A change of
 * groups rebuilds every tab, while a change of filter only moves the selection and the scroll
 * position. A click writes to the filter and nothing else; followFilter() then marks the chosen
 * tab, so a change made elsewhere takes the same path. m_tabs and m_ids run in parallel, with the
 * id at an index belonging to the tab at that index.
 */
#include "shelf/ShelfGroupTabs.h"

#include "appearance/SystemColor.h"
#include "groups/GroupEditorView.h"
#include "groups/GroupIcon.h"
#include "settings/Localization.h"
#include "shelf/ShelfChip.h"
#include "shelf/ShelfToolButton.h"
#include "shelfcards/ShelfFilter.h"
#include "store/ClipboardStore.h"
#include "views/MenuAction.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
ShelfChip::Metrics tabMetrics()
{
    // The values are given by position and depend on the order of the fields in
    // ShelfChip::Metrics.
    return ShelfChip::Metrics{12, QFont::Medium, 10, 4, 15, 5};
}
} // namespace

ShelfGroupTabs::ShelfGroupTabs(ShelfFilter &filter, QWidget *parent)
    : QScrollArea(parent)
    , m_filter(filter)
    , m_store(filter.store())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(24);
    setMinimumWidth(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(Localization::text("按 Tab 切换分组"));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    m_row = new QWidget;
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->setSpacing(6);
    setWidget(m_row);
    // See-through (setWidget() fills the row's background): the toolbar's capsule shows
    // behind the tabs.
    m_row->setAutoFillBackground(false);

    // Animates the scroll bar's value, which still scrolls the row although the bar itself is
    // never shown.
    m_slide = new QPropertyAnimation(horizontalScrollBar(), "value", this);
    m_slide->setDuration(250);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);

    connect(&m_store, &ClipboardStore::groupsChanged, this, &ShelfGroupTabs::rebuild);
    connect(&m_filter, &ShelfFilter::shelfGroupFilterChanged, this, [this] { followFilter(true); });
    rebuild();
}

// The \"全部\" tab is stored under an empty id, so passing nullopt finds it. An id without a tab
// gives null.
ShelfChip *ShelfGroupTabs::tab(const std::optional<QUuid> &groupID) const
{
    const qsizetype index = m_ids.indexOf(groupID);
    return index >= 0 ? m_tabs[index] : nullptr;
}

void ShelfGroupTabs::rebuild()
{
    // Deleted later and not at once, because a rebuild can be set off from within one of these
    // chips' own handlers. Hiding them keeps the old row from showing until then.
    for (ShelfChip *old : std::as_const(m_tabs))
        old->hide(), old->deleteLater();
    m_tabs.clear();
    m_ids.clear();
    if (m_newGroup)
        m_newGroup->hide(), m_newGroup->deleteLater();
    // Deletes the layout's items and not the widgets. It also removes the trailing stretch, which
    // would otherwise pile up with each rebuild.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);

    const auto addTab = [this](const QString &title, const std::optional<ClipGroup> &group) {
        auto *chip = new ShelfChip(title, tabMetrics(), m_row);
        const std::optional<QUuid> id = group ? std::optional<QUuid>(group->id) : std::nullopt;
        if (group) {
            const ClipGroup shown = *group;
            chip->setLeading([shown](QPainter &painter, const QRectF &box, const QColor &) {
                GroupIcon::paint(&painter, box, shown);
            });
            chip->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(chip, &QWidget::customContextMenuRequested, this,
                    [this, chip, shown](const QPoint &position) { showMenu(chip, shown, position); });
        }
        connect(chip, &QAbstractButton::clicked, this, [this, id] { m_filter.setShelfGroupFilter(id); });
        m_layout->addWidget(chip);
        m_tabs.append(chip);
        // Appended together with the tab to keep both lists aligned.
        m_ids.append(id);
    };
    addTab(Localization::text("全部"), std::nullopt);
    for (const ClipGroup &group : m_store.groups())
        addTab(group.name, group);

    m_newGroup = new ShelfToolButton(QStringLiteral("plus"), QSize(29, 22), m_row);
    m_newGroup->setGlyphSide(12);
    m_newGroup->setCornerRadius(11);
    // Captures this button's pointer by value, since m_newGroup points to another button after the
    // next rebuild.
    SystemColor::follow(m_newGroup, [button = m_newGroup] {
        button->setForeground(SystemColor::primary(button->palette()));
        button->setBackground(SystemColor::faded(SystemColor::primary(button->palette()), 0.08));
    });
    m_newGroup->setToolTip(Localization::text("新建分组"));
    m_newGroup->setAccessibleName(Localization::text("新建分组"));
    connect(m_newGroup, &QAbstractButton::clicked, this, &ShelfGroupTabs::newGroupRequested);
    m_layout->addWidget(m_newGroup);
    // Takes up the spare width, so a short row stays packed to the left.
    m_layout->addStretch(1);
    followFilter(false);
}

// Selects the tab matching the filter and brings it towards the middle, sliding only when asked to
// and visible. If the filter names a group without a tab, every tab is unselected and the scroll
// position stays.
void ShelfGroupTabs::followFilter(bool animated)
{
    const std::optional<QUuid> filter = m_filter.shelfGroupFilter();
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setSelected(m_ids[i] == filter);
    ShelfChip *chosen = tab(filter);
    if (!chosen)
        return;
    m_row->adjustSize();
    // The chosen tab in the middle of the row, as far as the row can scroll.
    const int middle = chosen->x() + chosen->sizeHint().width() / 2 - viewport()->width() / 2;
    // A tab at 500, 80 wide, in a viewport of 300 asks for 500 + 40 - 150 = 390; a row of 600 can
    // scroll only to 300, so the target is 300. The inner max keeps the range valid when the row
    // is narrower than the viewport.
    m_target = std::clamp(middle, 0, std::max(0, m_row->sizeHint().width() - viewport()->width()));
    // A slide still running would overwrite the value set directly below.
    m_slide->stop();
    if (animated && isVisible()) {
        m_slide->setStartValue(horizontalScrollBar()->value());
        m_slide->setEndValue(m_target);
        m_slide->start();
    } else {
        horizontalScrollBar()->setValue(m_target);
    }
}

// Editing is passed on as a signal for the owner to handle, while deletion is done here, after a
// confirmed question. The answer's callback holds the store and so does not depend on this widget.
void ShelfGroupTabs::showMenu(ShelfChip *tab, const ClipGroup &group, const QPoint &position)
{
    QMenu menu(this);
    MenuAction{Localization::text("编辑…"), QStringLiteral("pencil"), std::nullopt,
               [this, group] { Q_EMIT editGroupRequested(group); }}
        .addTo(&menu);
    MenuAction{Localization::text("删除分组"), QStringLiteral("trash"), MenuAction::Role::destructive,
               [this, group] {
                   GroupEditorView::askBeforeDeleting(this, group, [store = &m_store, group](bool confirmed) {
                       if (confirmed)
                           store->deleteGroup(group);
                   });
               }}
        .addTo(&menu);
    menu.exec(tab->mapToGlobal(position));
}

void ShelfGroupTabs::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Takes the axis that moved further, vertical on a tie, so an ordinary wheel scrolls sideways.
    // A delta of -120 moves the row 60 to the right.
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - amount / 2);
    event->accept();
}

void ShelfGroupTabs::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so the viewport width and scroll range are current when the
    // target is worked out.
    QScrollArea::resizeEvent(event);
    followFilter(false);
}
