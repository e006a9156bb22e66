#pragma once

class ClipItem;

// The word splitter window.
class WordSplitterTarget {
public:
    virtual ~WordSplitterTarget() = default;
    // Opens the splitter on the clipboard's text, or reports that there is none.
    virtual void showCurrent() = 0;
    // Opens the splitter on a clip's text, or reports why not (not a text clip, only
    // white space). Each call opens a window of its own.
    virtual void show(const ClipItem &item) = 0;
};
