#pragma once

#include "tables/RecognizedTable.h"

#include <QString>

// A terminal's prompt is never a row of the output printed under it. Output aligned by
// spaces (`docker ps`, `kubectl get pods`, `df -h`) is laid out by its text, and the
// command line above it, or the next prompt below, can fall into its columns by chance:
// where the first or the last row of such a table reads as a shell's or a database
// client's prompt, it is taken out and kept as the line above or below the table.
//
// Pure functions on what was read; thread-safe.
struct PromptLines {
    // Whether `line` starts with a prompt: "li@host:~/src$ make", "root@db:/# ls",
    // "[li@host ~]$ ls", "$ ls", "PS C:\Users\li> dir", "mysql> SELECT", "shop=> SELECT".
    static bool isPrompt(const QString &line);
    // The lines taken out of `table`: its first row's text (above it) and its last row's
    // (below it), each its cells' texts from left to right, empty where the row stays.
    // Only rows of single cells are taken, and a table keeps two rows.
    struct Taken {
        QString above;
        QString below;
    };
    static Taken takeOut(RecognizedTable &table);
};
