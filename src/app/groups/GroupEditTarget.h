#pragma once

#include "clips/ClipGroup.h"

#include <QString>

#include <optional>

// What a window asks the group editor for: to edit one existing group, or to create a
// new one. A window keeps an optional target while the editor is open; its id tells two
// targets apart (the group's upper-case UUID text, or "create").
class GroupEditTarget {
public:
    enum class Kind { edit, create };

    static GroupEditTarget edit(const ClipGroup &group) { return GroupEditTarget(group); }
    static GroupEditTarget create() { return GroupEditTarget(std::nullopt); }

    Kind kind() const { return m_group ? Kind::edit : Kind::create; }
    // The group being edited; none when creating.
    const std::optional<ClipGroup> &group() const { return m_group; }
    QString id() const;

    bool operator==(const GroupEditTarget &other) const = default;

private:
    explicit GroupEditTarget(std::optional<ClipGroup> group) : m_group(std::move(group)) {}

    std::optional<ClipGroup> m_group;
};
