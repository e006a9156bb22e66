#pragma once

#include <QString>

// How a path is written for the user, in every notice, page and dialog that names one:
// under the home folder as "~/…" (the home folder itself as "~"), anywhere else as the
// full absolute path, both cleaned of ".", "..", doubled and trailing slashes. A control
// too narrow for the whole text cuts it in the middle and keeps the full path in its
// tooltip. A path given relative, or already starting with "~", is only cleaned.
//
// Pure functions.
class PathText {
public:
    // With the user's home folder.
    static QString shown(const QString &path);
    static QString shown(const QString &path, const QString &home);
};
