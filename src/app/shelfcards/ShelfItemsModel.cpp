/*
 * Keeps a flat list of clips in step with what the filter returns, editing rows where it can and
 * resetting the model otherwise. Signals from the store and the filter only start a zero-interval
 * timer while the model is active; its timeout runs refresh(), which fetches the list and compares
 * it with the held rows. m_filtersChanged carries the choice of a reset from the signal to the
 * next refresh, even across a time of inactivity.
 */
#include "shelfcards/ShelfItemsModel.h"

#include "shelfcards/ShelfFilter.h"
#include "store/ClipboardStore.h"
#include "views/ClipRowChanges.h"

#include <utility>

ShelfItemsModel::ShelfItemsModel(ShelfFilter &filter, QObject *parent)
    : QAbstractListModel(parent)
    , m_filter(filter)
    , m_store(filter.store())
{
    // Several properties change together (clearing the filters sets five): read once.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &ShelfItemsModel::refresh);
    connect(&m_store, &ClipboardStore::itemsChanged, this, &ShelfItemsModel::scheduleRefresh);
    // Another filter shows another list: read anew rather than moved card by card.
    const auto filtersChanged = [this] {
        m_filtersChanged = true;
        scheduleRefresh();
    };
    // The comparison in refresh() looks at a clip's group id alone, so changes to the groups
    // themselves go through the reset.
    connect(&m_store, &ClipboardStore::groupsChanged, this, filtersChanged);
    for (auto signal : {&ShelfFilter::shelfTypeFilterChanged, &ShelfFilter::shelfSourceFilterChanged,
                        &ShelfFilter::shelfGroupFilterChanged, &ShelfFilter::shelfQueryChanged})
        connect(&m_filter, signal, this, filtersChanged);
}

void ShelfItemsModel::setLimit(std::optional<int> limit)
{
    if (m_limit == limit)
        return;
    // While inactive the limit is only kept; the read in setActive(true) applies it.
    m_limit = limit;
    if (m_active)
        refresh();
}

void ShelfItemsModel::setActive(bool active)
{
    m_active = active;
    if (active)
        refresh();
    else
        m_refresh.stop();
}

void ShelfItemsModel::scheduleRefresh()
{
    if (m_active && !m_refresh.isActive())
        m_refresh.start();
}

void ShelfItemsModel::refresh()
{
    // A direct call also does the work of a pending one, so the timer must not fire for it again.
    m_refresh.stop();
    const QList<ClipItem> items = m_filter.shelfItems(m_limit.value_or(-1));
    // A change of the clips moves only the cards it touched; the views keep their
    // scroll position and the card under the pointer.
    const bool filtersChanged = std::exchange(m_filtersChanged, false);
    // After a filter change apply is not called and the rows stay untouched; that case and a false
    // from apply both end in the reset below.
    const bool applied = !filtersChanged && ClipRowChanges::apply(
        [this](qsizetype row) -> const QUuid & { return m_items[row].item.id; }, [this] { return m_items.size(); },
        [this](qsizetype row, qsizetype count) {
            // Qt takes the last row as inclusive and wants this call before the list changes: two
            // rows from 3 are 3 to 4.
            beginRemoveRows(QModelIndex(), int(row), int(row + count - 1));
            m_items.remove(row, count);
            endRemoveRows();
        },
        [this, &items](qsizetype row, qsizetype from, qsizetype count) {
            beginInsertRows(QModelIndex(), int(row), int(row + count - 1));
            for (qsizetype k = 0; k < count; ++k)
                m_items.insert(row + k, Entry{items[from + k], std::nullopt});
            endInsertRows();
        },
        [this, &items](qsizetype row, qsizetype from) {
            // Marks (favourite, pin, group) change under the same id.
            Entry &entry = m_items[row];
            const ClipItem &clip = items[from];
            // When these four are equal the entry stays, its worked-out kind with it, and no
            // dataChanged goes out.
            if (entry.item.pinned != clip.pinned || entry.item.favorite() != clip.favorite()
                || entry.item.groupID() != clip.groupID() || entry.item.createdAt != clip.createdAt) {
                entry = Entry{clip, std::nullopt};
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
            }
        },
        items.size(), [&items](qsizetype j) -> const QUuid & { return items[j].id; }, nullptr);
    if (applied)
        return;
    beginResetModel();
    m_items.clear();
    m_items.reserve(items.size());
    for (const ClipItem &item : items)
        m_items.append(Entry{item, std::nullopt});
    endResetModel();
}

int ShelfItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

const ClipTypeStyle::Kind &ShelfItemsModel::kind(int row) const
{
    // The row is not checked here. The returned reference points into m_items, so it holds only
    // until the rows next change.
    const Entry &entry = m_items[row];
    if (!entry.kind)
        entry.kind = ClipTypeStyle::of(entry.item);
    return *entry.kind;
}

QVariant ShelfItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ClipItem &item = m_items[index.row()].item;
    switch (role) {
    case Qt::DisplayRole:
        return item.title();
    case Qt::AccessibleTextRole:
        // The type, a full-width colon and the title, as one label.
        return QString(ClipTypeStyle::label(kind(index.row())) + QChar(0xFF1A) + item.title());
    case clipRole:
        return QVariant::fromValue(item);
    case idRole:
        return item.id;
    default:
        return {};
    }
}

std::optional<int> ShelfItemsModel::row(const QUuid &id) const
{
    // A linear search; a clip that is filtered out or beyond the limit gives nullopt.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].item.id == id)
            return i;
    }
    return std::nullopt;
}
