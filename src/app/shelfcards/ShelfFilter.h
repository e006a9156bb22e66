#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class ClipboardStore;

// What the shelf shows of the history: its search, its group, type and source filters and
// the clip under the pointer, and the list they leave of the store's clips (pinned first,
// each part newest first). Kept in memory for the life of the shelf, never saved. It
// sits with the shelf's cards, which read the list and the pointer, so that the shelf's
// windows and its cards share one. The store must outlive it.
//
// Main thread only. Each setter emits its signal, also when the value stays.
class ShelfFilter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<CaptureType> shelfTypeFilter READ shelfTypeFilter WRITE setShelfTypeFilter NOTIFY shelfTypeFilterChanged)
    Q_PROPERTY(std::optional<QString> shelfSourceFilter READ shelfSourceFilter WRITE setShelfSourceFilter NOTIFY shelfSourceFilterChanged)
    Q_PROPERTY(std::optional<QUuid> shelfGroupFilter READ shelfGroupFilter WRITE setShelfGroupFilter NOTIFY shelfGroupFilterChanged)
    Q_PROPERTY(QString shelfQuery READ shelfQuery WRITE setShelfQuery NOTIFY shelfQueryChanged)
    Q_PROPERTY(bool shelfSearchActive READ shelfSearchActive WRITE setShelfSearchActive NOTIFY shelfSearchActiveChanged)

public:
    // Clears the group filter when its group is deleted.
    explicit ShelfFilter(ClipboardStore &store, QObject *parent = nullptr);

    ClipboardStore &store() const { return m_store; }

    std::optional<CaptureType> shelfTypeFilter() const { return m_shelfTypeFilter; }
    void setShelfTypeFilter(const std::optional<CaptureType> &value);
    std::optional<QString> shelfSourceFilter() const { return m_shelfSourceFilter; }
    void setShelfSourceFilter(const std::optional<QString> &value);
    std::optional<QUuid> shelfGroupFilter() const { return m_shelfGroupFilter; }
    void setShelfGroupFilter(const std::optional<QUuid> &value);
    QString shelfQuery() const { return m_shelfQuery; }
    void setShelfQuery(const QString &value);
    bool shelfSearchActive() const { return m_shelfSearchActive; }
    void setShelfSearchActive(bool value);

    // The clip under the pointer on the shelf, for keyboard commands (not published).
    std::optional<QUuid> shelfHoveredID() const { return m_shelfHoveredID; }
    void setShelfHoveredID(const std::optional<QUuid> &value) { m_shelfHoveredID = value; }

    // Computed afresh on every call.
    QList<ClipItem> shelfItems() const { return shelfItems(-1); }
    // Only the first `limit` of the list (the shelf shows 30, the copy keys count 10): the
    // rest is never copied. A negative limit gives them all.
    QList<ClipItem> shelfItems(qsizetype limit) const;
    bool shelfFilterActive() const;
    bool shelfQueryActive() const;
    void clearShelfFilters();
    void cycleShelfGroup(bool backwards);
    QList<CaptureType> availableTypes() const;
    QStringList availableSources() const;

Q_SIGNALS:
    void shelfTypeFilterChanged();
    void shelfSourceFilterChanged();
    void shelfGroupFilterChanged();
    void shelfQueryChanged();
    void shelfSearchActiveChanged();

private:
    ClipboardStore &m_store;
    std::optional<CaptureType> m_shelfTypeFilter;
    std::optional<QString> m_shelfSourceFilter;
    std::optional<QUuid> m_shelfGroupFilter;
    QString m_shelfQuery;
    bool m_shelfSearchActive = false;
    std::optional<QUuid> m_shelfHoveredID;
};
