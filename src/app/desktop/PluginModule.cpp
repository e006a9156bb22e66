/*
 * Finds a module by file name in a fixed place and loads it through QPluginLoader.
 */
#include "desktop/PluginModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

QString PluginModule::path(const QString &fileName)
{
    const QString programDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QString path = QDir::cleanPath(programDir + QStringLiteral("/../" VASTEL_PLUGIN_SUBDIR "/") + fileName);
    const QString buildDir = QStringLiteral(VASTEL_BUILD_DIR);
    // The added slash keeps neighbours out: for a build folder /b/out, a program in /b/out2/bin
    // does not match.
    if (!QFileInfo::exists(path) && programDir.startsWith(buildDir + QLatin1Char('/')))
        return buildDir + QStringLiteral("/" VASTEL_PLUGIN_SUBDIR "/") + fileName;
    return path;
}

QObject *PluginModule::load(const QString &fileName, QString *error)
{
    // Destroying the loader does not unload the library, so the instance outlives this call.
    QPluginLoader loader(path(fileName));
    QObject *instance = loader.instance();
    if (!instance && error)
        *error = loader.errorString();
    return instance;
}
