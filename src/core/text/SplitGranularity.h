#pragma once

#include "support/EnumCases.h"

// The unit the word splitter cuts a text into. The names shown in the picker belong
// to the splitter window.
enum class SplitGranularity { word, character, sentence };

template <>
struct EnumCases<SplitGranularity> {
    static constexpr EnumCase<SplitGranularity> cases[] = {
        {SplitGranularity::word, "word"},
        {SplitGranularity::character, "character"},
        {SplitGranularity::sentence, "sentence"},
    };
};
