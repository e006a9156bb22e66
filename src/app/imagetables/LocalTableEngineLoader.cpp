#include "imagetables/LocalTableEngineLoader.h"

#include "desktop/PluginModule.h"
#include "desktop/RunningExportWork.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

Q_LOGGING_CATEGORY(lcLocalTables, "app.vastel.clipboard.tables")

namespace {
QMutex loading;
} // namespace

// Shared with the pool's task, which may start after the loader is gone.
struct LocalTableEngineLoader::Preparing {
    QMutex mutex;
    QWaitCondition idle;
    bool queued = false;
    bool running = false;
    bool resolved = false; // the running task has the engine, and needs the loader no more
    bool ending = false;
};

LocalTableEngineLoader::LocalTableEngineLoader()
    : m_preparing(std::make_shared<Preparing>())
{
}

LocalTableEngineLoader::LocalTableEngineLoader(LocalTableEngine *engine)
    : m_preparing(std::make_shared<Preparing>())
    , m_engine(engine)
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

LocalTableEngineLoader::~LocalTableEngineLoader()
{
    bool loadingAhead = false;
    {
        const QMutexLocker lock(&m_preparing->mutex);
        m_preparing->ending = true;
        // Past the module's loading the task needs nothing of the loader.
        while (m_preparing->running && !m_preparing->resolved)
            m_preparing->idle.wait(&m_preparing->mutex);
        loadingAhead = m_preparing->running;
    }
    // A load under way frees the readers itself when it ends, and the program's end does
    // not wait for it (a Tesseract model takes seconds to load): the end waits a moment for
    // such work, then leaves without running the libraries' exit code under it.
    if (loadingAhead)
        return;
    LocalTableEngine *loaded = nullptr;
    {
        const QMutexLocker lock(&loading);
        loaded = m_engine;
    }
    if (loaded)
        loaded->release();
}

void LocalTableEngineLoader::prepare()
{
    const std::shared_ptr<Preparing> state = m_preparing;
    {
        const QMutexLocker lock(&state->mutex);
        if (state->queued || state->running || state->ending)
            return;
        state->queued = true;
    }
    QThreadPool::globalInstance()->start([this, state] {
        const RunningExportWork abandonable;
        {
            const QMutexLocker lock(&state->mutex);
            state->queued = false;
            if (state->ending)
                return;
            state->running = true;
            state->resolved = false;
        }
        // The loader lives until `resolved` is set: its end waits for that, not longer.
        LocalTableEngine *const loaded = engine();
        {
            const QMutexLocker lock(&state->mutex);
            state->resolved = true;
            state->idle.wakeAll();
        }
        if (loaded && loaded->status().available()) {
            QElapsedTimer took;
            took.start();
            qCInfo(lcLocalTables, "loading the table readers ahead of a picture");
            loaded->prepare();
            qCInfo(lcLocalTables, "table readers ready after %lld ms", qint64(took.elapsed()));
        }
        const QMutexLocker lock(&state->mutex);
        state->running = false;
        // The loader ended meanwhile and left the readers to this.
        if (state->ending && loaded)
            loaded->release();
    });
}
