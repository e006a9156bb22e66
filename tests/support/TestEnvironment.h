#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Points HOME and the XDG folders at a fresh temporary folder, so that no test reads
// or writes the real user's files. Every test executable installs one in main().
class TestEnvironment {
public:
    static void install();
    // The temporary home of this test process.
    static QString home();
    static QString dataHome();   // $XDG_DATA_HOME
    static QString configHome(); // $XDG_CONFIG_HOME
    // Empties the data and config folders between tests that need a first start.
    static void resetFolders();
    // A file under tests/data.
    static QString testData(const QString &relative);
};
