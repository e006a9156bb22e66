#pragma once

#include "appearance/ClipTypeStyle.h"
#include "clips/ClipItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QTimer>

#include <optional>

class ClipboardStore;
class ShelfFilter;

// The clips the shelf shows: the store's shelf list (filters and search applied, pinned
// clips first, then newest first), at most `limit` of them. It follows every change of
// the store that changes the list, once per turn of the event loop, and only while it
// is active (the shelf is on screen): a change of the clips as the cards that came and
// went (rows inserted and removed), a change of the filters by reading the list anew.
// Row numbers are shelf positions, the same the Ctrl+digit keys count.
//
// Main thread only.
class ShelfItemsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { clipRole = Qt::UserRole + 1, idRole };

    explicit ShelfItemsModel(ShelfFilter &filter, QObject *parent = nullptr);

    // Shows at most this many clips (the clothesline hangs 30); none shows them all.
    void setLimit(std::optional<int> limit);
    // While inactive the store's changes are not followed; activating reads the list.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Reads the store's list now.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const ClipItem &clip(int row) const { return m_items[row].item; }
    // The clip's type marks, worked out on first use.
    const ClipTypeStyle::Kind &kind(int row) const;
    std::optional<int> row(const QUuid &id) const;
    // The filter the list comes from; the cards note the clip under the pointer there.
    ShelfFilter &filter() const { return m_filter; }

private:
    void scheduleRefresh();

    struct Entry {
        ClipItem item;
        mutable std::optional<ClipTypeStyle::Kind> kind;
    };
    ShelfFilter &m_filter;
    ClipboardStore &m_store;
    QList<Entry> m_items;
    std::optional<int> m_limit;
    bool m_active = false;
    // A filter changed since the list was last read.
    bool m_filtersChanged = false;
    QTimer m_refresh;
};
