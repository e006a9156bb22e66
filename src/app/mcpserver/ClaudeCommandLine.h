#pragma once

#include "mcpserver/MCPConnector.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// Claude Code's "claude" command line: where it is and how it is run. Installed through
// npm, nvm or the user's own profile it is often on the login shell's search path only,
// which a desktop session does not inherit; it is then found through that shell and run
// with that search path, so that the "node" it needs is found too.
//
// Blocking (the login shell and the program each run to their end): call it off the
// main thread.
class ClaudeCommandLine {
public:
    // Looks on our own search path, then asks the user's login shell once (the name is
    // passed as an argument, never as part of the script), then in the places its
    // installers use. None when it is nowhere.
    static std::optional<ClaudeCommandLine> find();

    // Runs the program with an argument list, never through a shell, for at most 60 s.
    // `secret` is blanked out of any output shown.
    std::optional<MCPConnectError> run(const QStringList &arguments, const QString &secret) const;

    QString program() const { return m_program; }

private:
    ClaudeCommandLine(QString program, QProcessEnvironment environment);

    QString m_program;
    QProcessEnvironment m_environment;
};
