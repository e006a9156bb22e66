/*
 * Gives a test program its own home and XDG folders in a temporary directory, and turns its Google
 * Test results into an exit code that tells a skipped run from a passed one. The folder getters
 * and resetFolders() read the directory that install() creates, so install() has to run first.
 * runAllTests() runs the tests, then walks their results to choose the code.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
std::unique_ptr<QTemporaryDir> &root()
{
    // Created on first use and kept until the program exits, when QTemporaryDir removes the
    // folder.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void TestEnvironment::install()
{
    // A second call keeps the first directory, so paths already handed out stay valid.
    if (root())
        return;
    root() = std::make_unique<QTemporaryDir>();
    const QString base = root()->path();
    QDir().mkpath(base + QStringLiteral("/home"));
    QDir().mkpath(base + QStringLiteral("/data"));
    QDir().mkpath(base + QStringLiteral("/config"));
    QDir().mkpath(base + QStringLiteral("/cache"));
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    // In test mode QStandardPaths would use its own test locations and ignore the XDG variables
    // set above.
    QStandardPaths::setTestModeEnabled(false);
}

QString TestEnvironment::home() { return root()->path() + QStringLiteral("/home"); }
QString TestEnvironment::dataHome() { return root()->path() + QStringLiteral("/data"); }
QString TestEnvironment::configHome() { return root()->path() + QStringLiteral("/config"); }

void TestEnvironment::resetFolders()
{
    // Only data and config are emptied; home and cache keep their files.
    for (const QString &path : {dataHome(), configHome()}) {
        QDir(path).removeRecursively();
        QDir().mkpath(path);
    }
}

QString TestEnvironment::testData(const QString &relative)
{
    return QStringLiteral(VASTEL_TEST_DATA_DIR "/") + relative;
}

int TestEnvironment::runAllTests()
{
    const int result = RUN_ALL_TESTS();
    // A failure keeps its own code, whatever was skipped. Listing runs no test, so without this
    // exit it would count as skipped below.
    if (result != 0 || ::testing::GTEST_FLAG(list_tests))
        return result;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    std::string skipped;
    int count = 0;
    int ran = 0;
    int leftToScripts = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(t);
            const ::testing::TestResult &outcome = *info.result();
            // Tests that are filtered out or disabled enter none of the counts.
            if (!info.should_run())
                continue;
            if (!outcome.Skipped()) {
                ++ran;
                continue;
            }
            std::string why;
            bool leftToScript = false;
            for (int p = 0; p < outcome.total_part_count(); ++p) {
                const ::testing::TestPartResult &part = outcome.GetTestPartResult(p);
                if (!part.skipped())
                    continue;
                why = part.message();
                // One marked part is enough, while `why` keeps the last skip message.
                leftToScript = leftToScript || why.find(leftToMarker) != std::string::npos;
            }
            if (leftToScript) {
                ++leftToScripts;
                continue;
            }
            ++count;
            skipped += std::string("  ") + suite.name() + "." + info.name() + ": " + why + "\n";
        }
    }
    if (count == 0 && ran == 0 && leftToScripts > 0) {
        std::printf("every test here is left to its end-to-end script: nothing ran, so this program counts as skipped\n");
        std::fflush(stdout);
        return skipCode;
    }
    if (count == 0 && ran == 0) {
        std::printf("no test ran (none matched, or none is linked in), so this program counts as skipped\n");
        std::fflush(stdout);
        return skipCode;
    }
    // Tests left to scripts don't spoil a pass: 3 run and 1 left give 0, but 3 run and 1 otherwise
    // skipped give skipCode.
    if (count == 0)
        return 0;
    std::printf("%d test(s) skipped here, so this program counts as skipped:\n%s", count, skipped.c_str());
    std::fflush(stdout);
    return skipCode;
}
