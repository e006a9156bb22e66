#pragma once

// The word splitter window.
class WordSplitterTarget {
public:
    virtual ~WordSplitterTarget() = default;
    // Opens the splitter on the clipboard's text, or reports that there is none.
    virtual void showCurrent() = 0;
};
