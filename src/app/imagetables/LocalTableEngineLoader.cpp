#include "imagetables/LocalTableEngineLoader.h"

#include "desktop/PluginModule.h"

#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcLocalTables, "app.vastel.clipboard.tables")

namespace {
QMutex loading;
} // namespace

LocalTableEngineLoader::LocalTableEngineLoader(LocalTableEngine *engine)
    : m_engine(engine)
    , m_tried(true)
{
    if (!engine)
        m_loadError = QStringLiteral("no engine");
}

LocalTableEngine *LocalTableEngineLoader::engine()
{
    const QMutexLocker lock(&loading);
    if (m_tried)
        return m_engine;
    m_tried = true;
    QObject *instance = PluginModule::load(moduleFile, &m_loadError);
    m_engine = qobject_cast<LocalTableEngine *>(instance);
    if (m_engine)
        qCInfo(lcLocalTables, "on-device table recognition loaded");
    else
        qCWarning(lcLocalTables, "on-device table recognition could not be loaded from %s: %s",
                  qPrintable(PluginModule::path(moduleFile)), qPrintable(m_loadError));
    return m_engine;
}

LocalTableEngine::Status LocalTableEngineLoader::status()
{
    LocalTableEngine *loaded = engine();
    if (!loaded) {
        LocalTableEngine::Status missing;
        missing.problem = m_loadError.isEmpty() ? QStringLiteral("module missing") : m_loadError;
        return missing;
    }
    return loaded->status();
}
