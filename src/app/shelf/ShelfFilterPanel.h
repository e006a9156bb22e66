#pragma once

#include "clips/ClipGroup.h"
#include "groups/GroupEditTarget.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ClipboardStore;
class ShelfFilter;
class ShelfChip;
class QVBoxLayout;

// The shelf filter popover's content: chips that narrow the shelf to one group, one
// capture type and one source application, and the way to create, edit and delete
// groups. It only reads and sets the store's three shelf filters (the store does the
// filtering); no chip closes the popover, and every change shows at once. In place of
// the filters it can show the group editor, until that closes. Main thread only.
class ShelfFilterPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 400;

    // `iconOf` gives a source application's icon (null for none).
    ShelfFilterPanel(ShelfFilter &filter, std::function<QIcon(const QString &)> iconOf, QWidget *parent = nullptr);

    // The chips of one row, in order, "全部" first; for tests and accessibility.
    QList<ShelfChip *> groupChips() const;
    QList<ShelfChip *> typeChips() const;
    QList<ShelfChip *> sourceChips() const;
    QWidget *newGroupButton() const { return m_newGroup; }

    // Replaces the filters with the group editor; they come back when it closes.
    void editGroup(const GroupEditTarget &target);
    bool isEditing() const { return m_editing.has_value(); }

    // The chip every row is built from: a capsule with an optional leading group disc,
    // application icon or symbol, filled with the accent colour while selected.
    static ShelfChip *chip(const QString &title, const QString &symbol, const QIcon &icon,
                           const std::optional<ClipGroup> &group, bool selected, std::function<void()> action,
                           QWidget *parent);

Q_SIGNALS:
    // The content's size changed (filters, editor), so the popover can follow.
    void contentChanged();

private:
    void rebuild();
    QWidget *buildFilters();
    QList<ShelfChip *> chipsOf(const QString &row) const;

    ShelfFilter &m_filter;
    ClipboardStore &m_store;
    std::function<QIcon(const QString &)> m_iconOf;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_newGroup;
    std::optional<GroupEditTarget> m_editing;
    bool m_rebuildQueued = false;
};
