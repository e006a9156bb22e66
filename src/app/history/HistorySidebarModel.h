#pragma once

#include "clips/ClipGroup.h"
#include "history/HistoryFilter.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// The rows of the history window's sidebar: "收藏夹" and "最近的"; the section "分组"
// with one row per group and the "新建分组" entry; the section "类别" with all seven
// capture types. Each filter row carries its filter text as its tag and the number of
// clips it stands for, always counted over the whole history. Main thread only.
class HistorySidebarModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { category, header, group, newGroup };
    enum Role {
        TagRole = Qt::UserRole + 1, // the filter text of a filter row
        KindRole,                   // Kind as int
        SymbolRole,
        CountRole,
        GroupRole, // the ClipGroup of a group row
    };

    struct Row {
        Kind kind = Kind::category;
        QString tag;
        QString title;
        QString symbol;
        std::optional<ClipGroup> group;
        int count = 0;
    };

    explicit HistorySidebarModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Rebuilds the rows from the groups and the counts. When the rows stay the same
    // apart from names and numbers, they are redrawn in place.
    void update(const QList<ClipGroup> &groups, const HistoryFilter::Counts &counts);
    const QList<Row> &rows() const { return m_rows; }
    // The row of a filter; -1 when no row has that tag (a group that is gone).
    int rowOf(const QString &tag) const;

private:
    QList<Row> m_rows;
};
