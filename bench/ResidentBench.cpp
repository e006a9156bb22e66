// The running program's resident memory: the real `vastel` started on a private Xvfb
// with temporary XDG folders, measured once idle with an empty history and once idle
// after loading 10,000 short text clips. Reports VmRSS in MiB and whether any part of
// the web engine or an OpenGL driver is mapped (none should be before a preview opens).
// "Idle" is a later launch: the first one opens the history window, whose preview
// brings the web engine in; that case is measured on its own.
#include "clips/ClipItem.h"
#include "support/MemoryAdvice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>

namespace {

constexpr int historySize = 10'000;

QString programPath()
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
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

struct Resident {
    double rssMiB = 0;
    bool webEngineMapped = false;
    bool openGLDriverMapped = false;
    QString error;
};

double statusMiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

// Starts the program with `history` (none when empty), waits until its memory has
// settled, and measures it.
Resident measure(const QString &display, const QByteArray &history, bool firstLaunch)
{
    Resident result;
    QTemporaryDir root;
    for (const char *folder : {"data/Vastel", "config/Vastel", "runtime", "home"})
        QDir().mkpath(root.filePath(QLatin1String(folder)));
    if (!firstLaunch) {
        QFile preferences(root.filePath(QStringLiteral("config/Vastel/preferences.json")));
        if (!preferences.open(QIODevice::WriteOnly) || preferences.write("{\"hasOpened\": true}\n") < 0) {
            result.error = QStringLiteral("cannot write the preferences");
            return result;
        }
    }
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                        | QFileDevice::ExeOwner);
    if (!history.isEmpty()) {
        QFile file(root.filePath(QStringLiteral("data/Vastel/history.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(history) != history.size()) {
            result.error = QStringLiteral("cannot write the history");
            return result;
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(programPath(), {});
    if (!program.waitForStarted(10000)) {
        result.error = QStringLiteral("vastel did not start: ") + program.errorString();
        return result;
    }
    // Idle: the resident size has not moved for two seconds (at most 30 s).
    double last = -1;
    int steady = 0;
    for (int i = 0; i < 150 && steady < 10; ++i) {
        QThread::msleep(200);
        const double now = statusMiB(program.processId(), "VmRSS");
        steady = qAbs(now - last) < 0.25 ? steady + 1 : 0;
        last = now;
    }
    result.rssMiB = last;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    if (maps.open(QIODevice::ReadOnly)) {
        const QByteArray mapped = maps.readAll();
        result.webEngineMapped = mapped.contains("WebEngine");
        result.openGLDriverMapped = mapped.contains("_dri.so") || mapped.contains("libGLX_mesa")
            || mapped.contains("libLLVM") || mapped.contains("libgallium");
    }
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(10000))
        program.kill();
    return result;
}

QByteArray shortTextHistory()
{
    QList<ClipItem> clips;
    clips.reserve(historySize);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < historySize; ++i) {
        ClipItem clip;
        clip.text = QStringLiteral("短文本 clip %1: meeting notes for week %2").arg(i).arg(i % 52);
        clip.source = i % 3 == 0 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor");
        clip.createdAt = now.addSecs(-i - 60);
        clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
        clips.append(clip);
    }
    return ClipItem::encodeList(clips);
}

void report(benchmark::State &state, const QByteArray &history, bool firstLaunch = false)
{
    const PrivateDisplay display;
    if (display.name().isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    Resident resident;
    for (auto _ : state)
        resident = measure(display.name(), history, firstLaunch);
    if (!resident.error.isEmpty()) {
        state.SkipWithError(qPrintable(resident.error));
        return;
    }
    state.counters["rss_mib"] = resident.rssMiB;
    state.counters["web_engine_mapped"] = resident.webEngineMapped;
    state.counters["opengl_driver_mapped"] = resident.openGLDriverMapped;
}

void BM_IdleWithEmptyHistory(benchmark::State &state)
{
    report(state, {});
}
BENCHMARK(BM_IdleWithEmptyHistory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleWithTenThousandClips(benchmark::State &state)
{
    report(state, shortTextHistory());
}
BENCHMARK(BM_IdleWithTenThousandClips)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first launch: the history window is open with the newest clip's preview.
void BM_FirstLaunchWithTenThousandClips(benchmark::State &state)
{
    report(state, shortTextHistory(), true);
}
BENCHMARK(BM_FirstLaunchWithTenThousandClips)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    MemoryAdvice::tuneAllocator();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
