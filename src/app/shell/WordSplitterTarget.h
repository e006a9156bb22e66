#pragma once

#include "clips/ClipItem.h"

// The word splitter window.
class WordSplitterTarget {
public:
    virtual ~WordSplitterTarget() = default;
    // Opens the splitter on the clipboard's text, or reports that there is none.
    virtual void showCurrent() = 0;
    // Opens the splitter on a clip's text (the history window's and the shelf's menus),
    // or reports that the clip has no text to split.
    virtual void show(const ClipItem &item) = 0;
};
