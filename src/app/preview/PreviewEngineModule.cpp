#include "preview/PreviewEngineModule.h"

#include "desktop/PluginModule.h"
#include "preview/PreviewEngine.h"

#include <QLoggingCategory>
#include <QOpenGLContext>

// Qt's own hook for the context every other OpenGL context shares with, the one
// QGuiApplication makes at start when Qt::AA_ShareOpenGLContexts is set.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

Q_DECLARE_LOGGING_CATEGORY(lcPreview)

namespace {

struct Module {
    bool tried = false;
    PreviewEngine *engine = nullptr;
};

Module &module()
{
    static Module loaded;
    return loaded;
}

// The web engine hands its pictures to the widgets as textures of a context they all
// share. Qt makes that context at start when Qt::AA_ShareOpenGLContexts is set before
// the application, which would load an OpenGL driver into every idle run; so it is
// made here instead, before the engine's module is loaded (the engine checks for it
// then) and before any widget made a context of its own.
void shareOpenGLContexts()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Lives as long as the engine's module, to the end of the run. Set even when it
    // cannot be made (no OpenGL, as on the offscreen platform), as Qt's own set-up does:
    // the engine then draws without the GPU, but it expects a context to be there.
    auto *context = new QOpenGLContext();
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCInfo(lcPreview, "no OpenGL context to share with the preview engine; it draws without the GPU");
    qt_gl_set_global_share_context(context);
}

} // namespace

PreviewEngine *PreviewEngineModule::load()
{
    Module &loaded = module();
    if (loaded.tried)
        return loaded.engine;
    loaded.tried = true;
    shareOpenGLContexts();
    const QString file = QStringLiteral("libvastel_webpreview.so");
    QString error;
    QObject *instance = PluginModule::load(file, &error);
    loaded.engine = qobject_cast<PreviewEngine *>(instance);
    if (!loaded.engine)
        qCWarning(lcPreview, "the preview engine could not be loaded from %s: %s", qPrintable(PluginModule::path(file)),
                  qPrintable(error));
    else
        qCInfo(lcPreview, "preview engine loaded");
    return loaded.engine;
}

bool PreviewEngineModule::isLoaded()
{
    return module().engine != nullptr;
}
