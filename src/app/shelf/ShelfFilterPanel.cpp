/*
 * Shows one page at a time: the three chip rows, or the group editor while m_editing holds a
 * target. A chip's click only writes to the filter; the signals of the filter and the store then
 * queue a rebuild, which replaces the whole page and works out the selection again. No chip is
 * updated in place, so what is on screen comes from the filter and store as they were at the last
 * rebuild. Closing the editor clears m_editing and rebuilds, which brings the rows back.
 */
#include "shelf/ShelfFilterPanel.h"

#include "appearance/ClipTypeStyle.h"
#include "appearance/SystemColor.h"
#include "clips/CaptureType.h"
#include "groups/GroupEditorView.h"
#include "groups/GroupIcon.h"
#include "settings/Localization.h"
#include "shelf/ShelfChip.h"
#include "shelf/ShelfToolButton.h"
#include "shelfcards/ShelfGlyphs.h"
#include "shelfcards/ShelfFilter.h"
#include "store/ClipboardStore.h"
#include "views/Divider.h"
#include "views/FlowLayout.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Property that tags each row's holder in buildFilters(); chipsOf() finds a row by it, so the
// names used in both places must match.
const char *rowProperty = "shelfFilterRow";

// Only a chip that stands for a group gets the 18 pixel leading box. The \"全部\" chip in the group
// row is built without a group and so takes 16.
ShelfChip::Metrics chipMetrics(bool group)
{
    ShelfChip::Metrics metrics;
    metrics.fontPixels = 13;
    metrics.weight = QFont::Medium;
    metrics.horizontalPadding = 12;
    metrics.verticalPadding = 7;
    metrics.leadingSide = group ? 18 : 16;
    metrics.spacing = 6;
    return metrics;
}

QLabel *header(const char *text, QWidget *parent)
{
    auto *label = new QLabel(Localization::text(text), parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    SystemColor::tint(label, QPalette::WindowText, &SystemColor::secondary);
    return label;
}

} // namespace

// Keeps references to the filter and its store, so both must outlive the panel. The first page is
// built before the constructor returns, which gives the owner a real size to place.
ShelfFilterPanel::ShelfFilterPanel(ShelfFilter &filter, std::function<QIcon(const QString &)> iconOf,
                                   QWidget *parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_store(filter.store())
    , m_iconOf(std::move(iconOf))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    // Several of these arrive together (deleting the filtered group clears the filter);
    // one rebuild after them is enough, and it never deletes the chip being clicked
    // while its click is still running.
    const auto later = [this] {
        // While the editor is open a change is dropped, since a rebuild would replace the editor
        // and lose what was typed. Nothing is missed: closing the editor rebuilds from the current
        // state.
        if (m_rebuildQueued || m_editing)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before rebuilding, so a change signalled from then on can queue another
            // pass.
            m_rebuildQueued = false;
            rebuild();
        });
    };
    connect(&m_store, &ClipboardStore::groupsChanged, this, later);
    connect(&m_store, &ClipboardStore::itemsChanged, this, later);
    connect(&filter, &ShelfFilter::shelfGroupFilterChanged, this, later);
    connect(&filter, &ShelfFilter::shelfTypeFilterChanged, this, later);
    connect(&filter, &ShelfFilter::shelfSourceFilterChanged, this, later);
    rebuild();
}

// Picks at most one leading mark, in the order group, icon, symbol. A source without an icon
// passes an empty symbol too and so shows its title alone. An empty action is allowed and makes
// the click do nothing here.
ShelfChip *ShelfFilterPanel::chip(const QString &title, const QString &symbol, const QIcon &icon,
                                  const std::optional<ClipGroup> &group, bool selected, std::function<void()> action,
                                  QWidget *parent)
{
    auto *chip = new ShelfChip(title, chipMetrics(group.has_value()), parent);
    if (group) {
        // Copied because the painter callback outlives the reference passed in.
        const ClipGroup shown = *group;
        chip->setLeading([shown](QPainter &painter, const QRectF &box, const QColor &) {
            GroupIcon::paint(&painter, box, shown);
        });
    } else if (!icon.isNull()) {
        chip->setLeading([icon](QPainter &painter, const QRectF &box, const QColor &) {
            // The source rectangle counts device pixels: a 16 by 16 box at ratio 2 reads 32 by 32
            // pixels of the pixmap and draws them into 16 by 16 logical units.
            const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            painter.drawPixmap(box, icon.pixmap(box.size().toSize(), ratio),
                               QRectF(QPointF(0, 0), box.size() * ratio));
        });
    } else if (!symbol.isEmpty()) {
        chip->setLeading([symbol](QPainter &painter, const QRectF &box, const QColor &colour) {
            // The glyph is inset by 2 on each side, so a 16 pixel box leaves 12 for it.
            ShelfGlyphs::draw(painter, symbol, box.adjusted(2, 2, -2, -2), colour);
        });
    }
    SystemColor::follow(chip, [chip] { chip->setSelectionColour(chip->palette().color(QPalette::Highlight)); });
    chip->setSelected(selected);
    QObject::connect(chip, &QAbstractButton::clicked, chip, [action = std::move(action)] {
        if (action)
            action();
    });
    return chip;
}

// Reads the filter and the store once and returns a finished page, which rebuild() puts into the
// layout. The fixed width of 400 less two margins of 16 leaves 368 for the chips, and the flow
// layouts wrap within that.
QWidget *ShelfFilterPanel::buildFilters()
{
    auto *page = new QWidget(this);
    page->setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    const auto row = [page, column](const char *name) {
        auto *holder = new QWidget(page);
        holder->setProperty(rowProperty, QString::fromLatin1(name));
        auto *flow = new FlowLayout(8, holder);
        column->addWidget(holder);
        return std::pair{holder, flow};
    };
    const auto add = [](FlowLayout *flow, QWidget *holder, ShelfChip *chip) {
        chip->setParent(holder);
        flow->addWidget(chip);
    };

    column->addWidget(header("分组", page));
    auto [groups, groupFlow] = row("group");
    // An empty optional means no filter. It selects \"全部\" and equals no group's id, so the two
    // kinds of chip are never selected together; the type and source rows work the same way.
    const std::optional<QUuid> groupFilter = m_filter.shelfGroupFilter();
    add(groupFlow, groups,
        chip(Localization::text("全部"), {}, {}, std::nullopt, !groupFilter, [this] { m_filter.setShelfGroupFilter(std::nullopt); },
             groups));
    for (const ClipGroup &group : m_store.groups()) {
        const QUuid id = group.id;
        ShelfChip *groupChip = chip(group.name, {}, {}, group, groupFilter == id,
                                    [this, id] { m_filter.setShelfGroupFilter(id); }, groups);
        groupChip->setContextMenuPolicy(Qt::CustomContextMenu);
        // The group is captured by value, so the menu's actions keep their own copy whatever
        // happens to the store's list.
        connect(groupChip, &QWidget::customContextMenuRequested, groupChip, [this, groupChip, group](const QPoint &at) {
            QMenu menu(groupChip);
            menu.addAction(Localization::text("编辑…"), this, [this, group] { editGroup(GroupEditTarget::edit(group)); });
            menu.addAction(Localization::text("删除分组"), this, [this, group] {
                // Over the shelf: the popover closes when the question comes up.
                QWidget *popover = window();
                QWidget *host = popover->parentWidget() ? popover->parentWidget()->window() : popover;
                // Captures the store and not the panel, because the panel goes away with the
                // popover before the answer arrives.
                GroupEditorView::askBeforeDeleting(host, group, [store = &m_store, group](bool confirmed) {
                    if (confirmed)
                        store->deleteGroup(group);
                });
            });
            menu.exec(groupChip->mapToGlobal(at));
        });
        add(groupFlow, groups, groupChip);
    }
    auto *plus = new ShelfToolButton(QStringLiteral("plus"), QSize(36, 28), groups);
    plus->setGlyphSide(12);
    plus->setCornerRadius(14);
    SystemColor::follow(plus, [plus] {
        plus->setBackground(SystemColor::faded(SystemColor::primary(plus->palette()), 0.08));
        plus->setForeground(SystemColor::primary(plus->palette()));
    });
    plus->setToolTip(Localization::text("新建分组"));
    plus->setAccessibleName(Localization::text("新建分组"));
    connect(plus, &QAbstractButton::clicked, this, [this] { editGroup(GroupEditTarget::create()); });
    groupFlow->addWidget(plus);
    // A QPointer, so newGroupButton() gives null once this page has been deleted and the editor
    // stands in its place.
    m_newGroup = plus;

    column->addWidget(Divider::faint(0.12, page));
    column->addWidget(header("类型筛选", page));
    auto [types, typeFlow] = row("type");
    const std::optional<CaptureType> typeFilter = m_filter.shelfTypeFilter();
    add(typeFlow, types,
        chip(Localization::text("全部"), {}, {}, std::nullopt, !typeFilter, [this] { m_filter.setShelfTypeFilter(std::nullopt); },
             types));
    for (const CaptureType type : m_filter.availableTypes()) {
        add(typeFlow, types,
            chip(type.title(), ClipTypeStyle::symbol(type), {}, std::nullopt, typeFilter == type,
                 [this, type] { m_filter.setShelfTypeFilter(type); }, types));
    }

    column->addWidget(Divider::faint(0.12, page));
    column->addWidget(header("来源应用筛选", page));
    auto [sources, sourceFlow] = row("source");
    const std::optional<QString> sourceFilter = m_filter.shelfSourceFilter();
    add(sourceFlow, sources,
        chip(Localization::text("全部"), {}, {}, std::nullopt, !sourceFilter,
             [this] { m_filter.setShelfSourceFilter(std::nullopt); }, sources));
    for (const QString &source : m_filter.availableSources()) {
        // Calling an empty std::function throws, so a panel made without a lookup falls back to a
        // null icon.
        const QIcon icon = m_iconOf ? m_iconOf(source) : QIcon();
        add(sourceFlow, sources,
            chip(source, {}, icon, std::nullopt, sourceFilter == source,
                 [this, source] { m_filter.setShelfSourceFilter(source); }, sources));
    }
    return page;
}

// Swaps the page for a new one, chosen by m_editing. The old page is hidden at once but deleted
// later, because this can run inside a click on that very page, as when the plus button calls
// editGroup().
void ShelfFilterPanel::rebuild()
{
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    if (m_editing) {
        const std::optional<ClipGroup> original = m_editing->group();
        GroupEditorView::Action onDelete;
        // A new group has no original, so onDelete stays empty and the editor receives no delete
        // action.
        if (original)
            onDelete = [this, original] { m_store.deleteGroup(*original); };
        // The close callback and its timer may outlast the panel, so they hold a guarded pointer
        // and test it each time.
        const QPointer<ShelfFilterPanel> self(this);
        m_page = new GroupEditorView(
            original, [this](const ClipGroup &group) { m_store.saveGroup(group); }, onDelete,
            [self] {
                if (!self)
                    return;
                // The editor is still inside its own call: leave it be until that returns.
                QTimer::singleShot(0, self, [self] {
                    if (!self)
                        return;
                    // Must come before rebuild(), which would otherwise build the editor again.
                    self->m_editing.reset();
                    self->rebuild();
                });
            },
            this);
    } else {
        m_page = buildFilters();
    }
    m_layout->addWidget(m_page);
    m_page->show();
    // The size is settled before the signal, since the popover measures itself in answer to it.
    adjustSize();
    Q_EMIT contentChanged();
}

// The target is set first because rebuild() chooses the page by it, and the focus comes last
// because the name field exists only after the rebuild.
void ShelfFilterPanel::editGroup(const GroupEditTarget &target)
{
    m_editing = target;
    rebuild();
    if (auto *editor = qobject_cast<GroupEditorView *>(m_page.data()))
        editor->nameField()->setFocus(Qt::PopupFocusReason);
}

// Gives an empty list while the editor is shown or when no holder carries the name. It walks the
// layout's items to keep the order on screen, and the cast leaves out the plus button, which
// shares the group row.
QList<ShelfChip *> ShelfFilterPanel::chipsOf(const QString &row) const
{
    if (!m_page || m_editing)
        return {};
    for (QWidget *holder : m_page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (holder->property(rowProperty).toString() != row)
            continue;
        QList<ShelfChip *> chips;
        QLayout *layout = holder->layout();
        for (int i = 0; layout && i < layout->count(); ++i) {
            if (auto *chip = qobject_cast<ShelfChip *>(layout->itemAt(i)->widget()))
                chips.append(chip);
        }
        return chips;
    }
    return {};
}

QList<ShelfChip *> ShelfFilterPanel::groupChips() const
{
    return chipsOf(QStringLiteral("group"));
}

QList<ShelfChip *> ShelfFilterPanel::typeChips() const
{
    return chipsOf(QStringLiteral("type"));
}

QList<ShelfChip *> ShelfFilterPanel::sourceChips() const
{
    return chipsOf(QStringLiteral("source"));
}
