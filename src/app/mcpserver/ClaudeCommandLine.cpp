/*
 * Locates the claude program, pairs it with a search path it can run under, and runs it with a
 * captured result. find() stops at the first hit: this process's own PATH, then the login shell,
 * then a list of install folders, and each way settles which environment goes into the object.
 * run() hands that environment to the child process, so the program and its PATH stay together
 * from the search to the call. Success is an empty optional; a failed start, a timeout, a crash or
 * a nonzero exit code becomes an MCPConnectError.
 */
#include "mcpserver/ClaudeCommandLine.h"

#include "mcp/MCPLogging.h"
#include "settings/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVersionNumber>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace {
const QString programName = QStringLiteral("claude");
constexpr int commandTimeoutMs = 60000;
// A login profile that loads nvm or similar takes a moment; one that waits for input
// or hangs must not hold the connect for long.
constexpr int loginShellTimeoutMs = 10000;

bool isExecutableFile(const QString &path)
{
    // The absolute path matters for what the login shell answers: for a function `command -v`
    // prints the bare name, for an alias its definition, and neither can be started as a program.
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

// $SHELL, else the shell of the user's account.
QString loginShell()
{
    const QString fromEnvironment = qEnvironmentVariable("SHELL");
    if (isExecutableFile(fromEnvironment))
        return fromEnvironment;
    // getpwuid() returns storage that a later call may overwrite, so the shell's path is copied
    // into a QString at once.
    if (const passwd *account = ::getpwuid(::getuid()); account && account->pw_shell) {
        const QString fromAccount = QFile::decodeName(account->pw_shell);
        if (isExecutableFile(fromAccount))
            return fromAccount;
    }
    return {};
}

QProcessEnvironment withPath(const QString &path)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), path);
    return environment;
}

// The folders in which Claude Code's installers and the usual Node.js managers put it,
// nvm's newest version first.
QStringList knownFolders()
{
    const QString home = QDir::homePath();
    QStringList folders;
    for (const char *folder : {".local/bin", ".claude/local", ".npm-global/bin", ".volta/bin", ".bun/bin", ".local/share/pnpm",
                               ".asdf/shims", "n/bin"})
        folders << home + u'/' + QLatin1String(folder);
    const QString nvm = qEnvironmentVariable("NVM_DIR", home + QStringLiteral("/.nvm")) + QStringLiteral("/versions/node");
    QStringList versions = QDir(nvm).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares by number after dropping the leading "v": v20.1.0 comes before v9.11.0, which a
    // comparison as text would turn round.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a.mid(1)) > QVersionNumber::fromString(b.mid(1));
    });
    for (const QString &version : std::as_const(versions))
        folders << nvm + u'/' + version + QStringLiteral("/bin");
    folders << QStringLiteral("/usr/local/bin");
    return folders;
}
} // namespace

ClaudeCommandLine::ClaudeCommandLine(QString program, QProcessEnvironment environment)
    : m_program(std::move(program))
    , m_environment(std::move(environment))
{
}

std::optional<ClaudeCommandLine> ClaudeCommandLine::find()
{
    const QString onPath = QStandardPaths::findExecutable(programName);
    if (!onPath.isEmpty())
        return ClaudeCommandLine(onPath, QProcessEnvironment::systemEnvironment());

    if (const QString shell = loginShell(); !shell.isEmpty()) {
        QProcess process;
        // A profile that reads from standard input gets end of file at once instead of waiting for
        // an answer.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // The profile may print to standard output first; our two lines come last.
        const QString script = QStringLiteral(R"(p=$(command -v -- "$1") || exit 1; printf '\n%s\n%s\n' "$p" "$PATH")");
        // After the script, "vastel" becomes $0 and the program's name $1.
        process.start(shell, {QStringLiteral("-l"), QStringLiteral("-c"), script, QStringLiteral("vastel"), programName});
        const bool finished = process.waitForStarted() && process.waitForFinished(loginShellTimeoutMs);
        if (!finished) {
            qCInfo(lcMCP) << "the login shell" << shell << "did not answer where claude is";
            process.kill();
            process.waitForFinished();
        } else if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            // The output ends in a line break, so the last element is empty, the search path is
            // second to last and the program third to last. "hi\n/a/claude\n/a:/b\n" gives four
            // elements, with the program at index 1 and the path at index 2.
            const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
            if (lines.size() >= 3) {
                const QString program = lines[lines.size() - 3];
                const QString searchPath = lines[lines.size() - 2];
                if (isExecutableFile(program))
                    return ClaudeCommandLine(program, withPath(searchPath));
            }
        }
    }

    const QStringList folders = knownFolders();
    for (const QString &folder : folders) {
        const QString program = folder + u'/' + programName;
        if (isExecutableFile(program)) {
            // Its own folder first: nvm keeps "node" beside it.
            return ClaudeCommandLine(program, withPath(folder + u':' + qEnvironmentVariable("PATH")));
        }
    }
    return std::nullopt;
}

std::optional<MCPConnectError> ClaudeCommandLine::run(const QStringList &arguments, const QString &secret) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(m_environment);
    process.start(m_program, arguments);
    if (!process.waitForStarted())
        return MCPConnectError{process.errorString()};
    // The program sees end of file if it asks for input, rather than waiting until the timeout.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(commandTimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to the QString, so hasError() is meaningful only after
    // this line.
    QString output = decoder.decode(process.readAll());
    if (decoder.hasError())
        output.clear();
    // An empty search text would match between all characters, hence the check. Blanking comes
    // before the cut to 200 characters below; the other way round, a secret straddling the cut
    // would no longer match and its beginning would be shown.
    if (!secret.isEmpty())
        output.replace(secret, QStringLiteral("…"));
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return std::nullopt;
    // value(1) yields an empty string when there are fewer than two arguments.
    qCWarning(lcMCP) << "claude" << arguments.value(1) << "failed with exit code" << process.exitCode();
    if (output.contains(QLatin1String("not found")))
        return MCPConnectError{Localization::text("未找到命令行工具，请先安装")};
    return MCPConnectError{Localization::format("连接失败：%@", output.left(200))};
}
