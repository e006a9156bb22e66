// Skipped tests show as skipped in ctest, so that a machine without a peer (LibreOffice,
// a tmpfs, a secret service) cannot go green without running them.

#include "TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(SkipReporting, AProgramThatSkipsATestEndsAsSkippedUnlessOneFailed)
{
    struct Case { const char *asked; const char *filter; int exitCode; };
    const Case cases[] = {
        {"", "*", 0},        // a test left to its script is no skip
        {"skip", "*", TestEnvironment::skipCode},
        {"skip,fail", "*", 1}, // a failure is never hidden behind a skip
        {"fail", "*", 1},
        // a program whose every test was left to its script ran nothing: never a pass
        {"", "SkipProbe.LeavesItselfToAScript", TestEnvironment::skipCode},
        {"", "SkipProbe.Passes:SkipProbe.LeavesItselfToAScript", 0},
        // nor is one that ran no test at all (a filter that matches nothing)
        {"", "NoSuchSuite.*", TestEnvironment::skipCode},
    };
    for (const Case &c : cases) {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VASTEL_SKIP_PROBE"), QString::fromLatin1(c.asked));
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(VASTEL_SKIP_PROBE), {QStringLiteral("--gtest_filter=") + QLatin1String(c.filter)});
        ASSERT_TRUE(probe.waitForFinished(60000)) << c.asked << " " << c.filter;
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << c.asked << " " << c.filter;
        EXPECT_EQ(probe.exitCode(), c.exitCode) << c.asked << " " << c.filter << "\n"
                                                << probe.readAllStandardOutput().toStdString();
    }
}

// A test that steps aside for an end-to-end script is run by one: its program is named in
// a script under tests/e2e, else it would never run at all.
TEST(SkipReporting, TestsLeftToAScriptAreRunByOne)
{
    const QString tests = QStringLiteral(VASTEL_SOURCE_DIR "/tests");
    QString scripts;
    QDirIterator e2e(tests + QStringLiteral("/e2e"), {QStringLiteral("*.sh"), QStringLiteral("*.py")}, QDir::Files);
    while (e2e.hasNext()) {
        QFile script(e2e.next());
        EXPECT_TRUE(script.open(QIODevice::ReadOnly));
        scripts += QString::fromUtf8(script.readAll());
    }
    static const QRegularExpression leaves(QStringLiteral(R"(VASTEL_REQUIRE_X11\(\)|VASTEL_LEAVE_TO\(|REQUIRE_SECRET_SERVICE\()"));
    int found = 0;
    for (const char *area : {"core", "platform", "app", "plugins"}) {
        QDirIterator sources(tests + u'/' + QLatin1String(area), {QStringLiteral("*Test.cpp")}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (sources.hasNext()) {
            QFile source(sources.next());
            EXPECT_TRUE(source.open(QIODevice::ReadOnly));
            const QString program = QLatin1String(area) + u'_' + sources.fileInfo().completeBaseName();
            if (program == QLatin1String("core_SkipReportingTest") || !leaves.match(QString::fromUtf8(source.readAll())).hasMatch())
                continue;
            ++found;
            EXPECT_TRUE(scripts.contains(program)) << program.toStdString() << " leaves tests to a script that does not run it";
        }
    }
    EXPECT_GE(found, 10);
}
