#pragma once

#include "settings/EnumTitles.h"

// The modifier key held while dragging a shelf card to drag it as formatted text or as
// a table. The settings pages label the cases themselves.
enum class DragModifier { none, option, shift };

template <>
struct EnumCases<DragModifier> {
    static constexpr EnumCase<DragModifier> cases[] = {
        {DragModifier::none, "none"},
        {DragModifier::option, "option"},
        {DragModifier::shift, "shift"},
    };
};
