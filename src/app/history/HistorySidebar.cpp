/*
 * Paints the filter rows and turns clicks and key moves on them into filterChosen or
 * newGroupRequested, and a group's context menu into the edit and delete signals. Choosing a row
 * does not change m_filter: setFilter() does that, so a row goes on asking for its filter until
 * setFilter() is called with its tag. While setFilter() moves the highlight, m_settingFilter keeps
 * that move from being reported back as a choice. A reset of the model runs setFilter() again with
 * the tag kept in m_filter.
 */
#include "history/HistorySidebar.h"

#include "appearance/SymbolIcon.h"
#include "groups/GroupIcon.h"
#include "history/HistoryItemDelegate.h"
#include "history/HistorySidebarModel.h"
#include "settings/Localization.h"
#include "views/MenuAction.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

using Kind = HistorySidebarModel::Kind;

constexpr int rowHeight = 28;
constexpr int headerHeight = 30;
constexpr int insetX = 8;
constexpr int paddingX = 8;
constexpr int iconEdge = 16;
// The 16-pixel symbols get a column of this width too, so that titles start at the same x in group
// rows and in the others.
constexpr int groupIconEdge = 18;
constexpr int gap = 8;

// Paints the sidebar's rows: a symbol (or the group's icon), the title and the count
// in the secondary colour; section titles small and dimmed.
class SidebarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The fixed heights are lower bounds that a large font overrides: text 16 pixels high keeps
    // the 28-pixel row, since 16 + 8 is 24, while text of 26 makes it 34.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto kind = Kind(index.data(HistorySidebarModel::KindRole).toInt());
        const int text = QFontMetrics(option.font).height();
        return {option.rect.width(), qMax(kind == Kind::header ? headerHeight : rowHeight, text + 8)};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const auto kind = Kind(index.data(HistorySidebarModel::KindRole).toInt());
        const QPalette &palette = option.palette;
        const QRect row = option.rect.adjusted(insetX, 1, -insetX, -1);
        const QString title = index.data(Qt::DisplayRole).toString();
        QColor secondary = palette.color(QPalette::PlaceholderText);

        if (kind == Kind::header) {
            QFont font = HistoryItemDelegate::captionFont(option.font);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(secondary);
            painter->drawText(row.adjusted(paddingX, 0, -paddingX, -4), Qt::AlignLeft | Qt::AlignBottom, title);
            // The early return needs its own restore() to match the save() above.
            painter->restore();
            return;
        }

        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette.color(group, QPalette::Highlight));
            painter->drawRoundedRect(row, 6, 6);
        } else if (option.state & QStyle::State_MouseOver && kind != Kind::newGroup) {
            // The text colour at 5% opacity darkens a light list and lightens a dark one, so the
            // hover needs no colour of its own.
            QColor hover = palette.color(QPalette::Text);
            hover.setAlphaF(0.05);
            painter->setPen(Qt::NoPen);
            painter->setBrush(hover);
            painter->drawRoundedRect(row, 6, 6);
        }
        const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (selected)
            secondary = text;

        const QRect content = row.adjusted(paddingX, 0, -paddingX, 0);
        int left = content.left();
        const qreal ratio = painter->device()->devicePixelRatioF();
        if (kind == Kind::group) {
            const ClipGroup group = index.data(HistorySidebarModel::GroupRole).value<ClipGroup>();
            GroupIcon::paint(painter, QRectF(left, content.center().y() - groupIconEdge / 2.0 + 0.5, groupIconEdge,
                                             groupIconEdge),
                             group);
            left += groupIconEdge + gap;
        } else {
            const QColor iconColour = selected ? text : (kind == Kind::newGroup ? secondary : palette.color(QPalette::Highlight));
            const QPixmap glyph = SymbolIcon::tinted(index.data(HistorySidebarModel::SymbolRole).toString(), iconEdge,
                                                     iconColour, ratio);
            // QRect::center() rounds down to a whole pixel and the + 1 makes up for it: for
            // content 26 pixels high from y = 0 the centre is 12, so the icon starts at 12 - 8 + 1
            // = 5 and leaves 5 pixels above and below. Across, it sits 1 pixel into its 18-pixel
            // column.
            const QRect icon(left + (groupIconEdge - iconEdge) / 2, content.center().y() - iconEdge / 2 + 1, iconEdge,
                             iconEdge);
            if (!glyph.isNull())
                painter->drawPixmap(icon, glyph);
            left += groupIconEdge + gap;
        }

        int right = content.right();
        if (kind != Kind::newGroup) {
            const QString count = QString::number(index.data(HistorySidebarModel::CountRole).toInt());
            const int width = QFontMetrics(option.font).horizontalAdvance(count);
            painter->setFont(option.font);
            painter->setPen(secondary);
            // right() is the last pixel inside the rectangle, hence the + 1: with right at 191 and
            // a count 14 wide, the count covers 178 to 191.
            painter->drawText(QRect(right - width + 1, content.top(), width, content.height()),
                              Qt::AlignRight | Qt::AlignVCenter, count);
            right -= width + 4;
        }
        painter->setPen(kind == Kind::newGroup ? secondary : text);
        // Set again because a newGroup row skips the count block above, which sets the font for
        // the others.
        painter->setFont(option.font);
        const QRect titleRect(left, content.top(), right - left, content.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(option.font).elidedText(title, Qt::ElideRight, titleRect.width()));
        painter->restore();
    }
};

} // namespace

HistorySidebar::HistorySidebar(QWidget *parent)
    : QListView(parent)
    , m_model(new HistorySidebarModel(this))
{
    setObjectName(QStringLiteral("historySidebar"));
    setModel(m_model);
    setItemDelegate(new SidebarDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    // Has to come after setModel(), which gives the view a new selection model. currentChanged
    // covers the arrow keys as well as the mouse.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_settingFilter || !current.isValid() || !(m_model->flags(current) & Qt::ItemIsSelectable))
            return;
        const QString tag = current.data(HistorySidebarModel::TagRole).toString();
        if (tag != m_filter)
            Q_EMIT filterChosen(tag);
    });
    // currentChanged stays silent when the clicked row is already current, and its handler passes
    // over rows that cannot be selected; rowActivated() takes up both. If the first filterChosen
    // has already led to setFilter(), the tag equals m_filter and no second signal goes out.
    connect(this, &QAbstractItemView::clicked, this, &HistorySidebar::rowActivated);
    connect(this, &QAbstractItemView::activated, this, &HistorySidebar::rowActivated);
    // New rows (a group added or gone) lose the view's selection: mark the filter again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { setFilter(m_filter); });
}

void HistorySidebar::rowActivated(const QModelIndex &index)
{
    const auto kind = Kind(index.data(HistorySidebarModel::KindRole).toInt());
    if (kind == Kind::newGroup)
        Q_EMIT newGroupRequested();
    else if (kind != Kind::header && index.data(HistorySidebarModel::TagRole).toString() != m_filter)
        Q_EMIT filterChosen(index.data(HistorySidebarModel::TagRole).toString());
}

void HistorySidebar::setFilter(const QString &tag)
{
    // Kept even when no row has this tag, so that a later model reset highlights the row if it has
    // appeared by then.
    m_filter = tag;
    m_settingFilter = true;
    const int row = m_model->rowOf(tag);
    if (row >= 0) {
        const QModelIndex index = m_model->index(row);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearSelection();
        // clearSelection() leaves the current index where it was. Dropping that too means that a
        // later click on the same row counts as a change of the current row.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_settingFilter = false;
}

QRect HistorySidebar::rowRect(const QString &tag) const
{
    const int row = m_model->rowOf(tag);
    return row < 0 ? QRect() : visualRect(m_model->index(row));
}

void HistorySidebar::mousePressEvent(QMouseEvent *event)
{
    // A secondary click on a group opens its menu without making it the filter.
    if (event->button() == Qt::RightButton) {
        // Keeping the press from QListView leaves the current row as it is, so currentChanged does
        // not fire and no filter is asked for.
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void HistorySidebar::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid() || Kind(index.data(HistorySidebarModel::KindRole).toInt()) != Kind::group)
        return;
    // The lambdas hold their own copy of the group, so the signals carry the group the menu was
    // opened for even if the model is reset while exec() waits. The index has no such protection,
    // which is why the position is worked out before exec().
    const ClipGroup group = index.data(HistorySidebarModel::GroupRole).value<ClipGroup>();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("groupMenu"));
    MenuAction{Localization::text("编辑…"), QStringLiteral("pencil"), std::nullopt,
               [this, group] { Q_EMIT editGroupRequested(group); }}
        .addTo(&menu);
    MenuAction{Localization::text("删除分组"), QStringLiteral("trash"), MenuAction::Role::destructive,
               [this, group] { Q_EMIT deleteGroupRequested(group); }}
        .addTo(&menu);
    const QPoint global = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : viewport()->mapToGlobal(visualRect(index).center());
    menu.exec(global);
}
