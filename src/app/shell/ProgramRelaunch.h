#pragma once

#include <QString>
#include <QStringList>

// Starting the program anew in place of the running one (a change of the interface
// language takes effect at start). The new process is this executable with an argument
// list, no shell, detached; given "--relaunch" it waits for this one's single-instance
// lock instead of handing its request over, so it takes over once this one has quit.
class ProgramRelaunch {
public:
    static inline const QString relaunchArgument = QStringLiteral("--relaunch");
    static inline const QString showSettingsArgument = QStringLiteral("--show-settings");

    // The arguments of the new process: it takes over and opens the settings at
    // `page` (a settings page's raw value), where the user made the change.
    static QStringList arguments(const QString &page);
    // Starts `program` with the arguments; false with the reason when it did not start.
    static bool start(const QString &program, const QStringList &arguments, QString *error);
    // The page named by "--show-settings=<page>" or "--show-settings <page>" in a command
    // line; empty when none is named.
    static QString requestedSettingsPage(const QStringList &commandLine, bool *asked = nullptr);
};
