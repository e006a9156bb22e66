#pragma once

#include <QString>

// What a tooltip shows of a text the user brought (a prompt, a clip's title, a cleaned
// link): its first 500 characters, with "…" where it goes on. Qt lays a tooltip's text out
// whole each time it shows, and hovering a prompt of 2 MB held the program for 18 s.
class ToolTipText {
public:
    static constexpr qsizetype maximumCharacters = 500;

    static QString of(const QString &text);
};
