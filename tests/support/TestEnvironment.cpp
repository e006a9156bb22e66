#include "TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>

namespace {
std::unique_ptr<QTemporaryDir> &root()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void TestEnvironment::install()
{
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
    QStandardPaths::setTestModeEnabled(false);
}

QString TestEnvironment::home() { return root()->path() + QStringLiteral("/home"); }
QString TestEnvironment::dataHome() { return root()->path() + QStringLiteral("/data"); }
QString TestEnvironment::configHome() { return root()->path() + QStringLiteral("/config"); }

void TestEnvironment::resetFolders()
{
    for (const QString &path : {dataHome(), configHome()}) {
        QDir(path).removeRecursively();
        QDir().mkpath(path);
    }
}

QString TestEnvironment::testData(const QString &relative)
{
    return QStringLiteral(VASTEL_TEST_DATA_DIR "/") + relative;
}
