#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A test that only an end-to-end script can run (the script provides its X display, its
// peer or its secret service, and fails where they are missing) steps aside in the plain
// run with this. It is no skip: the script's own ctest entry runs it.
#define VASTEL_LEAVE_TO(script) GTEST_SKIP() << TestEnvironment::leftToMarker << (script)

// Points HOME and the XDG folders at a fresh temporary folder, so that no test reads
// or writes the real user's files. Every test executable installs one in main().
class TestEnvironment {
public:
    // ctest's SKIP_RETURN_CODE for the test programs and the end-to-end scripts.
    static constexpr int skipCode = 77;
    static constexpr const char *leftToMarker = "left to ";

    static void install();
    // RUN_ALL_TESTS(), but a run that failed nothing and skipped a test (a tool, a peer or
    // a right missing here) ends with `skipCode`, so that ctest shows the program as
    // skipped instead of passed. Tests left to their end-to-end script do not count,
    // unless they were all there was: a program that ran nothing never passes.
    static int runAllTests();
    // The temporary home of this test process.
    static QString home();
    static QString dataHome();   // $XDG_DATA_HOME
    static QString configHome(); // $XDG_CONFIG_HOME
    // Empties the data and config folders between tests that need a first start.
    static void resetFolders();
    // A file under tests/data.
    static QString testData(const QString &relative);
};
