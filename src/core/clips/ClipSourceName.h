#pragma once

#include <QString>

// A clip keeps its source as it was named when it was saved. The names the program
// gives itself (an AI run, an edit, an unknown application) are saved in the interface
// language of that moment; they are shown in the current one, so that a history kept
// across a change of language reads in one language and filters as one source.
class ClipSourceName {
public:
    // The source as the interface shows it: one of the program's own names in the
    // current language, any other source unchanged.
    static QString shown(const QString &stored);
};
