#pragma once

#include "clips/ClipGroup.h"

#include <QListView>

class HistorySidebarModel;

// The history window's sidebar: one list of filter rows (favourites, recent, the groups,
// the capture types) with their counts, the section titles and the "新建分组" entry. The
// highlighted row is the window's filter: clicking a row or moving to it with the arrow
// keys asks for that filter, and setFilter() highlights the row of a filter set
// elsewhere (none for a group that no longer exists). A group row's context menu offers
// "编辑…" and "删除分组". Main thread only.
class HistorySidebar final : public QListView {
    Q_OBJECT
public:
    explicit HistorySidebar(QWidget *parent = nullptr);

    HistorySidebarModel *sidebarModel() const { return m_model; }
    void setFilter(const QString &tag);
    // The area of the row with that tag, in viewport coordinates (empty when none).
    QRect rowRect(const QString &tag) const;

Q_SIGNALS:
    void filterChosen(const QString &tag);
    void newGroupRequested();
    void editGroupRequested(const ClipGroup &group);
    void deleteGroupRequested(const ClipGroup &group);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rowActivated(const QModelIndex &index);

    HistorySidebarModel *m_model;
    QString m_filter;
    bool m_settingFilter = false;
};
