#pragma once

#include <QString>

// Sticky notes.
class StickyNotesTarget {
public:
    virtual ~StickyNotesTarget() = default;
    // Opens a new note with the text; `source` names the application it came from.
    virtual void pin(const QString &text, const QString &source) = 0;
};
