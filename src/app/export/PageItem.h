#pragma once

#include "export/PageParagraph.h"
#include "export/PageTable.h"

#include <memory>

// One thing the pages of an image export hold, in reading order: a paragraph (whose
// units are its lines) or a table (whose units are its rows). Exactly one is set.
struct PageItem {
    std::unique_ptr<PageParagraph> paragraph;
    std::unique_ptr<PageTable> table;
};
