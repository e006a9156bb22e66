/*
 * Pairs each click action with a text name and a Chinese title; title() looks that title up to get
 * the interface language's text.
 */
#pragma once

#include "settings/EnumTitles.h"

// What a click on a shelf card does.
enum class CardClickAction { none, preview, copy, copyAndPreview };

template <>
struct EnumCases<CardClickAction> {
    static constexpr EnumCase<CardClickAction> cases[] = {
        {CardClickAction::none, "none", "没有任何"},
        {CardClickAction::preview, "preview", "打开预览"},
        {CardClickAction::copy, "copy", "复制"},
        {CardClickAction::copyAndPreview, "copyAndPreview", "复制 + 预览"},
    };
};
