/*
 * Checks the arguments handed to a relaunched program, how that program reads the wanted settings
 * page from them, and how a start succeeds or fails. The first test only handles strings; the
 * second creates files in the test home and starts a real program.
 */
#include "shell/ProgramRelaunch.h"
#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(ProgramRelaunchTest, TheNewProgramIsToldToTakeOverAndWhichPageToOpen)
{
    EXPECT_EQ(ProgramRelaunch::arguments(QStringLiteral("general")),
              (QStringList{QStringLiteral("--relaunch"), QStringLiteral("--show-settings=general")}));
    // The page may follow an equals sign or come as the next argument. The option without a page
    // still counts as asked, with an empty page.
    const struct Case {
        QStringList commandLine;
        bool asked;
        const char *page;
    } cases[] = {
        {{QStringLiteral("vastel")}, false, ""},
        {{QStringLiteral("vastel"), QStringLiteral("--relaunch"), QStringLiteral("--show-settings=general")}, true,
         "general"},
        {{QStringLiteral("vastel"), QStringLiteral("--show-settings"), QStringLiteral("about")}, true, "about"},
        {{QStringLiteral("vastel"), QStringLiteral("--show-settings")}, true, ""},
        // The program's own name is no argument.
        {{QStringLiteral("--show-settings=ai")}, false, ""},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of what is expected, so the check fails if the function leaves it
        // unwritten.
        bool asked = !c.asked;
        EXPECT_EQ(ProgramRelaunch::requestedSettingsPage(c.commandLine, &asked), QString::fromUtf8(c.page))
            << c.commandLine.join(u' ').toStdString();
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(ProgramRelaunchTest, AProgramThatCannotStartIsSaidInOurWords)
{
    QString error;
    EXPECT_FALSE(ProgramRelaunch::start(QStringLiteral("/no/such/vastel"), {}, &error));
    EXPECT_EQ(error, QStringLiteral("找不到程序 /no/such/vastel。"));

    const QString notExecutable = TestEnvironment::home() + QStringLiteral("/vastel");
    QFile file(notExecutable);
    // A file created this way has no execute permission, so it exists and yet cannot be started.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    error.clear();
    EXPECT_FALSE(ProgramRelaunch::start(notExecutable, {}, &error));
    EXPECT_EQ(error, QStringLiteral("程序 ~/vastel 无法执行。")); // named as paths are shown

    // A program that exists starts, detached, with its arguments as they are (no shell).
    const QString marker = TestEnvironment::home() + QStringLiteral("/started $(touch pwned)");
    EXPECT_TRUE(ProgramRelaunch::start(QStringLiteral("/usr/bin/touch"), {marker}, &error));
    // The detached program runs on its own time, so its file is looked for every 20 ms for up to
    // five seconds.
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QStringLiteral("/pwned")));
}

} // namespace
