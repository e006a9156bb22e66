#pragma once

#include "clips/ClipGroup.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class ClipboardStore;
class ShelfFilter;
class ShelfChip;
class ShelfToolButton;
class QHBoxLayout;
class QPropertyAnimation;

// The shelf's group tabs: "全部" and one tab per group in the store's order, then the
// new-group button, in a row that scrolls sideways. A tab sets the store's shelf group
// filter; whenever the filter changes (a tab, the Tab key, the filter popover) the
// chosen tab slides to the middle of the row. A group tab's context menu edits or
// deletes its group.
class ShelfGroupTabs final : public QScrollArea {
    Q_OBJECT
public:
    explicit ShelfGroupTabs(ShelfFilter &filter, QWidget *parent = nullptr);

    // The tab of a group, or "全部" for none.
    ShelfChip *tab(const std::optional<QUuid> &groupID) const;
    QList<ShelfChip *> tabs() const { return m_tabs; }
    ShelfToolButton *newGroupButton() const { return m_newGroup; }
    // Where the row is scrolled to, or going to once the slide ends.
    int targetOffset() const { return m_target; }

Q_SIGNALS:
    // The user asked to edit a group, or to make a new one.
    void editGroupRequested(const ClipGroup &group);
    void newGroupRequested();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void followFilter(bool animated);
    void showMenu(ShelfChip *tab, const ClipGroup &group, const QPoint &position);

    ShelfFilter &m_filter;
    ClipboardStore &m_store;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QList<ShelfChip *> m_tabs;
    QList<std::optional<QUuid>> m_ids;
    ShelfToolButton *m_newGroup = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    int m_target = 0;
};
