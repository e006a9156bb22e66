#pragma once

#include <QString>

class QObject;

// Modules the program loads on demand (src/plugins): looked for only beside the program,
// in bin/../lib/vastel where the build and the installation put them, never on a search
// path. Helper programs of the tests live deeper in the build tree; a program inside the
// build tree trusts that tree's modules (never ones elsewhere).
class PluginModule {
public:
    // Where the module of that file name ("libvastel_webpreview.so") is looked for.
    static QString path(const QString &fileName);
    // Loads it once and keeps it for the rest of the run (what it made may live until the
    // end); its instance, or null with the reason in `error`.
    static QObject *load(const QString &fileName, QString *error = nullptr);
};
