#pragma once

#include "styles/TemplateTextStyle.h"

#include <functional>

// One text style of the Word template being edited, as the style panels reach it: they
// read it when they are built and change one field at a time through `edit`, so that two
// panels over the same style (the heading table and the paragraph options) never write
// back a stale copy of the other's fields.
struct TemplateTextStyleBinding {
    std::function<TemplateTextStyle()> read;
    std::function<void(const std::function<void(TemplateTextStyle &)> &)> edit;
};
