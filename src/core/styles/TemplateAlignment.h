#pragma once

#include "settings/EnumTitles.h"

// Alignment of paragraphs and table cells in an export template.
enum class TemplateAlignment { left, center, right, justified };

template <>
struct EnumCases<TemplateAlignment> {
    static constexpr EnumCase<TemplateAlignment> cases[] = {
        {TemplateAlignment::left, "left"},
        {TemplateAlignment::center, "center"},
        {TemplateAlignment::right, "right"},
        {TemplateAlignment::justified, "justified"},
    };
};
