/*
 * Composes the command line of a successor process, launches it detached, and reads such a command
 * line back in the process that receives it. arguments() joins option and page into one word, so
 * page "ai" becomes "--show-settings=ai", one of the two forms requestedSettingsPage()
 * understands.
 */
#include "shell/ProgramRelaunch.h"

#include "settings/Localization.h"
#include "support/PathText.h"

#include <QFileInfo>
#include <QProcess>

QStringList ProgramRelaunch::arguments(const QString &page)
{
    return {relaunchArgument, showSettingsArgument + QLatin1Char('=') + page};
}

bool ProgramRelaunch::start(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A detached process outlives this one, so it gets the null device instead of inheriting this
    // one's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error) {
        const QFileInfo file(program);
        *error = !file.exists() ? Localization::format("找不到程序 %@。", PathText::shown(program))
                 : !file.isExecutable() ? Localization::format("程序 %@ 无法执行。", PathText::shown(program))
                                        : process.errorString();
    }
    return false;
}

QString ProgramRelaunch::requestedSettingsPage(const QStringList &commandLine, bool *asked)
{
    if (asked)
        *asked = false;
    const QString prefix = showSettingsArgument + QLatin1Char('=');
    // Index 0 is the program's own name.
    for (qsizetype i = 1; i < commandLine.size(); ++i) {
        const QString &argument = commandLine[i];
        if (argument.startsWith(prefix)) {
            if (asked)
                *asked = true;
            return argument.mid(prefix.size());
        }
        if (argument == showSettingsArgument) {
            if (asked)
                *asked = true;
            // value() gives an empty string when the option is the last word, so *asked is then
            // true with no page named.
            return commandLine.value(i + 1);
        }
    }
    return {};
}
