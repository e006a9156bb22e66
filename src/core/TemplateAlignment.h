#pragma once

#include "RawEnum.h"

// Alignment of paragraphs and table cells in an export template.
enum class TemplateAlignment { left, center, right, justified };

template <>
struct RawEnumNames<TemplateAlignment> {
    static constexpr std::array names {"left", "center", "right", "justified"};
};
