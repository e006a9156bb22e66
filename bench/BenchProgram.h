#pragma once

// The real `vastel` for the benchmarks that measure the running program: a private Xvfb,
// a private set of XDG folders with a given history, and the program's memory as the
// kernel counts it (its own VmRSS, and that of every process it started).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>

namespace BenchProgram {

inline QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/vastel"));
}

// A private X display for the run (Xvfb chooses the number itself).
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.start();
        if (m_server.waitForReadyRead(10000))
            m_name = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~PrivateDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// A field of /proc/<pid>/status in MiB (0 when the process is gone).
inline double statusMiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

// The processes `pid` started, and theirs, found through the parent each names.
inline QList<qint64> descendants(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(child);
    }
    QList<qint64> found;
    QList<qint64> open{pid};
    while (!open.isEmpty()) {
        for (qint64 child : children.value(open.takeLast())) {
            found.append(child);
            open.append(child);
        }
    }
    return found;
}

// VmRSS of `pid` and every process it started (pages shared between them count twice,
// as they do in each process's own figure).
inline double treeRssMiB(qint64 pid)
{
    double sum = statusMiB(pid, "VmRSS");
    for (qint64 child : descendants(pid))
        sum += statusMiB(child, "VmRSS");
    return sum;
}

// Waits until `measure` has not moved by a quarter MiB for two seconds (at most
// `limitMs`) and answers its last value.
inline double settled(const std::function<double()> &measure, int limitMs = 30000)
{
    double last = -1;
    int steady = 0;
    for (int waited = 0; waited < limitMs && steady < 10; waited += 200) {
        QThread::msleep(200);
        const double now = measure();
        steady = qAbs(now - last) < 0.25 ? steady + 1 : 0;
        last = now;
    }
    return last;
}

// The program on `display` with its files in a temporary folder: `preferences` as its
// stored preferences (none when empty: the first launch, which opens the history window)
// and `history` (none when empty) as its stored history.
class Run {
public:
    Run(const QString &display, const QByteArray &history, const QByteArray &preferences)
    {
        for (const char *folder : {"data/Vastel", "config/Vastel", "runtime", "home"})
            QDir().mkpath(m_root.filePath(QLatin1String(folder)));
        if (!preferences.isEmpty() && !write(QStringLiteral("config/Vastel/preferences.json"), preferences)) {
            m_error = QStringLiteral("cannot write the preferences");
            return;
        }
        QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!history.isEmpty() && !write(QStringLiteral("data/Vastel/history.json"), history)) {
            m_error = QStringLiteral("cannot write the history");
            return;
        }
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), display);
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
        m_environment.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
        m_program.setProcessEnvironment(m_environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(programPath(), {});
        if (!m_program.waitForStarted(10000))
            m_error = QStringLiteral("vastel did not start: ") + m_program.errorString();
    }
    ~Run()
    {
        if (m_program.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_program.processId()), SIGTERM);
        if (!m_program.waitForFinished(10000))
            m_program.kill();
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Why the program could not be started; empty when it runs.
    QString error() const { return m_error; }
    qint64 pid() const { return m_program.processId(); }
    bool running() const { return m_program.state() == QProcess::Running; }
    double rssMiB() const { return statusMiB(pid(), "VmRSS"); }
    double treeMiB() const { return treeRssMiB(pid()); }
    // Another launch in the same session (it hands its request to the running one);
    // false when it did not end well within ten seconds.
    bool launchAgain(const QStringList &arguments) const
    {
        QProcess second;
        second.setProcessEnvironment(m_environment);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(programPath(), arguments);
        return second.waitForFinished(10000) && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    }
    // The names of the shared objects the program has mapped.
    QByteArray maps() const
    {
        QFile file(QStringLiteral("/proc/%1/maps").arg(pid()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(m_root.filePath(path));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
    QProcess m_program;
    QString m_error;
};

} // namespace BenchProgram
