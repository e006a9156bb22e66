#pragma once

#include <QString>

// Sticky notes.
class StickyNotesTarget {
public:
    virtual ~StickyNotesTarget() = default;
    // Opens a new note with the text; `source` names the application it came from. A
    // text of only white space opens nothing and is reported through the store's notice.
    virtual void pin(const QString &text, const QString &source) = 0;
};
