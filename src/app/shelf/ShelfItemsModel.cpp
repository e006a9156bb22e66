/*
 * Presents the store's filtered shelf clips as a flat list model, working from a private snapshot.
 * Store signals only arm a zero-interval timer, and refresh() then replaces the whole snapshot
 * inside a model reset. While the model is inactive it ignores store changes, and setActive(true)
 * reads everything afresh. Type styles are worked out on first request and kept beside each clip
 * until the next refresh.
 */
#include "shelf/ShelfItemsModel.h"

#include "store/ClipboardStore.h"

ShelfItemsModel::ShelfItemsModel(ClipboardStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    // Several properties change together (clearing the filters sets five): read once.
    m_refresh.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, after the code that set the
    // properties has finished, so five changes in a row cost one read.
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &ShelfItemsModel::refresh);
    for (auto signal : {&ClipboardStore::itemsChanged, &ClipboardStore::groupsChanged,
                        &ClipboardStore::shelfTypeFilterChanged, &ClipboardStore::shelfSourceFilterChanged,
                        &ClipboardStore::shelfGroupFilterChanged, &ClipboardStore::shelfQueryChanged})
        connect(&m_store, signal, this, &ShelfItemsModel::scheduleRefresh);
}

void ShelfItemsModel::setLimit(std::optional<int> limit)
{
    if (m_limit == limit)
        return;
    // The new limit is stored even while inactive, and the next activation applies it.
    m_limit = limit;
    if (m_active)
        refresh();
}

void ShelfItemsModel::setActive(bool active)
{
    m_active = active;
    // Activating reads at once, since changes made in the meantime were not recorded. Deactivating
    // also cancels a read already waiting.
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
    // A direct call makes a waiting timed read redundant, so it is dropped.
    m_refresh.stop();
    QList<ClipItem> items = m_store.shelfItems(m_limit.value_or(-1));
    beginResetModel();
    m_items.clear();
    m_items.reserve(items.size());
    for (ClipItem &item : items)
        m_items.append(Entry{std::move(item), std::nullopt});
    endResetModel();
}

int ShelfItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

// The row must be valid, as it is not checked here. The returned reference points into the
// snapshot and must not be kept across a refresh.
const ClipTypeStyle::Kind &ShelfItemsModel::kind(int row) const
{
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
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].item.id == id)
            return i;
    }
    return std::nullopt;
}
